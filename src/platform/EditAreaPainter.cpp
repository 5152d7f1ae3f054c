#include "EditAreaPainter.h"

#include <QGlyphRun>
#include <QTextCharFormat>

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
      turn_(area.Turn()),
      painter_(area.viewport()) {
  painter_.setTransform(turn_);
}

void EditAreaPainter::Paint(const QRect& screenDirty) {
  const QRect dirty = turn_.inverted().mapRect(screenDirty);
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

// One display line: laid out in one walk (LayOutRow), then drawn: the
// selection's background, the glyph runs, the characters drawn one by one,
// the marks, and on the caret's row the composition.
void EditAreaPainter::PaintRow(RowIndex line, int y) {
  const RowSelection selection = SelectionOn(model_.RowStart(line), model_.RowEnd(line));
  const RowPicture row = LayOutRow(line, y, selection);
  DrawHighlight(row, selection, y);
  DrawGlyphs(row);
  DrawOthers(row);
  DrawUpright(row);
  DrawMarks(row);
  if (preedit_ && line == area_.CaretRow()) DrawComposition(y);
}

EditAreaPainter::RowSelection EditAreaPainter::SelectionOn(ByteOffset start, ByteOffset end) const {
  // A composition replaces the selection, so none shows while one is under way.
  if (!area_.selectionShown_ || model_.SelectionLength() == 0 || preedit_) return {end + 1, end + 1, false};
  const ByteOffset low = model_.SelectionStart(), high = low + model_.SelectionLength();
  const bool lineBreak = low <= end && high > end && (model_.ByteAt(end) == '\r' || model_.ByteAt(end) == '\n');
  return {std::clamp(low, start, end), std::clamp(high, start, end), lineBreak};
}

// Each character at its x from the measurer's advances and tab stops, as the
// layout places them (the row is walked once instead of asking XFromOffset per
// character, and only as far as the view is wide). On the caret's row the
// composition stands at the caret and the rest of the row flows after it
// (Preedit).
EditAreaPainter::RowPicture EditAreaPainter::LayOutRow(RowIndex line, int y, const RowSelection& selection) const {
  const ByteOffset start = model_.RowStart(line);
  const ByteOffset caret = model_.Caret();
  std::optional<EditArea::Flow> flow;
  if (preedit_ && line == area_.CaretRow()) flow = area_.PreeditFlow();
  const int right = area_.AlongLength();
  // Every character advances at least one pixel, so this many bytes reach past the right edge.
  const std::string bytes = model_.TextRange(
      start, std::min<ByteOffset>(model_.RowEnd(line), start + encoding::kMaxCharLength * (right + 1)));
  const ByteOffset shown = start + static_cast<ByteOffset>(bytes.size());
  const bool whole = shown == model_.RowEnd(line);
  // Where a character after the caret goes on a row with a composition.
  const auto flowed = [&](QPoint at, Pixels advance, bool tab) {
    if (!flow) return at;
    const auto [flowX, flowRow] = flow->Place(advance, tab);
    return QPoint(EditArea::kMargin + flowX, y + flowRow * measurer_.LineHeight());
  };
  RowPicture row;
  CharCode previous = 0;
  DigitPair pair;      // digits set side by side from here on
  QPointF pairAt;      // the baseline origin of the next of them
  for (auto walker = Walk(bytes, 0);;) {
    const ByteOffset offset = start + walker.Offset();
    QPoint at(EditArea::kMargin + walker.X(), y);
    if (offset == selection.from) row.highlightLeft = at.x();
    if (offset == selection.to) row.highlightRight = at.x();
    if (walker.AtEnd() || at.x() > right) {
      if (walker.AtEnd() && whole) MarkRowEnd(row, line, flowed(at, 0, false), selection);
      break;
    }
    const std::size_t pos = static_cast<std::size_t>(walker.Offset());
    const RowStep step = walker.Step();
    const FontWidthMeasurer::Look& look = measurer_.LookOf(step.code);
    if (offset >= caret) at = flowed(at, look.advance, step.code == U'\t');
    const int colour = offset >= selection.from && offset < selection.to ? 1 : 0;
    if (pair.count == 0 && measurer_.Vertical() && !flow) {
      pair = DigitsAt(bytes, pos, previous);
      const QPointF middle = CellMiddle(at, pair.along);
      pairAt = {middle.x() - pair.across / 2.0, middle.y() - measurer_.Em() / 2.0 + measurer_.EmAscent()};
    }
    if (pair.count > 0 && look.kind == FontWidthMeasurer::Kind::kGlyph) {
      --pair.count;
      row.upright.push_back({look.glyph, pairAt, colour});
      pairAt.rx() += look.advance;
    } else {
      pair.count = 0;
      Put(row, look, step.code, at, colour);
    }
    previous = step.code;
    MarkCharacter(row, step.code, QRect(at, QSize(step.advance, measurer_.LineHeight())), colour);
  }
  return row;
}

RowWalker<std::string, EditArea::AdvanceOf> EditAreaPainter::Walk(const std::string& bytes, ByteOffset from) const {
  return area_.Walk(bytes, from);
}

QPointF EditAreaPainter::CellMiddle(QPoint at, qreal along) const {
  return turn_.map(QPointF(at.x() + along / 2, at.y() + measurer_.LineHeight() / 2.0));
}

EditAreaPainter::DigitPair EditAreaPainter::DigitsAt(const std::string& bytes, std::size_t pos,
                                                     CharCode previous) const {
  // Beside a letter, a point or another digit they belong to a half-width run, which lies turned.
  const auto halfWidth = [](CharCode c) { return c > U' ' && c < 0x7F; };
  const auto digit = [](CharCode c) { return c >= U'0' && c <= U'9'; };
  if (halfWidth(previous)) return {};
  DigitPair pair;
  for (auto walker = Walk(bytes, static_cast<ByteOffset>(pos)); !walker.AtEnd();) {
    const RowStep step = walker.Step();
    if (!digit(step.code)) {
      if (halfWidth(step.code)) return {};
      break;
    }
    if (++pair.count > 2) return {};
    pair.along += step.advance;
  }
  pair.across = pair.along;  // a half-width digit is as wide as the room it takes turned
  return pair;
}

void EditAreaPainter::MarkCharacter(RowPicture& row, CharCode code, const QRect& cell, int colour) const {
  const std::optional<TextMark> mark = CharacterMark(code);
  if (mark && area_.marksShown_) row.marks.push_back({*mark, cell, colour});
}

void EditAreaPainter::MarkRowEnd(RowPicture& row, RowIndex line, QPoint at, const RowSelection& selection) const {
  if (!area_.marksShown_) return;
  const ByteOffset end = model_.RowEnd(line);
  const ByteOffset length = model_.Length();
  const std::optional<TextMark> mark =
      end == length ? std::optional(TextMark::kEnd)
                    : LineBreakMark(model_.ByteAt(end), end + 1 < length ? model_.ByteAt(end + 1) : 0);
  if (!mark) return;
  const int width = RowEndMarkWidth(*mark, measurer_.LineHeight(), measurer_.PlaceholderFont());
  row.marks.push_back({*mark, QRect(at, QSize(width, measurer_.LineHeight())), selection.lineBreak ? 1 : 0});
}

// A character into the row's glyph run of its colour, or among those drawn one
// by one; a tab draws nothing.
void EditAreaPainter::Put(RowPicture& row, const FontWidthMeasurer::Look& look, CharCode code, QPoint at,
                          int colour) const {
  if (look.upright && look.kind == FontWidthMeasurer::Kind::kGlyph) {
    const QPointF middle = CellMiddle(at, look.advance);
    row.upright.push_back(
        {look.glyph, {middle.x() - look.across / 2.0, middle.y() - look.advance / 2.0 + measurer_.EmAscent()}, colour});
  } else if (look.kind == FontWidthMeasurer::Kind::kGlyph) {
    row.glyphs[colour].append(look.glyph);
    row.positions[colour].append(QPointF(at.x(), at.y() + measurer_.Ascent()));
  } else if (look.kind != FontWidthMeasurer::Kind::kTab) {
    row.others.push_back({at, code, colour});
  }
}

void EditAreaPainter::DrawHighlight(const RowPicture& row, const RowSelection& selection, int y) {
  if (row.highlightLeft < 0) return;
  // A selection that runs on past the view's edge is drawn to the edge.
  int highlightRight = row.highlightRight < 0 ? area_.AlongLength() : row.highlightRight;
  if (selection.lineBreak) highlightRight += measurer_.Advance(' ');
  painter_.fillRect(QRect(row.highlightLeft, y, highlightRight - row.highlightLeft, measurer_.LineHeight()),
                    area_.palette().color(QPalette::Highlight));
}

void EditAreaPainter::DrawGlyphs(const RowPicture& row) {
  for (int colour : {0, 1}) {
    if (row.glyphs[colour].isEmpty()) continue;
    QGlyphRun run;
    run.setRawFont(measurer_.RawFont());
    run.setGlyphIndexes(row.glyphs[colour]);
    run.setPositions(row.positions[colour]);
    painter_.setPen(Colour(colour));
    painter_.drawGlyphRun(QPointF(0, 0), run);
  }
}

// Characters of another font in the edit font's place, and placeholders as a
// framed label the width of their advance.
void EditAreaPainter::DrawOthers(const RowPicture& row) {
  for (const RowPicture::Other& other : row.others) {
    painter_.setPen(Colour(other.colour));
    const QString text = measurer_.TextOf(other.code);
    const FontWidthMeasurer::Look& look = measurer_.LookOf(other.code);
    if (look.kind == FontWidthMeasurer::Kind::kText && look.upright) {
      painter_.setFont(measurer_.Font());
      const QPointF middle = CellMiddle(other.at, look.advance);
      painter_.setTransform(QTransform::fromTranslate(middle.x(), middle.y()));
      painter_.drawText(QPointF(-look.across / 2.0, -look.advance / 2.0 + measurer_.EmAscent()), text);
      painter_.setTransform(turn_);
    } else if (look.kind == FontWidthMeasurer::Kind::kText) {
      painter_.setFont(measurer_.Font());
      painter_.drawText(other.at + QPoint(0, measurer_.Ascent()), text);
    } else {
      const QRect box(other.at.x() + 1, other.at.y() + 2, measurer_.Advance(other.code) - 2,
                      measurer_.LineHeight() - 4);
      painter_.drawRect(box.adjusted(0, 0, -1, -1));
      painter_.setFont(measurer_.PlaceholderFont());
      painter_.drawText(box, Qt::AlignCenter, text);
    }
  }
}

// In the viewport's own space, one glyph run per colour.
void EditAreaPainter::DrawUpright(const RowPicture& row) {
  if (row.upright.empty()) return;
  painter_.resetTransform();
  for (int colour : {0, 1}) {
    QList<quint32> glyphs;
    QList<QPointF> positions;
    for (const RowPicture::Upright& upright : row.upright) {
      if (upright.colour != colour) continue;
      glyphs.append(upright.glyph);
      positions.append(upright.at);
    }
    if (glyphs.isEmpty()) continue;
    QGlyphRun run;
    run.setRawFont(measurer_.RawFont());
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    painter_.setPen(Colour(colour));
    painter_.drawGlyphRun(QPointF(0, 0), run);
  }
  painter_.setTransform(turn_);
}

// Faint: a third of the way from the background to the text's colour.
void EditAreaPainter::DrawMarks(const RowPicture& row) {
  for (const RowPicture::Marked& marked : row.marks) {
    const QColor ink = Colour(marked.colour);
    const QColor ground = area_.palette().color(marked.colour ? QPalette::Highlight : QPalette::Base);
    const auto mix = [](int from, int to) { return from + (to - from) * 2 / 5; };
    const QColor faint(mix(ground.red(), ink.red()), mix(ground.green(), ink.green()), mix(ground.blue(), ink.blue()));
    DrawTextMark(painter_, marked.mark, marked.cell, faint, measurer_.PlaceholderFont());
  }
}

void EditAreaPainter::DrawComposition(int y) {
  painter_.setPen(Colour(0));
  const QPointF origin(EditArea::kMargin, y + measurer_.Ascent() - preedit_->layout.lineAt(0).ascent());
  if (!measurer_.Vertical()) return preedit_->layout.draw(&painter_, origin);
  // Upright, each glyph in the room its line gives it, the lines underlined
  // along the column; cut where the input method's formats change, each piece
  // on its format's background in its colour.
  const QTextLayout& layout = preedit_->layout;
  for (int i = 0; i < layout.lineCount(); ++i) {
    const QTextLine line = layout.lineAt(i);
    const qreal under = origin.y() + line.y() + line.ascent() + 2;
    painter_.drawLine(QPointF(origin.x() + line.x(), under), QPointF(origin.x() + line.x() + line.naturalTextWidth(), under));
  }
  std::vector<int> cuts{0, static_cast<int>(preedit_->text.size())};
  for (const QTextLayout::FormatRange& range : layout.formats()) {
    cuts.push_back(range.start);
    cuts.push_back(range.start + range.length);
  }
  std::ranges::sort(cuts);
  for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
    if (cuts[i] < cuts[i + 1] && cuts[i] >= 0) DrawCompositionPiece(cuts[i], cuts[i + 1], origin, y);
  }
}

void EditAreaPainter::DrawCompositionPiece(int from, int to, QPointF origin, int y) {
  const QTextLayout& layout = preedit_->layout;
  QTextCharFormat format;
  for (const QTextLayout::FormatRange& range : layout.formats()) {
    if (range.start <= from && range.start + range.length >= to) format.merge(range.format);
  }
  if (format.background().style() != Qt::NoBrush) {
    for (int i = 0; i < layout.lineCount(); ++i) {
      const QTextLine line = layout.lineAt(i);
      const int start = std::max(from, line.textStart()), end = std::min(to, line.textStart() + line.textLength());
      if (start >= end) continue;
      const qreal left = line.cursorToX(start), right = line.cursorToX(end);
      painter_.fillRect(QRectF(origin.x() + left, y + line.y(), right - left, measurer_.LineHeight()), format.background());
    }
  }
  painter_.resetTransform();
  painter_.setPen(format.foreground().style() != Qt::NoBrush ? format.foreground().color() : Colour(0));
  for (QGlyphRun run : layout.glyphRuns(from, to - from)) {
    const QList<QPointF> advances = run.rawFont().advancesForGlyphIndexes(run.glyphIndexes());
    QList<QPointF> positions = run.positions();
    for (qsizetype i = 0; i < positions.size(); ++i) {
      const QPointF at = origin + positions[i];
      const QPoint rowTop(static_cast<int>(at.x()), static_cast<int>(at.y()) - measurer_.Ascent());
      const QPointF middle = CellMiddle(rowTop, advances.value(i).x());
      positions[i] = {middle.x() - advances.value(i).x() / 2, middle.y() - measurer_.Em() / 2.0 + measurer_.EmAscent()};
    }
    run.setPositions(positions);
    run.setUnderline(false);  // drawn along the column
    painter_.drawGlyphRun(QPointF(0, 0), run);
  }
  painter_.setTransform(turn_);
}

QColor EditAreaPainter::Colour(int colour) const {
  return area_.palette().color(colour ? QPalette::HighlightedText : QPalette::Text);
}

}  // namespace tekpal
