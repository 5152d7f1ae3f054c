#include "EditAreaPainter.h"

#include <QGlyphRun>

#include <algorithm>
#include <optional>
#include <vector>

#include "CharBoundaries.h"

namespace tekpal {

EditAreaPainter::EditAreaPainter(const EditArea& area)
    : area_(area),
      model_(*area.model_),
      measurer_(area.measurer_),
      preedit_(area.preedit_.get()),
      painter_(area.viewport()) {}

void EditAreaPainter::Paint(const QRect& dirty) {
  painter_.fillRect(dirty, area_.palette().color(QPalette::Base));
  const int lineHeight = measurer_.LineHeight();
  const RowIndex rows = area_.RowCount();
  const RowIndex caretLine = area_.CaretRow();
  for (RowIndex line = area_.TopRow(); line < rows; ++line) {
    const int y = area_.RowTop(line);
    if (y > dirty.bottom()) break;
    const int height = (preedit_ && line == caretLine ? 1 + preedit_->extraRows : 1) * lineHeight;
    if (y + height > dirty.top()) PaintRow(line, y);
  }
  if (area_.hasFocus() && area_.caretOn_ && (!preedit_ || preedit_->cursorVisible)) {
    painter_.fillRect(area_.CaretRect(), area_.palette().color(QPalette::Text));
  }
}

// One display line: the selection's background, then each character at its x
// from the measurer's advances and tab stops, as the layout places them (the
// row is walked once instead of asking XFromOffset per character, and only as
// far as the view is wide). On the caret's row the composition stands at the
// caret and the rest of the row flows after it (Preedit).
void EditAreaPainter::PaintRow(RowIndex line, int y) {
  const ByteOffset start = model_.RowStart(line);
  const ByteOffset end = model_.RowEnd(line);
  const ByteOffset caret = model_.Caret();
  const bool composing = preedit_ && line == area_.CaretRow();
  std::optional<EditArea::Flow> flow;
  if (composing) flow = area_.PreeditFlow();
  const int lineHeight = measurer_.LineHeight();
  const int baseline = y + measurer_.Ascent();
  const int right = area_.viewport()->width();
  const Pixels tabWidth = std::max<Pixels>(1, measurer_.TabWidth());

  ByteOffset selectedFrom = end + 1, selectedTo = end + 1;
  bool breakSelected = false;  // a selected line break shows as a space's width past the row's end
  if (area_.selectionShown_ && model_.SelectionLength() > 0 && !preedit_) {  // a composition replaces the selection
    const ByteOffset low = model_.SelectionStart(), high = low + model_.SelectionLength();
    selectedFrom = std::clamp(low, start, end);
    selectedTo = std::clamp(high, start, end);
    breakSelected = low <= end && high > end && (model_.ByteAt(end) == '\r' || model_.ByteAt(end) == '\n');
  }
  const QColor colours[2] = {area_.palette().color(QPalette::Text), area_.palette().color(QPalette::HighlightedText)};
  int highlightLeft = -1, highlightRight = -1;

  QList<quint32> glyphs[2];
  QList<QPointF> positions[2];
  struct Other {  // drawn one by one: placeholders and characters the primary font lacks
    int x;
    int y;
    CharCode code;
    int selected;
  };
  std::vector<Other> others;
  // Every character advances at least one pixel, so this many bytes reach past the right edge.
  const std::string bytes =
      model_.TextRange(start, std::min<ByteOffset>(end, start + encoding::kMaxCharLength * (right + 1)));
  const ByteOffset shown = start + static_cast<ByteOffset>(bytes.size());
  Pixels layoutX = 0;
  for (ByteOffset pos = 0;;) {
    const ByteOffset offset = start + pos;
    int x = EditArea::kMargin + layoutX;
    if (offset == selectedFrom) highlightLeft = x;
    if (offset == selectedTo) highlightRight = x;
    if (offset >= shown || x > right) break;
    const encoding::Character character = encoding::CharacterAt(model_.TextEncoding(), bytes, pos);
    const int selected = offset >= selectedFrom && offset < selectedTo ? 1 : 0;
    const FontWidthMeasurer::Look& look = measurer_.LookOf(character.code);
    int rowY = y;
    if (flow && offset >= caret) {
      const auto [flowX, flowRow] = flow->Place(look.advance, look.kind == FontWidthMeasurer::Kind::kTab);
      x = EditArea::kMargin + flowX;
      rowY = y + flowRow * lineHeight;
    }
    if (look.kind == FontWidthMeasurer::Kind::kGlyph) {
      glyphs[selected].append(look.glyph);
      positions[selected].append(QPointF(x, rowY + measurer_.Ascent()));
    } else if (look.kind != FontWidthMeasurer::Kind::kTab) {
      others.push_back({x, rowY, character.code, selected});
    }
    layoutX = look.kind == FontWidthMeasurer::Kind::kTab ? NextTabStop(layoutX, tabWidth) : layoutX + look.advance;
    pos += character.length;
  }
  if (highlightLeft >= 0) {
    if (highlightRight < 0) highlightRight = right;  // the selection runs on past the view's edge
    if (breakSelected) highlightRight += measurer_.Advance(' ');
    painter_.fillRect(QRect(highlightLeft, y, highlightRight - highlightLeft, lineHeight),
                      area_.palette().color(QPalette::Highlight));
  }
  for (int selected : {0, 1}) {
    if (glyphs[selected].isEmpty()) continue;
    QGlyphRun run;
    run.setRawFont(measurer_.RawFont());
    run.setGlyphIndexes(glyphs[selected]);
    run.setPositions(positions[selected]);
    painter_.setPen(colours[selected]);
    painter_.drawGlyphRun(QPointF(0, 0), run);
  }
  for (const Other& other : others) {
    painter_.setPen(colours[other.selected]);
    const QString text = measurer_.TextOf(other.code);
    if (measurer_.LookOf(other.code).kind == FontWidthMeasurer::Kind::kText) {
      painter_.setFont(measurer_.Font());
      painter_.drawText(QPoint(other.x, other.y + measurer_.Ascent()), text);
    } else {
      const QRect box(other.x + 1, other.y + 2, measurer_.Advance(other.code) - 2, lineHeight - 4);
      painter_.drawRect(box.adjusted(0, 0, -1, -1));
      painter_.setFont(measurer_.PlaceholderFont());
      painter_.drawText(box, Qt::AlignCenter, text);
    }
  }
  if (composing) {
    painter_.setPen(colours[0]);
    preedit_->layout.draw(&painter_, QPointF(EditArea::kMargin, baseline - preedit_->layout.lineAt(0).ascent()));
  }
}

}  // namespace tekpal
