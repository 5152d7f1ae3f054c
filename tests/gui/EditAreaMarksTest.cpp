// The marks the edit area draws for what shows no ink, and its zoom, seen in
// its pixels and rows.
#include <QImage>
#include <QTest>

#include <string>

#include "EditArea.h"
#include "TextCodec.h"
#include "WindowFixtures.h"

using namespace std::string_literals;
using tekpal::ByteOffset;
using tekpal::EditArea;
using tekpal::RowIndex;

namespace {

using Fixture = tekpal::EditAreaFixture;

std::string Sjis(const char* utf8) {
  return tekpal::ToDocumentBytes(QString::fromUtf8(utf8), tekpal::Encoding::kShiftJis);
}

// The area's picture with the marks shown or hidden, without the caret.
QImage Picture(Fixture& f, bool marks) {
  f.area->clearFocus();
  f.area->SetMarksShown(marks);
  return f.area->viewport()->grab().toImage();
}

// Pixels in `cell` other than the background.
int Ink(const QImage& image, QRect cell) {
  const QRgb background = image.pixel(image.width() - 1, image.height() - 1);
  int ink = 0;
  cell &= image.rect();
  for (int y = cell.top(); y <= cell.bottom(); ++y) {
    for (int x = cell.left(); x <= cell.right(); ++x) ink += image.pixel(x, y) != background;
  }
  return ink;
}

// The room the bytes [from, to) of a row take on screen.
QRect Cell(Fixture& f, RowIndex row, ByteOffset from, ByteOffset to) {
  const int lineHeight = f.area->Measurer().LineHeight();
  const int left = EditArea::kMargin + f.Model().XFromOffset(row, from);
  return {left, static_cast<int>(row) * lineHeight, EditArea::kMargin + f.Model().XFromOffset(row, to) - left,
          lineHeight};
}

// A cell of the row's height past the row's end.
QRect PastEnd(Fixture& f, RowIndex row) {
  const QRect end = Cell(f, row, f.Model().RowEnd(row), f.Model().RowEnd(row));
  return {end.left() + 1, end.top(), 2 * f.area->Measurer().LineHeight(), end.height()};
}

}  // namespace

class EditAreaMarksTest : public QObject {
  Q_OBJECT

 private slots:
  // The ideographic space, the tab, every line break and the end get a mark
  // in their own room; the rows stay as they were.
  void marksShowWhereTheCharactersShowNoInk() {
    const std::string space = Sjis("　");
    const std::string text = "a" + space + "b\tc\r\nd\ne\rf";
    Fixture f(text, 0, {400, 200});
    const RowIndex rows = f.Model().RowCount();
    const QImage hidden = Picture(f, false);
    const QImage shown = Picture(f, true);
    QCOMPARE(f.Model().RowCount(), rows);
    const ByteOffset spaceAt = 1, tabAt = 1 + std::ssize(space) + 1;
    const QRect cells[] = {Cell(f, 0, spaceAt, spaceAt + 2),
                           Cell(f, 0, tabAt, tabAt + 1),
                           PastEnd(f, 0),
                           PastEnd(f, 1),
                           PastEnd(f, 2),
                           PastEnd(f, 3)};
    for (QRect cell : cells) {
      cell.adjust(1, 0, -1, 0);  // a neighbour's smoothed edge may reach a pixel in
      QCOMPARE(Ink(hidden, cell), 0);
      QVERIFY2(Ink(shown, cell) > 3, qPrintable(QStringLiteral("no mark at x=%1 y=%2").arg(cell.x()).arg(cell.y())));
    }
    // The characters themselves are drawn the same either way.
    const QRect letterA = Cell(f, 0, 0, 1);
    QCOMPARE(shown.copy(letterA), hidden.copy(letterA));
  }

  // CR LF, LF and CR each have a picture of their own; the end another.
  void eachLineBreakHasItsOwnMark() {
    QList<QImage> marks;
    for (const std::string& end : {"\r\n"s, "\n"s, "\r"s, ""s}) {
      Fixture f("a" + end, 0, {400, 100});
      marks.append(Picture(f, true).copy(PastEnd(f, 0)));
      QVERIFY(Ink(marks.back(), marks.back().rect()) > 3);
    }
    for (int i = 0; i < marks.size(); ++i) {
      for (int j = i + 1; j < marks.size(); ++j)
        QVERIFY2(marks[i] != marks[j], qPrintable(QString("%1 %2").arg(i).arg(j)));
    }
  }

  // After a final line break the end stands at the start of the empty last row.
  void theEndIsMarkedOnTheLastRow() {
    Fixture f("ab\r\n", 0, {400, 100});
    const QImage shown = Picture(f, true);
    QCOMPARE(f.Model().RowCount(), 2);
    QVERIFY(Ink(shown, PastEnd(f, 1)) > 3);
    QCOMPARE(Ink(Picture(f, false), PastEnd(f, 1)), 0);
  }

  // A selected mark is drawn on the selection's background, still faint.
  void aSelectedMarkShowsOnTheHighlight() {
    Fixture f(Sjis("　"), 0, {200, 60});
    f.area->SetMarksShown(true);
    f.Model().SelectAll();
    const QImage image = f.area->viewport()->grab().toImage();
    const QRect cell = Cell(f, 0, 0, 2);
    const QRgb highlight = f.area->palette().color(QPalette::Highlight).rgb();
    const QRgb text = f.area->palette().color(QPalette::HighlightedText).rgb();
    int marked = 0;
    for (int y = cell.top() + 1; y < cell.bottom(); ++y) {
      for (int x = cell.left() + 1; x < cell.right(); ++x) {
        QVERIFY(image.pixel(x, y) != text);  // faint, not the text's colour
        marked += image.pixel(x, y) != highlight;
      }
    }
    QVERIFY(marked > 3);
  }

  // Zooming gives a font of the step's size: taller rows, wider characters and
  // tab stops, and so more rows for the same text at the same width.
  void zoomScalesTheFontAndRewraps() {
    std::string text;
    for (int i = 0; i < 40; ++i) text += Sjis("あ");
    text += "\tx";
    Fixture f(text, 0, {300, 200});
    const int lineHeight = f.area->Measurer().LineHeight();
    const RowIndex rows = f.Model().RowCount();
    const tekpal::Pixels tab = f.area->Measurer().TabWidth();
    f.area->SetZoom(200);
    QCOMPARE(f.area->Zoom(), 200);
    QCOMPARE(f.area->Measurer().Font().pixelSize(), 32);
    QVERIFY(f.area->Measurer().LineHeight() > lineHeight * 3 / 2);
    QCOMPARE(f.area->Measurer().TabWidth(), 2 * tab);
    QVERIFY(f.Model().RowCount() > rows);
    f.area->SetZoom(50);
    QCOMPARE(f.area->Measurer().Font().pixelSize(), 8);
    QVERIFY(f.Model().RowCount() < rows);
    f.area->SetZoom(100);
    QCOMPARE(f.Model().RowCount(), rows);
    QCOMPARE(f.area->Measurer().LineHeight(), lineHeight);
  }
};

QTEST_MAIN(EditAreaMarksTest)
#include "EditAreaMarksTest.moc"
