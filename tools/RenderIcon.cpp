// Renders a scalable picture into square PNG icons, one per size:
//   RenderIcon <picture.svg> <output folder> <size>...
// writes <output folder>/<size>.png for each size, the picture scaled to fill the square on a
// transparent ground. Run by the build with QT_QPA_PLATFORM=offscreen; exits non-zero, naming the
// cause, when the picture cannot be read, a size is not a whole number from 1 to 4096 or a PNG
// cannot be written.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char* argv[]) {
  QGuiApplication app(argc, argv);
  const QStringList args = QGuiApplication::arguments();
  if (args.size() < 4) {
    std::fprintf(stderr, "usage: RenderIcon <picture.svg> <output folder> <size>...\n");
    return 2;
  }
  QSvgRenderer renderer(args[1]);
  if (!renderer.isValid()) {
    std::fprintf(stderr, "RenderIcon: cannot read %s\n", qPrintable(args[1]));
    return 1;
  }
  for (qsizetype i = 3; i < args.size(); ++i) {
    bool isNumber = false;
    const int size = args[i].toInt(&isNumber);
    if (!isNumber || size < 1 || size > 4096) {
      std::fprintf(stderr, "RenderIcon: bad size %s\n", qPrintable(args[i]));
      return 2;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(0, 0, size, size));
    painter.end();
    const QString path = args[2] + QStringLiteral("/%1.png").arg(size);
    if (!image.save(path, "PNG")) {
      std::fprintf(stderr, "RenderIcon: cannot write %s\n", qPrintable(path));
      return 1;
    }
  }
  return 0;
}
