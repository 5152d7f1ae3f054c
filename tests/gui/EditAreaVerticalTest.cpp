// The edit area written vertically: its columns, the keys, the mouse, the
// wheel and the input method's rectangle, against the offsets the model ends
// up holding.
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QScrollBar>
#include <QStyleHints>
#include <QTest>
#include <QWheelEvent>

#include <string>
#include <vector>

#include "EditArea.h"
#include "TextCodec.h"
#include "WindowFixtures.h"

using tekpal::ByteOffset;
using tekpal::EditArea;
using tekpal::FontWidthMeasurer;
using tekpal::RowIndex;

Q_DECLARE_METATYPE(std::vector<QString>)

namespace {

using Fixture = tekpal::EditAreaFixture;

std::string Sjis(const QString& text) { return tekpal::ToDocumentBytes(text, tekpal::Encoding::kShiftJis); }

// The viewport's point a little past the caret stop `pos` in its column
// (vertical) or row.
QPoint PointAt(EditArea& area, ByteOffset pos) {
  const tekpal::EditModel& model = area.Model();
  const RowIndex row = model.RowFromOffset(pos);
  const int along = EditArea::kMargin + model.XFromOffset(row, pos) + 2;
  const int lineHeight = area.Measurer().LineHeight();
  const int across = static_cast<int>(row - area.TopRow()) * lineHeight + lineHeight / 2;
  // Columns start a margin in from the right edge, as rows do from the left.
  return area.Vertical() ? QPoint(area.viewport()->width() - EditArea::kMargin - across, along) : QPoint(along, across);
}

QRect CursorRectangle(EditArea& area) {
  QInputMethodQueryEvent event(Qt::ImCursorRectangle);
  QCoreApplication::sendEvent(&area, &event);
  return event.value(Qt::ImCursorRectangle).toRect().translated(-area.viewport()->geometry().topLeft());
}

}  // namespace

class EditAreaVerticalTest : public QObject {
  Q_OBJECT

 private slots:
  // Full-width characters take a cell of one em each, however wide the font
  // draws them across; half-width ones the advance they have in rows; the
  // line-breaking rules are the rows'.
  void columnsWrapAtTheHeight_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("ems");
    QTest::addColumn<QString>("halfWidth");  // whose advances in rows add to the length
    QTest::addColumn<std::vector<QString>>("columns");
    QTest::newRow("kana by the em") << "あいうえおかきくけこ" << 5 << "" << std::vector<QString>{"あいうえお", "かきくけこ"};
    QTest::newRow("one em short") << "あいうえおか" << 5 << "" << std::vector<QString>{"あいうえお", "か"};
    QTest::newRow("no column begins with 。") << "あいうえ。か" << 4 << "" << std::vector<QString>{"あいう", "え。か"};
    QTest::newRow("no column ends with 「") << "あいう「えお" << 4 << "" << std::vector<QString>{"あいう", "「えお"};
    QTest::newRow("a half-width run") << "abcdefgh" << 0 << "abcd" << std::vector<QString>{"abcd", "efgh"};
    QTest::newRow("digits beside kanji") << "12月25日です" << 2 << "1225" << std::vector<QString>{"12月25日", "です"};
    QTest::newRow("digits one short") << "12月25日です" << 1 << "122" << std::vector<QString>{"12月", "25日", "です"};
    QTest::newRow("lines stay lines") << "あ\r\nいう" << 5 << "" << std::vector<QString>{"あ", "いう"};
  }
  void columnsWrapAtTheHeight() {
    QFETCH(QString, text);
    QFETCH(int, ems);
    QFETCH(QString, halfWidth);
    QFETCH(std::vector<QString>, columns);
    Fixture f(Sjis(text));
    f.area->SetVertical(true);
    const FontWidthMeasurer& vertical = f.area->Measurer();
    const FontWidthMeasurer rows(vertical.Font());
    int length = ems * vertical.Font().pixelSize();
    for (QChar c : halfWidth) length += rows.Advance(c.unicode());
    f.Model().SetWrap(&vertical, length);
    std::vector<QString> laidOut;
    for (RowIndex row = 0; row < f.Model().RowCount(); ++row) {
      QVERIFY(f.Model().XFromOffset(row, f.Model().RowEnd(row)) <= length);  // the caret's walk fits the column
      laidOut.push_back(tekpal::FromDocumentBytes(f.Model().TextRange(f.Model().RowStart(row), f.Model().RowEnd(row)),
                                                  tekpal::Encoding::kShiftJis));
    }
    QCOMPARE(laidOut, columns);
  }

  // ↓/↑ step along the column, ←/→ go to the next or previous column at the
  // same height, Home/End to the column's ends; Shift extends.
  void keysMoveAlongAndAcrossTheColumns_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("caret");
    // Shift_JIS: two bytes a kana, one a digit or letter; the columns start at 0, 8 and 16.
    QTest::newRow("down") << 0 << int(Qt::Key_Down) << 0 << 2 << 2;
    QTest::newRow("up") << 2 << int(Qt::Key_Up) << 0 << 0 << 0;
    QTest::newRow("left: the next column") << 2 << int(Qt::Key_Left) << 0 << 10 << 10;
    QTest::newRow("right: the previous column") << 18 << int(Qt::Key_Right) << 0 << 10 << 10;
    QTest::newRow("right of the first column") << 2 << int(Qt::Key_Right) << 0 << 2 << 2;
    QTest::newRow("end of the column") << 10 << int(Qt::Key_End) << 0 << 14 << 14;
    QTest::newRow("start of the column") << 12 << int(Qt::Key_Home) << 0 << 8 << 8;
    QTest::newRow("shift down") << 8 << int(Qt::Key_Down) << int(Qt::ShiftModifier) << 8 << 10;
    QTest::newRow("shift left") << 2 << int(Qt::Key_Left) << int(Qt::ShiftModifier) << 2 << 10;
    QTest::newRow("ctrl end") << 2 << int(Qt::Key_End) << int(Qt::ControlModifier) << 22 << 22;
    QTest::newRow("ctrl home") << 20 << int(Qt::Key_Home) << int(Qt::ControlModifier) << 0 << 0;
  }
  void keysMoveAlongAndAcrossTheColumns() {
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, anchor);
    QFETCH(int, caret);
    Fixture f(Sjis("あいう\r\nかきく\r\nさしす"), from);
    f.area->SetVertical(true);
    QTest::keyClick(f.area, static_cast<Qt::Key>(key), static_cast<Qt::KeyboardModifiers>(modifiers));
    QCOMPARE(f.Model().Anchor(), anchor);
    QCOMPARE(f.Model().Caret(), caret);
  }

  // Page Down goes a screen of columns on, Page Up back.
  void pageKeysGoAScreenOfColumns() {
    std::string text;
    for (int i = 0; i < 80; ++i) text += Sjis("あい\r\n");
    Fixture f(text);
    f.area->SetVertical(true);
    const RowIndex columns = f.area->viewport()->width() / f.area->Measurer().LineHeight();
    QTest::keyClick(f.area, Qt::Key_Down);
    QTest::keyClick(f.area, Qt::Key_PageDown);
    QCOMPARE(f.Model().RowFromOffset(f.Model().Caret()), columns);
    QCOMPARE(f.Model().Caret(), f.Model().RowStart(columns) + 2);  // at the same height
    QCOMPARE(f.area->TopRow(), columns);
    QTest::keyClick(f.area, Qt::Key_PageUp);
    QCOMPARE(f.Model().Caret(), ByteOffset{2});
    QCOMPARE(f.area->TopRow(), 0);
  }

  // A click lands on the caret stop under it, in rows and in columns alike.
  void clicksHitTheCharacterBothWays_data() {
    QTest::addColumn<bool>("vertical");
    QTest::newRow("rows") << false;
    QTest::newRow("columns") << true;
  }
  void clicksHitTheCharacterBothWays() {
    QFETCH(bool, vertical);
    Fixture f(Sjis("あいabう\r\nか12月き\r\n漢字かな"));
    f.area->SetVertical(vertical);
    QTest::mouseDClick(f.area->viewport(), Qt::LeftButton, {}, PointAt(*f.area, 20));
    QCOMPARE(f.Model().SelectionStart(), ByteOffset{20});
    QCOMPARE(f.Model().SelectionLength(), ByteOffset{4});
    for (ByteOffset pos : {0, 2, 4, 5, 6, 10, 12, 13, 14, 16, 20, 24, 28}) {
      QTest::mouseClick(f.area->viewport(), Qt::LeftButton, {}, PointAt(*f.area, pos));
      QCOMPARE(f.Model().Caret(), pos);
    }
    QTest::mousePress(f.area->viewport(), Qt::LeftButton, {}, PointAt(*f.area, 2));
    QTest::mouseMove(f.area->viewport(), PointAt(*f.area, 14));
    QTest::mouseRelease(f.area->viewport(), Qt::LeftButton, {}, PointAt(*f.area, 14));
    QCOMPARE(f.Model().Anchor(), ByteOffset{2});
    QCOMPARE(f.Model().Caret(), ByteOffset{14});
  }

  // The caret is a bar across the column, and the input method's rectangle
  // is that bar, in the caret's column.
  void theCaretLiesAcrossTheColumn() {
    Fixture f(Sjis("あいう\r\nかきく"), 10);
    const QRect rows = CursorRectangle(*f.area);
    QVERIFY(rows.height() > rows.width());
    f.area->SetVertical(true);
    const QRect columns = CursorRectangle(*f.area);
    QVERIFY(columns.width() > columns.height());
    const int lineHeight = f.area->Measurer().LineHeight();
    // The second column from the right.
    QCOMPARE(columns.right(), f.area->viewport()->width() - EditArea::kMargin - lineHeight - 1);
    QCOMPARE(columns.top(), EditArea::kMargin + f.Model().XFromOffset(1, 10));
  }

  // A composition stands in the column at the caret and wraps into the next
  // ones; the input method's rectangle covers it, so that the candidate
  // window, put below, leaves it in sight; its commit is typed once.
  void aCompositionRunsDownTheColumn() {
    Fixture f(Sjis("かきく"), 2);
    f.area->SetVertical(true);
    const int columns = static_cast<int>(f.Model().RowCount());
    const QString preedit(60, QChar(u'あ'));
    QInputMethodEvent composing(preedit, {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, 60, 1)});
    QCoreApplication::sendEvent(f.area, &composing);
    // The rectangle spans the composition's columns, from the caret's to the last.
    const QRect spanned = CursorRectangle(*f.area);
    const int lineHeight = f.area->Measurer().LineHeight();
    QVERIFY(spanned.right() >= f.area->viewport()->width() - EditArea::kMargin - lineHeight);
    QVERIFY(spanned.left() < f.area->viewport()->width() - EditArea::kMargin - 3 * lineHeight);
    QCOMPARE(spanned.top(), EditArea::kMargin);  // the wrapped columns start at the top
    QInputMethodEvent commit;
    commit.setCommitString(preedit);
    QCoreApplication::sendEvent(f.area, &commit);
    QCOMPARE(f.Model().Text(), Sjis("か" + preedit + "きく"));
    QVERIFY(f.Model().RowCount() > columns);
  }

  // The bar runs along the bottom with the text's start at the right; the
  // wheel turned towards the user goes on to later columns.
  void theWheelAndTheBarScrollTheColumns() {
    std::string text;
    for (int i = 0; i < 80; ++i) text += Sjis("あい\r\n");
    Fixture f(text);
    f.area->SetVertical(true);
    QScrollBar* bar = f.area->horizontalScrollBar();
    QTRY_VERIFY(bar->isVisible());
    QVERIFY(bar->invertedAppearance());
    QVERIFY(!f.area->verticalScrollBar()->isVisible());
    const QPointF at(10, 10);
    QWheelEvent wheel(at, f.area->viewport()->mapToGlobal(at), {}, {0, -120}, Qt::NoButton, {}, Qt::NoScrollPhase,
                      false);
    QCoreApplication::sendEvent(f.area->viewport(), &wheel);
    QCOMPARE(f.area->TopRow(), QGuiApplication::styleHints()->wheelScrollLines());
    bar->setValue(10);
    QCOMPARE(f.area->TopRow(), 10);
    f.area->SetVertical(false);
    QVERIFY(!bar->invertedAppearance());
    QTRY_VERIFY(f.area->verticalScrollBar()->isVisible());
  }
};

QTEST_MAIN(EditAreaVerticalTest)
#include "EditAreaVerticalTest.moc"
