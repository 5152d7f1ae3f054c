/*
 * Answers a screen reader's questions about an edit area, carries out its edits, and tells Qt's
 * accessibility layer what changed. A query turns its character offset into a byte position, finds
 * the span of bytes asked for, and replies with the decoded text and the span's offsets; an edit
 * selects its range in the model and then types over it or deletes it. The announcer shares the
 * model but keeps its own state between calls: TextChanging must run before each edit, while the
 * old bytes can still be read, and TextChanged after the last one, when the old and new text are
 * compared.
 */
#include "EditAreaAccessible.h"

#include <QScrollBar>

#include <algorithm>
#include <climits>
#include <utility>

#include "CharBoundaries.h"
#include "EditArea.h"
#include "Messages.h"
#include "TextCodec.h"
#include "Utf8Text.h"
#include "WordStops.h"

namespace tekpal {
namespace {

// The range is half open, and both ends must lie on character boundaries, or a character cut in
// two would not decode.
QString Decoded(const EditModel& model, ByteOffset from, ByteOffset to) {
  return FromDocumentBytes(model.TextRange(from, to), model.TextEncoding());
}

// Qt's interface counts in int, so a count above INT_MAX is reported as INT_MAX rather than
// wrapping to a negative offset.
int ClampedInt(CharIndex count) { return static_cast<int>(std::min<CharIndex>(count, INT_MAX)); }

bool IsLine(QAccessible::TextBoundaryType type) {
  return type == QAccessible::LineBoundary || type == QAccessible::SentenceBoundary ||
         type == QAccessible::ParagraphBoundary;
}

// The last display row: the empty one after a final line break counts.
RowIndex LastRow(const EditModel& model) { return model.RowFromOffset(model.Length()); }

// Going to the next row's start, not this row's end, keeps the line break in the line's span: in
// "ab\ncd" row 0 covers bytes 0 to 3 and row 1 bytes 3 to 5.
ByteOffset NextRowStart(const EditModel& model, RowIndex row) {
  return row < LastRow(model) ? model.RowStart(row + 1) : model.Length();
}

// Null for other objects lets Qt go on to its other factories. The interface returned belongs to
// Qt's accessibility cache, so nothing here deletes it.
QAccessibleInterface* Create(const QString&, QObject* object) {
  if (auto* area = qobject_cast<EditArea*>(object)) return new EditAreaAccessible(area);
  return nullptr;
}

}  // namespace

// --- the interface ------------------------------------------------------------

EditAreaAccessible::EditAreaAccessible(EditArea* area) : QAccessibleWidget(area, QAccessible::EditableText) {}

// The cast holds because the constructor accepts only an EditArea. The reference is good only
// while that widget lives.
EditArea& EditAreaAccessible::Area() const { return *static_cast<EditArea*>(widget()); }

ByteOffset EditAreaAccessible::ByteOf(int offset) const { return Area().Model().OffsetOfShownCharacter(offset); }

int EditAreaAccessible::OffsetOf(ByteOffset pos) const { return ClampedInt(Area().Model().CountShownCharacters(pos)); }

// With several base classes each interface sits at its own address inside the object, and Qt casts
// the void pointer straight back. The static_cast has to pick the right base before the type is
// lost.
void* EditAreaAccessible::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
  if (type == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
  return QAccessibleWidget::interface_cast(type);
}

QString EditAreaAccessible::text(QAccessible::Text t) const {
  // A name set on the widget wins over the built-in one.
  if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) return Utf8(kDocumentName);
  return QAccessibleWidget::text(t);
}

QAccessible::State EditAreaAccessible::state() const {
  QAccessible::State state = QAccessibleWidget::state();
  state.editable = true;
  state.multiLine = true;
  state.selectableText = true;
  return state;
}

void EditAreaAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
  const EditModel& model = Area().Model();
  // There is at most one selection, index 0. Other indexes and an empty selection both give 0 to
  // 0, so the outputs are set on every path.
  if (selectionIndex != 0 || model.SelectionLength() == 0) {
    *startOffset = *endOffset = 0;
    return;
  }
  *startOffset = OffsetOf(model.SelectionStart());
  *endOffset = OffsetOf(model.SelectionStart() + model.SelectionLength());
}

int EditAreaAccessible::selectionCount() const { return Area().Model().SelectionLength() > 0 ? 1 : 0; }

// With room for one selection only, adding one replaces the present one.
void EditAreaAccessible::addSelection(int startOffset, int endOffset) { setSelection(0, startOffset, endOffset); }

void EditAreaAccessible::removeSelection(int selectionIndex) {
  if (selectionIndex != 0) return;
  EditModel& model = Area().Model();
  // Both ends go to the caret, so the selection collapses without moving it.
  model.SetSelection(model.Caret(), model.Caret());
}

void EditAreaAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
  if (selectionIndex != 0) return;
  Area().Model().SetSelection(ByteOf(startOffset), ByteOf(endOffset));
  Area().ScrollCaretIntoView();
}

int EditAreaAccessible::cursorPosition() const { return OffsetOf(Area().Model().Caret()); }

// A caret move is an empty selection, so it scrolls the view as setSelection does.
void EditAreaAccessible::setCursorPosition(int position) { setSelection(0, position, position); }

QString EditAreaAccessible::text(int startOffset, int endOffset) const {
  if (endOffset <= startOffset) return {};
  return Decoded(Area().Model(), ByteOf(startOffset), ByteOf(endOffset));
}

int EditAreaAccessible::characterCount() const {
  const EditModel& model = Area().Model();
  return OffsetOf(model.Length());
}

// Lines and the whole text may be asked for at Length() too. Words and characters need a byte at
// pos, so callers deal with the end of the text themselves.
EditAreaAccessible::Span EditAreaAccessible::UnitAt(ByteOffset pos, QAccessible::TextBoundaryType type) const {
  const EditModel& model = Area().Model();
  const ModelBytes bytes{model};
  if (type == QAccessible::NoBoundary) return {0, model.Length()};
  if (IsLine(type)) {
    const RowIndex row = model.RowFromOffset(pos);
    return {model.RowStart(row), NextRowStart(model, row)};
  }
  // Going forward and then back finds the start even when pos is itself a stop: with stops at 0, 4
  // and 8, pos 4 goes to 8 and back to 4, giving 4 to 8. The loop moves on if the step back landed
  // too early; it ends because a stop after pos exists, which is not so at Length().
  if (type == QAccessible::WordBoundary) {
    // The last word stop at or before pos, and the next one.
    ByteOffset start = PreviousWordStop(bytes, NextWordStop(bytes, pos));
    while (NextWordStop(bytes, start) <= pos) start = NextWordStop(bytes, start);
    return {start, NextWordStop(bytes, start)};
  }
  return {pos, pos + encoding::CharLength(bytes.encoding(), bytes, pos)};
}

EditAreaAccessible::Span EditAreaAccessible::UnitBefore(Span unit, QAccessible::TextBoundaryType type) const {
  const EditModel& model = Area().Model();
  if (unit.from == 0 || type == QAccessible::NoBoundary) return {0, 0};
  // A line unit begins at a row start, and 0 was ruled out above, so there is a row before it.
  if (IsLine(type)) return {model.RowStart(model.RowFromOffset(unit.from) - 1), unit.from};
  const ModelBytes bytes{model};
  if (type == QAccessible::WordBoundary) return {PreviousWordStop(bytes, unit.from), unit.from};
  // The byte before the unit is the last one of the previous character, and CharStart goes back
  // from it to the first.
  return {encoding::CharStart(bytes.encoding(), bytes, unit.from - 1), unit.from};
}

EditAreaAccessible::Span EditAreaAccessible::UnitAfter(Span unit, QAccessible::TextBoundaryType type) const {
  const EditModel& model = Area().Model();
  // Text that ends in a line break needs no case of its own: after "ab\n" the empty last row is
  // this same span, 3 to 3.
  if (unit.to >= model.Length() || type == QAccessible::NoBoundary) return {model.Length(), model.Length()};
  return UnitAt(unit.to, type);
}

QString EditAreaAccessible::Reply(Span span, int* startOffset, int* endOffset) const {
  *startOffset = OffsetOf(span.from);
  *endOffset = OffsetOf(span.to);
  return Decoded(Area().Model(), span.from, span.to);
}

QString EditAreaAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                         int* endOffset) const {
  const ByteOffset pos = ByteOf(offset);
  const ByteOffset length = Area().Model().Length();
  // At the end only a line (the last one) or the whole text holds the offset.
  if (pos >= length && !IsLine(boundaryType) && boundaryType != QAccessible::NoBoundary) {
    return Reply({length, length}, startOffset, endOffset);
  }
  return Reply(UnitAt(pos, boundaryType), startOffset, endOffset);
}

QString EditAreaAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                             int* startOffset, int* endOffset) const {
  const ByteOffset pos = ByteOf(offset);
  // At the end no word or character holds the offset, so an empty span takes its place and
  // UnitBefore finds the last one: in "abc", offset 3 gives the span 3 to 3 and the reply "c".
  const Span at = pos < Area().Model().Length() || IsLine(boundaryType) ? UnitAt(pos, boundaryType) : Span{pos, pos};
  return Reply(UnitBefore(at, boundaryType), startOffset, endOffset);
}

QString EditAreaAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                            int* endOffset) const {
  const ByteOffset pos = ByteOf(offset);
  const ByteOffset length = Area().Model().Length();
  // From the empty span at the end UnitAfter gives empty text at the last offset.
  const Span at = pos < length || IsLine(boundaryType) ? UnitAt(pos, boundaryType) : Span{length, length};
  return Reply(UnitAfter(at, boundaryType), startOffset, endOffset);
}

QRect EditAreaAccessible::characterRect(int offset) const {
  EditArea& area = Area();
  const EditModel& model = area.Model();
  const ByteOffset pos = ByteOf(offset);
  const RowIndex row = model.RowFromOffset(pos);
  const Pixels x = model.XFromOffset(row, pos);
  const ByteOffset next = encoding::NextCaretStop(model.TextEncoding(), ModelBytes{model}, pos);
  // A line break reaches past the row's end, and at the end of the text there is no next stop, so
  // both get a width of one pixel, like a caret.
  const Pixels width = next <= model.RowEnd(row) && next > pos ? model.XFromOffset(row, next) - x : 1;
  const int lineHeight = area.Measurer().LineHeight();
  // Rows count from the top visible one: row 7 with top row 5 and a line height of 20 lies at y
  // 40. A row scrolled off above gets a negative y.
  const QPoint topLeft(EditArea::kMargin + x, static_cast<int>(row - area.TopRow()) * lineHeight);
  const QRect local = area.ToScreen(QRect(topLeft, QSize(std::max(1, width), lineHeight)));
  return {area.viewport()->mapToGlobal(local.topLeft()), local.size()};
}

int EditAreaAccessible::offsetAtPoint(const QPoint& point) const {
  EditArea& area = Area();
  const QPoint screen = area.viewport()->mapFromGlobal(point);
  // -1 is Qt's answer for a point over no text.
  if (!area.viewport()->rect().contains(screen)) return -1;
  const QPoint local = area.FromScreen(screen);
  // The hit is the caret stop nearest to the point; the character under the
  // point is the one before it when the point lies left of that stop.
  const EditModel& model = area.Model();
  ByteOffset pos = area.HitTestRows(local).offset;
  // A point below the last row counts as on it.
  const RowIndex row =
      std::clamp<RowIndex>(area.TopRow() + local.y() / area.Measurer().LineHeight(), 0, LastRow(model));
  // With stops at x 10 and 20, a point at 17 hits the stop at 20, so the character under it begins
  // one stop back, at 10. At the row's start there is no step back, as it would leave the row.
  if (pos > model.RowStart(row) && EditArea::kMargin + model.XFromOffset(row, pos) > local.x()) {
    pos = encoding::PreviousCaretStop(model.TextEncoding(), ModelBytes{model}, pos);
  }
  return OffsetOf(pos);
}

void EditAreaAccessible::scrollToSubstring(int startIndex, int) {
  EditArea& area = Area();
  const RowIndex row = area.Model().RowFromOffset(ByteOf(startIndex));
  const RowIndex top = area.TopRow();
  // With top row 10 and 5 visible rows, rows 10 to 14 leave the view alone and row 15 sets the bar
  // to 15. The substring's end is not considered.
  if (row < top || row >= top + area.VisibleRows()) area.RowBar()->setValue(static_cast<int>(row));
}

// The whole text is reported as one run without attributes, whatever the offset.
QString EditAreaAccessible::attributes(int, int* startOffset, int* endOffset) const {
  *startOffset = 0;
  *endOffset = characterCount();
  return {};
}

void EditAreaAccessible::Edit(int startOffset, int endOffset, const QString& text) {
  EditModel& model = Area().Model();
  // An end before the start is raised to it, so a reversed range becomes an insertion point and
  // removes nothing.
  model.SetSelection(ByteOf(startOffset), ByteOf(std::max(startOffset, endOffset)));
  if (text.isEmpty()) {
    // Deleting an empty range must change nothing, so DeleteForward is called only with a
    // selection to remove.
    if (model.SelectionLength() > 0) model.DeleteForward();
  } else {
    model.Type(ToDocumentBytes(text, model.TextEncoding()));
  }
  Area().ScrollCaretIntoView();
}

void EditAreaAccessible::deleteText(int startOffset, int endOffset) { Edit(startOffset, endOffset, {}); }

void EditAreaAccessible::insertText(int offset, const QString& text) { Edit(offset, offset, text); }

void EditAreaAccessible::replaceText(int startOffset, int endOffset, const QString& text) {
  Edit(startOffset, endOffset, text);
}

// --- the events ---------------------------------------------------------------

EditAreaAnnouncer::EditAreaAnnouncer(EditArea& area) : area_(area) {
  // The initialiser of a local static runs once, so further edit areas do not install the factory
  // again.
  static const bool installed = [] {
    QAccessible::installFactory(Create);
    return true;
  }();
  (void)installed;
}

void EditAreaAnnouncer::TextChanging(ByteOffset from, ByteOffset removed) {
  // The edits of a batch come one by one before their change is told once:
  // each widens the region read before it.
  const bool widening = std::exchange(changing_, QAccessible::isActive()) && changing_;
  // While the layer is inactive changing_ stays false, and the matching TextChanged returns at
  // once.
  if (!changing_) return;
  const EditModel& model = area_.Model();
  const ModelBytes bytes{model};
  const ByteOffset length = model.Length();
  // A character that begins at most a character's length before the change
  // may take its first new bytes; the characters after it read the same
  // again from the first byte after the change that resynchronises.
  const Encoding encoding = bytes.encoding();
  // If a character can take 4 bytes, a change at byte 10 is read from byte 7 and one at byte 2
  // from byte 0.
  const ByteOffset before = std::max<ByteOffset>(0, from - (encoding::kMaxCharLength - 1));
  CharIndex start = model.CountShownCharacters(encoding::MoveOutsideCharacter(encoding, bytes, before, false));
  ByteOffset tail = encoding::ResyncAfter(encoding, bytes, from + removed);
  // Outside the region so far the bytes are still those from before the batch.
  const ByteOffset regionFrom = changeFrom_, regionTail = length - tailBytes_;
  // Within a batch the start moves only to the left, so the region covers every edit so far.
  if (!widening || start < changeStart_) {
    changeStart_ = start;
    changeFrom_ = model.OffsetOfShownCharacter(start);
  }
  // The end moves only to the right. It is kept as a distance from the text's end because edits
  // inside the region change the length but not the bytes after it: with length 100 and 20 tail
  // bytes it is 80, and an edit that resynchronises at 90 leaves 10.
  if (widening) tail = std::max(tail, regionTail);
  tailBytes_ = length - tail;
  // Once too large, a batch stays so, because the old text already dropped could not be read
  // again.
  tooLarge_ = (widening && tooLarge_) || model.CountShownCharacters(tail) - changeStart_ > kAnnouncedChars;
  if (tooLarge_) {
    before_.clear();
  } else if (!widening) {
    before_ = Decoded(model, changeFrom_, tail);
  } else {
    // Only the newly covered edges are read, since the bytes between them may already be edited.
    // If 40 to 60 grows to 30 to 60, bytes 30 to 40 go in front and the piece behind is empty.
    before_.prepend(Decoded(model, changeFrom_, regionFrom));
    before_ += Decoded(model, regionTail, tail);
  }
}

void EditAreaAnnouncer::TextChanged() {
  // The flag is cleared even when nothing is sent, so the next TextChanging starts a new region.
  if (!std::exchange(changing_, false) || !QAccessible::isActive()) return;
  const EditModel& model = area_.Model();
  const ByteOffset tail = model.Length() - tailBytes_;
  if (tooLarge_ || model.CountShownCharacters(tail) - changeStart_ > kAnnouncedChars) return;
  const QString after = Decoded(model, changeFrom_, tail);
  // Only what differs: the region read before and after shares its ends.
  qsizetype prefix = 0;
  while (prefix < before_.size() && prefix < after.size() && before_[prefix] == after[prefix]) ++prefix;
  // The suffix may not reach into the prefix: from "aa" to "aaa" the prefix takes 2, the suffix 0,
  // and one "a" is inserted after them.
  qsizetype suffix = 0;
  while (suffix < before_.size() - prefix && suffix < after.size() - prefix &&
         before_[before_.size() - 1 - suffix] == after[after.size() - 1 - suffix]) {
    ++suffix;
  }
  const QString removed = before_.mid(prefix, before_.size() - prefix - suffix);
  const QString inserted = after.mid(prefix, after.size() - prefix - suffix);
  before_.clear();
  const int position = ClampedInt(changeStart_ + prefix);
  // From "cat" to "cut" one event carries "a" and "u". If the region reads the same as before,
  // both strings are empty and nothing is sent.
  if (!removed.isEmpty() && !inserted.isEmpty()) {
    QAccessibleTextUpdateEvent event(&area_, position, removed, inserted);
    QAccessible::updateAccessibility(&event);
  } else if (!removed.isEmpty()) {
    QAccessibleTextRemoveEvent event(&area_, position, removed);
    QAccessible::updateAccessibility(&event);
  } else if (!inserted.isEmpty()) {
    QAccessibleTextInsertEvent event(&area_, position, inserted);
    QAccessible::updateAccessibility(&event);
  }
}

void EditAreaAnnouncer::SelectionShown() {
  if (!QAccessible::isActive()) return;
  const EditModel& model = area_.Model();
  const CharIndex start = model.CountShownCharacters(model.SelectionStart());
  const CharIndex end =
      model.SelectionLength() > 0 ? model.CountShownCharacters(model.SelectionStart() + model.SelectionLength()) : start;
  const CharIndex caret = model.Caret() == model.SelectionStart() ? start : end;
  // A caret moving with nothing selected sends no selection event, but the loss of a selection
  // does: going from 3 to 7 to an empty one at 7 is reported.
  const bool hadSelection = selectionEnd_ > selectionStart_;
  if ((start != end || hadSelection) && (start != selectionStart_ || end != selectionEnd_)) {
    QAccessibleTextSelectionEvent event(&area_, ClampedInt(start), ClampedInt(end));
    event.setCursorPosition(ClampedInt(caret));
    QAccessible::updateAccessibility(&event);
  }
  // Kept even when no event went out, so the next call compares with the present state.
  selectionStart_ = start;
  selectionEnd_ = end;
  // Counts are never negative, so the initial -1 makes the first call report the caret.
  if (caret != std::exchange(caret_, caret)) {
    QAccessibleTextCursorEvent event(&area_, ClampedInt(caret));
    QAccessible::updateAccessibility(&event);
  }
}

}  // namespace tekpal
