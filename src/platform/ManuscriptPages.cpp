/*
 * Draws a text as ruled manuscript sheets, one sheet to a page, with its characters set in square
 * cells. PrintManuscript splits the text into sheets and has Print run through the pages, calling
 * DrawPage for each. DrawPage asks Place for a Geometry, and grid, characters and margins are all
 * drawn from that one Geometry, which keeps them aligned at different resolutions.
 */
#include "ManuscriptPages.h"

#include <QGlyphRun>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <algorithm>
#include <vector>

#include "VerticalGlyphs.h"

namespace tekpal {

namespace {

constexpr qreal kMarginMm = 15;
constexpr qreal kBandMm = 8;      // above and below the grid: the file name, the page number
constexpr qreal kRowGap = 0.25;   // between rows, in cells
constexpr qreal kHangRoom = 1;    // past each end of a row, in cells
constexpr qreal kGlyphScale = 0.8;  // a character's size in its cell
const QColor kRuleColour(176, 64, 48);

QFont Mincho(qreal pixels) {
  QFont font;
  font.setFamilies({QStringLiteral("IPAMincho"), QStringLiteral("Noto Serif CJK JP"), QStringLiteral("IPAPMincho")});
  font.setPixelSize(std::max(1, qRound(pixels)));
  return font;
}

// A cell's characters: one full-width character, or one or two half-width ones.
struct CellText {
  int row;
  qreal cell;  // cells along the row; marks hanging past it halfway apart
  QString text;
  // The first character's code only: a second half-width character is added to the text alone.
  char32_t code;
  bool half;
};

}  // namespace

struct ManuscriptPages::Geometry {
  QRectF paper;
  qreal dotsPerMm;
  qreal cell;    // the side of a cell
  QRectF grid;   // the rows' cells, hanging room left out
  int rows, cells;
  bool vertical, fold;

  // Distance of row `row`'s near edge from the grid's start along the rows.
  qreal RowOffset(int row) const {
    // Rows advance by 1.25 cells, and from the middle row on the fold adds 0.75, so the middle gap
    // is a whole cell. With 20 rows and a cell of 10, row 9 ends at 122.5 and row 10 starts at
    // 132.5.
    return row * cell * (1 + kRowGap) + (fold && row >= rows / 2 ? cell * (1 - kRowGap) : 0);
  }
  QRectF Cell(int row, qreal at) const {
    // Vertical rows run from right to left, so the offset is taken from the right edge, and one
    // more cell reaches the cell's left side.
    if (vertical) return {grid.right() - RowOffset(row) - cell, grid.top() + at * cell, cell, cell};
    return {grid.left() + at * cell, grid.top() + RowOffset(row), cell, cell};
  }
  QRectF Row(int row) const { return Cell(row, 0).united(Cell(row, cells - 1)); }
  // The middle gap that holds the fold mark.
  QRectF Fold() const {
    // Needs at least two rows, which Place checks before it sets fold; with one row the first
    // index would be -1. In vertical text the later row lies to the left, hence the swapped edges
    // below.
    const QRectF before = Row(rows / 2 - 1), after = Row(rows / 2);
    return vertical ? QRectF(after.right(), grid.top(), before.left() - after.right(), grid.height())
                    : QRectF(grid.left(), before.bottom(), grid.width(), after.top() - before.bottom());
  }
};

ManuscriptPages::ManuscriptPages(const ManuscriptSheets& sheets, QString title, ManuscriptPageOptions options)
    : sheets_(sheets), title_(std::move(title)), options_(options) {}

ManuscriptPages::~ManuscriptPages() = default;

// An empty text still gives one page, which DrawPage leaves without characters.
int ManuscriptPages::Pages() const { return static_cast<int>(std::max<RowIndex>(1, sheets_.Sheets())); }

ManuscriptPages::Geometry ManuscriptPages::Place(const QRectF& paper, qreal dotsPerMm) const {
  Geometry g{paper, dotsPerMm, 0, {}, sheets_.Size().rows, sheets_.Size().cells, options_.vertical,
             options_.foldMark && sheets_.Size().rows >= 2};
  const QRectF room = paper.adjusted(kMarginMm * dotsPerMm, (kMarginMm + kBandMm) * dotsPerMm, -kMarginMm * dotsPerMm,
                                     -(kMarginMm + kBandMm) * dotsPerMm);
  // Has to agree with RowOffset: 20 rows with a fold take 20 + 19 * 0.25 + 0.75 = 25.5 cells, the
  // last row's offset of 24.5 plus its own cell.
  const qreal acrossRows = g.rows + (g.rows - 1) * kRowGap + (g.fold ? 1 - kRowGap : 0);
  const qreal alongRows = g.cells + 2 * kHangRoom;
  const QSizeF units = g.vertical ? QSizeF(acrossRows, alongRows) : QSizeF(alongRows, acrossRows);
  // The smaller quotient keeps cells square and fits both directions. Vertical 20 by 20 with a
  // fold on paper of 297 by 210 mm has room for 267 by 164 mm: 267 / 25.5 is 10.47 and 164 / 22 is
  // 7.45, so cells are 7.45 mm.
  g.cell = std::min(room.width() / units.width(), room.height() / units.height());
  // The hanging room limited the cell's size but is left out here, so centring the grid leaves it
  // free at both ends of the rows.
  const QSizeF extent = g.vertical ? QSizeF(acrossRows * g.cell, g.cells * g.cell) : QSizeF(g.cells * g.cell, acrossRows * g.cell);
  g.grid = QRectF(room.center() - QPointF(extent.width() / 2, extent.height() / 2), extent);
  return g;
}

void ManuscriptPages::DrawPage(QPainter& painter, const QRectF& paper, qreal dotsPerMm, int page) const {
  const Geometry geometry = Place(paper, dotsPerMm);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  if (options_.grid) DrawGrid(painter, geometry);
  if (page < sheets_.Sheets()) DrawCharacters(painter, geometry, page);
  DrawMargins(painter, geometry, page);
  painter.restore();
}

void ManuscriptPages::DrawGrid(QPainter& painter, const Geometry& g) const {
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(kRuleColour, 0.15 * g.dotsPerMm));
  for (int row = 0; row < g.rows; ++row) {
    for (int cell = 0; cell < g.cells; ++cell) painter.drawRect(g.Cell(row, cell));
  }
  painter.setPen(QPen(kRuleColour, 0.4 * g.dotsPerMm));
  const qreal frame = g.cell * kRowGap;
  painter.drawRect(g.grid.adjusted(-frame, -frame, frame, frame));
  if (!g.fold) return;
  // 魚尾: a band with a notch cut into its end, at the top of the middle gap.
  const QRectF fold = g.Fold();
  const QRectF mark = g.vertical ? QRectF(fold.left() + fold.width() * 0.15, fold.top() + g.cell * 0.5, fold.width() * 0.7, g.cell)
                                 : QRectF(fold.left() + g.cell * 0.5, fold.top() + fold.height() * 0.15, g.cell, fold.height() * 0.7);
  QPolygonF tail;
  if (g.vertical) {
    // The point at 60% of the length, between the two far corners, cuts the notch; the horizontal
    // shape does the same towards its right end.
    tail << mark.topLeft() << mark.topRight() << mark.bottomRight() << QPointF(mark.center().x(), mark.top() + mark.height() * 0.6)
         << mark.bottomLeft();
  } else {
    tail << mark.topLeft() << mark.topRight() << QPointF(mark.left() + mark.width() * 0.6, mark.center().y())
         << mark.bottomRight() << mark.bottomLeft();
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(kRuleColour);
  painter.drawPolygon(tail);
}

void ManuscriptPages::DrawCharacters(QPainter& painter, const Geometry& g, int page) const {
  std::vector<CellText> cells;
  sheets_.ForEachOnSheet(page, [&](const ManuscriptSheets::Placed& placed) {
    const bool shown = !IsUndecodable(placed.code) && placed.code >= 0x20 && placed.code != 0x7F && !placed.traits.blank;
    // A character that is not shown becomes a space, so it still holds its place in the cell's
    // text; cells left with nothing but spaces are skipped when drawing.
    const QString text = shown ? QString::fromUcs4(&placed.code, 1) : QString(u' ');
    // The second half-width character of a cell joins the entry pushed last, so it has to arrive
    // directly after the first.
    if (placed.second && !cells.empty()) {
      cells.back().text += text;
      return;
    }
    // Marks past the row's end sit half a cell apart: in a row of 20 cells, positions 20, 21 and
    // 22 are drawn at 20, 20.5 and 21.
    const qreal at = placed.cell < g.cells ? placed.cell : g.cells + (placed.cell - g.cells) * 0.5;
    cells.push_back({placed.row, at, text, placed.code, placed.traits.half});
  });
  const QFont font = Mincho(g.cell * kGlyphScale);
  // The vertical forms are looked up in the same raw font the glyph runs use, because a glyph
  // index means something only in its own font.
  const QRawFont raw = QRawFont::fromFont(font);
  const VerticalGlyphs vertical(raw);
  painter.setFont(font);
  painter.setPen(Qt::black);
  for (const CellText& cell : cells) {
    const QRectF rect = g.Cell(cell.row, cell.cell);
    if (cell.text.trimmed().isEmpty()) continue;
    if (g.vertical && cell.half) {  // turned a quarter clockwise
      painter.save();
      // With the origin moved to the cell's middle, the rotation turns the text in place; the
      // restore must come before the next cell, which is placed in page coordinates.
      painter.translate(rect.center());
      painter.rotate(90);
      painter.drawText(QRectF(-rect.width() / 2, -rect.height() / 2, rect.width(), rect.height()), Qt::AlignCenter, cell.text);
      painter.restore();
      continue;
    }
    const quint32 glyph = g.vertical ? vertical.GlyphFor(cell.code) : 0;
    // Horizontal text, and characters for which no vertical form was found, go through drawText,
    // where Qt can fall back to another font.
    if (glyph == 0) {
      painter.drawText(rect, Qt::AlignCenter, cell.text);
      continue;
    }
    // The glyph's em box centred in the cell.
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes({glyph});
    run.setPositions({QPointF(0, 0)});
    const qreal em = raw.pixelSize();
    // The baseline lies below the centre by half the difference of ascent and descent: with 14 and
    // 2 it is 6 lower, and the box reaches 8 above and 8 below the centre.
    painter.drawGlyphRun(QPointF(rect.center().x() - em / 2, rect.center().y() + (raw.ascent() - raw.descent()) / 2), run);
  }
}

void ManuscriptPages::DrawMargins(QPainter& painter, const Geometry& g, int page) const {
  if (!options_.nameAndNumber) return;
  QFont font = Mincho(3.5 * g.dotsPerMm);
  painter.setFont(font);
  painter.setPen(Qt::black);
  const qreal band = kBandMm * g.dotsPerMm;
  // The same distance as the frame in DrawGrid, so both bands begin outside the frame.
  const qreal frame = g.cell * kRowGap;
  const QRectF above(g.grid.left(), g.grid.top() - frame - band, g.grid.width(), band);
  const QRectF below(g.grid.left(), g.grid.bottom() + frame, g.grid.width(), band);
  painter.drawText(above, Qt::AlignLeft | Qt::AlignVCenter, title_);
  painter.drawText(below, Qt::AlignCenter, QStringLiteral("%1 / %2").arg(page + 1).arg(Pages()));
}

// Returns the number of pages drawn, or 0 when painting on the device cannot begin.
int ManuscriptPages::Print(QPagedPaintDevice& device) const {
  QPainter painter;
  if (!painter.begin(&device)) return 0;
  const int dpi = device.logicalDpiX();
  const QPageLayout layout = device.pageLayout();
  // Painting starts at the printable area's corner; the paper lies around it.
  const QRectF paper = QRectF(layout.fullRectPixels(dpi)).translated(-layout.paintRectPixels(dpi).topLeft());
  for (int page = 0; page < Pages(); ++page) {
    // Beginning the painter already opens the first page, so a new one is asked for only between
    // pages; asking after the last would add a blank sheet.
    if (page > 0) device.newPage();
    DrawPage(painter, paper, dpi / 25.4, page);
  }
  painter.end();
  return Pages();
}

// Printing is finished before this returns, with the page count or 0 from Print as its result.
int PrintManuscript(QPagedPaintDevice& device, std::string_view text, Encoding encoding, SheetSize size,
                    const ManuscriptPageOptions& options, const QString& title) {
  const ManuscriptSheets sheets(text, encoding, size);
  return ManuscriptPages(sheets, title, options).Print(device);
}

}  // namespace tekpal
