#include "Pictures.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <array>

// The resources live in a static library: nothing would pull their object file into the program
// unless it is named, and Q_INIT_RESOURCE must be used outside any namespace.
static void InitPictureResources() { Q_INIT_RESOURCE(resources); }

namespace tekpal {

namespace {

constexpr QSize kAboutLogoSize(105, 53);

// Registers the compiled-in files, once.
void EnsureResources() {
  static const bool registered = [] {
    InitPictureResources();
    return true;
  }();
  Q_UNUSED(registered);
}

}  // namespace

QIcon Picture(int index) {
  static const std::array<QIcon, kImageCount> pictures = [] {
    EnsureResources();
    std::array<QIcon, kImageCount> icons;
    for (int i = 0; i < kImageCount; ++i) {
      icons[i] = QIcon(QStringLiteral(":/tekpal/picture-%1.svg").arg(i, 2, 10, QLatin1Char('0')));
    }
    return icons;
  }();
  if (index < 0 || index >= kImageCount) return QIcon();
  return pictures[index];
}

QIcon WindowIcon() {
  static const QIcon icon = [] {
    EnsureResources();
    return QIcon(QStringLiteral(":/tekpal/tekpal.svg"));
  }();
  return icon;
}

QPixmap AboutLogo() {
  static const QPixmap logo = [] {
    EnsureResources();
    const qreal ratio = qGuiApp->devicePixelRatio();
    QImage image(kAboutLogoSize * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(":/tekpal/about-logo.svg"));
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), kAboutLogoSize));
    painter.end();
    return QPixmap::fromImage(image);
  }();
  return logo;
}

}  // namespace tekpal
