// The compiled-in pictures: every image index renders through the SVG icon engine at its size, with a
// transparent background around an opaque drawing.
#include <QGuiApplication>
#include <QImage>
#include <QSet>
#include <QTest>

#include "Pictures.h"

namespace {

struct Coverage {
  int transparent = 0;
  int opaque = 0;
};

Coverage Measure(const QImage& image) {
  Coverage coverage;
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < argb.height(); ++y) {
    for (int x = 0; x < argb.width(); ++x) {
      const int alpha = qAlpha(argb.pixel(x, y));
      coverage.transparent += alpha == 0;
      coverage.opaque += alpha == 255;
    }
  }
  return coverage;
}

// A filled background would leave no corner clear.
bool HasClearCorner(const QImage& image) {
  const int right = image.width() - 1;
  const int bottom = image.height() - 1;
  for (const QPoint corner : {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)}) {
    if (qAlpha(image.pixel(corner)) == 0) return true;
  }
  return false;
}

}  // namespace

class PicturesTest : public QObject {
  Q_OBJECT

 private slots:
  void PictureRendersAtSixteenPixels_data() {
    QTest::addColumn<int>("index");
    for (int index = 0; index < tekpal::kImageCount; ++index) {
      QTest::addRow("%d", index) << index;
    }
  }

  void PictureRendersAtSixteenPixels() {
    QFETCH(int, index);
    const QIcon icon = tekpal::Picture(index);
    QVERIFY(!icon.isNull());
    const QImage image = icon.pixmap(16, 16).toImage();
    QCOMPARE(image.size(), QSize(16, 16));
    QVERIFY(HasClearCorner(image));
    QVERIFY(Measure(image).opaque >= 16);
    QCOMPARE(tekpal::Picture(index).cacheKey(), icon.cacheKey());
  }

  // A slip in the resource list would show one picture under two indices.
  void PicturesAreAllDifferent() {
    QSet<QByteArray> seen;
    for (int index = 0; index < tekpal::kImageCount; ++index) {
      const QImage image = tekpal::Picture(index).pixmap(16, 16).toImage();
      const QByteArray pixels(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
      QVERIFY2(!seen.contains(pixels), qPrintable(QString::number(index)));
      seen.insert(pixels);
    }
  }

  void IndexOutsideTheListGivesNoPicture_data() {
    QTest::addColumn<int>("index");
    QTest::newRow("no image") << tekpal::kNoImage;
    QTest::newRow("below") << -2;
    QTest::newRow("one past the end") << tekpal::kImageCount;
  }

  void IndexOutsideTheListGivesNoPicture() {
    QFETCH(int, index);
    QVERIFY(tekpal::Picture(index).isNull());
  }

  // Only the SVG engine draws a picture larger than its design size; a raster fallback stops at 32.
  void WindowIconScalesFromSixteenToTwoHundredFiftySix() {
    const QIcon icon = tekpal::WindowIcon();
    for (const int side : {16, 32, 256}) {
      const QImage image = icon.pixmap(side, side).toImage();
      QCOMPARE(image.size(), QSize(side, side));
      QVERIFY(HasClearCorner(image));
      QVERIFY(Measure(image).opaque > side * side / 4);
    }
  }

  // The About box leaves out the colour of the logo's bottom-left pixel: here that pixel is clear.
  void AboutLogoIsTransparentAroundTheName() {
    const QPixmap logo = tekpal::AboutLogo();
    QCOMPARE(logo.deviceIndependentSize().toSize(), QSize(105, 53));
    const QImage image = logo.toImage();
    QCOMPARE(qAlpha(image.pixel(0, image.height() - 1)), 0);
    const Coverage coverage = Measure(image);
    QVERIFY(coverage.opaque > 500);
    QVERIFY(coverage.transparent > 500);
  }
};

QTEST_MAIN(PicturesTest)
#include "PicturesTest.moc"
