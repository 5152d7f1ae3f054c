// Vertical glyph forms read from the font's own substitutions: the marks and
// bars that turn in vertical writing have forms of their own, characters that
// stand upright as they are keep their glyph.
#include <QApplication>
#include <QFont>
#include <QRawFont>
#include <QTest>

#include "VerticalGlyphs.h"

class VerticalGlyphsTest : public QObject {
  Q_OBJECT

 private slots:
  void MarksBracketsAndBarsTurnLettersStay() {
    QFont font(QStringLiteral("IPAMincho"));
    font.setPixelSize(40);
    const QRawFont raw = QRawFont::fromFont(font);
    QVERIFY(raw.isValid());
    const tekpal::VerticalGlyphs glyphs(raw);
    for (const char32_t code : {U'。', U'、', U'「', U'」', U'ー', U'〜', U'ぁ', U'ッ', U'（', U'―'}) {
      QVERIFY2(glyphs.HasVerticalForm(code), qPrintable(QString::fromUcs4(&code, 1)));
    }
    for (const char32_t code : {U'あ', U'字', U'Ａ', U'１'}) {
      QVERIFY2(!glyphs.HasVerticalForm(code), qPrintable(QString::fromUcs4(&code, 1)));
      QCOMPARE(glyphs.GlyphFor(code), raw.glyphIndexesForString(QString::fromUcs4(&code, 1)).value(0));
    }
    QCOMPARE(glyphs.GlyphFor(U'\U000F0000'), 0u);  // a private code the font has no glyph for
  }
};

QTEST_MAIN(VerticalGlyphsTest)
#include "VerticalGlyphsTest.moc"
