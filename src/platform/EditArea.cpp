/*
 * Shows and edits the text of an EditModel in wrapped rows, or in columns when vertical. Positions
 * are worked out in row space, x along a row and y across the rows, and Turn() maps them to the
 * viewport. Key, mouse and input method events change the model, which answers through the
 * observer set in the constructor; that updates the scroll range, asks for repaints and emits the
 * signals. An unfinished composition lives in preedit_, outside the model, and pushes the rows
 * below the caret down while it lasts. Selection repaints wait for ShowSelection, so that several
 * changes in a row cost one.
 */
#include "EditArea.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextCharFormat>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>

#include "CharBoundaries.h"
#include "EditAreaPainter.h"
#include "TextCodec.h"
#include "Utf16Positions.h"
#include "ViewSettings.h"
#include "WordStops.h"

namespace tekpal {
namespace {

constexpr int kAutoScrollMilliseconds = 50;
constexpr int kCaretWidth = 1;
constexpr int kWheelNotch = 120;  // QWheelEvent::angleDelta() of one notch

// The families are tried in order; the style hint guides the choice when neither is installed.
QFont EditFont(int zoom) {
  QFont font;
  font.setFamilies({QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")});
  font.setStyleHint(QFont::SansSerif);
  // Hinted down the glyph only: advances stay the font's own, which the
  // measurer reads from its metrics (FontWidthMeasurer.h).
  font.setHintingPreference(QFont::PreferVerticalHinting);
  font.setPixelSize(Zoomed(EditArea::kDesignedPixelSize, zoom));
  return font;
}

}  // namespace

// Adding a key is adding its row here.
const EditArea::KeyBinding EditArea::kKeyBindings[] = {
    // Moves.
    {Qt::Key_Left, Qt::NoModifier, Shift::kEither, [](EditArea& a, bool extend) { a.Step(false, extend); }},
    {Qt::Key_Right, Qt::NoModifier, Shift::kEither, [](EditArea& a, bool extend) { a.Step(true, extend); }},
    {Qt::Key_Left, Qt::ControlModifier, Shift::kEither,
     [](EditArea& a, bool extend) { a.MoveCaretTo({PreviousWordStop(a.Bytes(), a.model_->Caret()), false}, extend); }},
    {Qt::Key_Right, Qt::ControlModifier, Shift::kEither,
     [](EditArea& a, bool extend) { a.MoveCaretTo({NextWordStop(a.Bytes(), a.model_->Caret()), false}, extend); }},
    {Qt::Key_Up, Qt::NoModifier, Shift::kEither, [](EditArea& a, bool extend) { a.MoveVertically(-1, extend); }},
    {Qt::Key_Down, Qt::NoModifier, Shift::kEither, [](EditArea& a, bool extend) { a.MoveVertically(1, extend); }},
    {Qt::Key_PageUp, Qt::NoModifier, Shift::kEither, [](EditArea& a, bool extend) { a.MovePage(-1, extend); }},
    {Qt::Key_PageDown, Qt::NoModifier, Shift::kEither, [](EditArea& a, bool extend) { a.MovePage(1, extend); }},
    {Qt::Key_Home, Qt::NoModifier, Shift::kEither,
     [](EditArea& a, bool extend) { a.MoveCaretTo({a.model_->RowStart(a.CaretRow()), false}, extend); }},
    {Qt::Key_End, Qt::NoModifier, Shift::kEither,
     [](EditArea& a, bool extend) { a.MoveCaretTo({a.model_->RowEnd(a.CaretRow()), true}, extend); }},
    {Qt::Key_Home, Qt::ControlModifier, Shift::kEither,
     [](EditArea& a, bool extend) { a.MoveCaretTo({0, false}, extend); }},
    {Qt::Key_End, Qt::ControlModifier, Shift::kEither,
     [](EditArea& a, bool extend) {
       // The callback may refuse, and then the caret stays where it is. Length() is read only
       // after it returns, so the caret goes to the end as it stands by then.
       if (a.wholeTextWait_ && !a.wholeTextWait_()) return;
       a.MoveCaretTo({a.model_->Length(), false}, extend);
     }},
    // Edits. Type makes a line break the document's.
    {Qt::Key_Backspace, Qt::NoModifier, Shift::kEither, [](EditArea& a, bool) { a.model_->DeleteBackward(); }},
    {Qt::Key_Delete, Qt::NoModifier, Shift::kExact, [](EditArea& a, bool) { a.model_->DeleteForward(); }},
    {Qt::Key_Return, Qt::NoModifier, Shift::kEither, [](EditArea& a, bool) { a.model_->Type("\r\n"); }},
    {Qt::Key_Enter, Qt::NoModifier, Shift::kEither, [](EditArea& a, bool) { a.model_->Type("\r\n"); }},
    {Qt::Key_Z, Qt::ControlModifier, Shift::kExact, [](EditArea& a, bool) { a.model_->Undo(); }},
    {Qt::Key_Y, Qt::ControlModifier, Shift::kExact, [](EditArea& a, bool) { a.model_->Redo(); }},
    {Qt::Key_Tab, Qt::ControlModifier, Shift::kExact, [](EditArea& a, bool) { a.model_->Type("\t"); }},
    // Focus navigation finds only this control; whatever reaches it inserts nothing.
    {Qt::Key_Tab, Qt::NoModifier, Shift::kExact, nullptr},
    {Qt::Key_Backtab, Qt::ShiftModifier, Shift::kExact, nullptr},
};

// Down and Up step along the column; Left goes on to the next column, Right back.
const EditArea::KeyTurn EditArea::kTurnedKeys[] = {
    {Qt::Key_Down, Qt::Key_Right},
    {Qt::Key_Up, Qt::Key_Left},
    {Qt::Key_Left, Qt::Key_Down},
    {Qt::Key_Right, Qt::Key_Up},
};

// measurer_ is built from zoom_, which must therefore be initialised before it. The Rewrap at the
// end gives the model its measurer and first wrap width.
EditArea::EditArea(const LeadByteSet& leadBytes, QWidget* parent)
    : QAbstractScrollArea(parent), model_(std::make_unique<EditModel>(leadBytes)), measurer_(EditFont(zoom_)) {
  setFont(measurer_.Font());
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  // With this policy a right click arrives as a plain mouse press, which mousePressEvent passes on
  // through mousePressed.
  setContextMenuPolicy(Qt::PreventContextMenu);
  viewport()->setContextMenuPolicy(Qt::PreventContextMenu);
  viewport()->setCursor(Qt::IBeamCursor);

  connect(&blinkTimer_, &QTimer::timeout, this, [this] {
    caretOn_ = !caretOn_;
    viewport()->update(ToScreen(CaretRect()));
  });
  autoScrollTimer_.setInterval(kAutoScrollMilliseconds);
  connect(&autoScrollTimer_, &QTimer::timeout, this, &EditArea::AutoScroll);
  // Rows an edit left to re-wrap (EditModel::SettleRows), a slice a turn of the event loop.
  settleTimer_.setSingleShot(true);
  settleTimer_.setInterval(0);
  connect(&settleTimer_, &QTimer::timeout, this, [this] { model_->SettleRows(); });

  // The callbacks hold `this`, so the destructor has to take the observer off again.
  model_->SetObserver({
      .selectionChanged = [this] { OnSelectionChanged(); },
      .textChanged =
          [this](ByteOffset from, ByteOffset removed, ByteOffset inserted) {
            emit textChanged(from, removed, inserted);
            announcer_.TextChanged();
            OnTextChanged(from);
            FollowRows();
          },
      .scrollCaretRequested = [this] { ScrollCaretIntoView(); },
      .layoutChanged =
          [this] {
            UpdateScrollRange();
            viewport()->update();
            FollowRows();
          },
      .textChanging =
          [this](ByteOffset from, ByteOffset removed) {
            emit textChanging();
            announcer_.TextChanging(from, removed);
          },
  });
  Rewrap();
}

EditArea::~EditArea() {
  emit textChanging();  // the text goes: whatever reads it elsewhere stops first
  // With an empty observer, nothing the model does from here on calls back into a widget being
  // destroyed.
  model_->SetObserver({});
}

// --- geometry -------------------------------------------------------------

// Vertical text: row space turned a quarter clockwise, the top row's top a
// margin in from the right edge, as a row's start is from the left.
QTransform EditArea::Turn() const {
  if (!vertical_) return {};
  // Maps (x, y) to (width - kMargin - y, x). When width - kMargin is 400, the row-space point (30,
  // 50) lands at (350, 30): further down the rows is further left, further along a row is further
  // down.
  return {0, 1, -1, 0, static_cast<qreal>(viewport()->width() - kMargin), 0};
}

// The matrix is the identity or a quarter turn with a shift, so the inverse exists at any size of
// the view.
QPoint EditArea::FromScreen(QPoint position) const { return Turn().inverted().map(position); }

QRect EditArea::ToScreen(const QRect& rect) const { return Turn().mapRect(rect); }

// The value of this bar is a row number, not a pixel position. It changes to the other bar with
// vertical_, so a value needed across a switch must be read before it.
QScrollBar* EditArea::RowBar() const { return vertical_ ? horizontalScrollBar() : verticalScrollBar(); }

int EditArea::AlongLength() const { return vertical_ ? viewport()->height() : viewport()->width(); }

// The margin comes off only in vertical text, where Turn() leaves it beside the first column;
// horizontal rows begin at the very top of the view.
int EditArea::AcrossLength() const { return vertical_ ? viewport()->width() - kMargin : viewport()->height(); }

RowIndex EditArea::TopRow() const { return RowBar()->value(); }

RowIndex EditArea::RowCount() const { return model_->RowCount(); }

// Whole rows only: 95 pixels at a line height of 20 give 4. At least 1, so that paging still moves
// in a view lower than one row.
int EditArea::VisibleRows() const { return std::max(1, AcrossLength() / measurer_.LineHeight()); }

RowIndex EditArea::CaretRow() const {
  const ByteOffset caret = model_->Caret();
  RowIndex line = model_->RowFromOffset(caret);
  // At a wrap point one offset is both the end of a row and the start of the next. With rows 0..40
  // and 40..75 and the caret at 40, the flag puts it on the first of them. Both bounds are
  // compared, so a flag left set at any other offset has no effect.
  if (caretAtLineEnd_ && line > 0 && model_->RowStart(line) == caret && model_->RowEnd(line - 1) == caret) {
    --line;
  }
  return line;
}

EditArea::Hit EditArea::HitTest(QPoint position) const { return HitTestRows(FromScreen(position)); }

EditArea::Hit EditArea::HitTestRows(QPoint position) const {
  const int lineHeight = measurer_.LineHeight();
  // Rounded down, not towards zero: at a line height of 20, y = -5 is row -1 relative to the top,
  // where integer division would give 0. The clamp below then holds the result to rows that exist.
  const auto row = static_cast<RowIndex>(std::floor(static_cast<double>(position.y()) / lineHeight));
  const RowIndex line = std::clamp<RowIndex>(TopRow() + row, 0, RowCount() - 1);
  const ByteOffset offset = model_->OffsetFromX(line, position.x() - kMargin);
  return {offset, offset == model_->RowEnd(line)};
}

QRect EditArea::CaretRect() const {
  const RowIndex line = CaretRow();
  const int lineHeight = measurer_.LineHeight();
  // During a composition the caret is the composition's own. Its lines were placed by
  // LayOutPreedit relative to the caret's row, so the top of that row is added.
  if (preedit_) {
    const QTextLine row = preedit_->layout.lineForTextPosition(preedit_->cursor);
    return {kMargin + static_cast<int>(row.cursorToX(preedit_->cursor)), RowTop(line) + static_cast<int>(row.y()),
            kCaretWidth, lineHeight};
  }
  return {kMargin + model_->XFromOffset(line, model_->Caret()), RowTop(line), kCaretWidth, lineHeight};
}

// Reads preedit_ unchecked: call it only while there is a composition.
QRect EditArea::PreeditRect() const {
  QRect rect;
  const int top = RowTop(CaretRow());
  for (int i = 0; i < preedit_->layout.lineCount(); ++i) {
    const QTextLine line = preedit_->layout.lineAt(i);
    rect |= QRect(kMargin + static_cast<int>(line.x()), top + static_cast<int>(line.y()),
                  static_cast<int>(std::ceil(line.naturalTextWidth())), measurer_.LineHeight());
  }
  return rect;
}

int EditArea::RowTop(RowIndex line) const {
  // Rows after the caret's make way for the composition. With top row 10, line height 20, the
  // caret on row 12 and one extra row, row 12 is at 40 and row 13 at 80 instead of 60. A row above
  // the view gets a negative top.
  const int extra = preedit_ && line > CaretRow() ? preedit_->extraRows : 0;
  return static_cast<int>(line - TopRow() + extra) * measurer_.LineHeight();
}

void EditArea::ScrollCaretIntoView() {
  RowIndex line = CaretRow();
  if (preedit_) {  // the row of the composition's caret
    line += static_cast<RowIndex>(preedit_->layout.lineForTextPosition(preedit_->cursor).y()) / measurer_.LineHeight();
  }
  // Scrolls by the least that brings the row into view, making it the first or the last whole row.
  // With 20 rows in view from row 0, row 25 sets the bar to 6, which shows rows 6 to 25.
  const RowIndex top = TopRow();
  const int rows = VisibleRows();
  if (line < top) {
    RowBar()->setValue(static_cast<int>(line));
  } else if (line >= top + rows) {
    RowBar()->setValue(static_cast<int>(line - rows + 1));
  }
}

void EditArea::SetZoom(int percent) {
  if (percent == zoom_) return;
  zoom_ = percent;
  // Assigned in place, so the address that Rewrap hands to the model stays the same; the rows must
  // then be wrapped again, as their widths came from the old font.
  measurer_ = FontWidthMeasurer(EditFont(zoom_), vertical_);
  setFont(measurer_.Font());
  // Before Rewrap, which lays the composition out again and has to measure it in the new font.
  if (preedit_) preedit_->layout.setFont(measurer_.Font());
  wrapWidth_ = -1;  // the same width holds other rows now
  Rewrap();
  ScrollCaretIntoView();
  UpdateInputMethod(Qt::ImCursorRectangle | Qt::ImFont);
}

void EditArea::SetVertical(bool vertical) {
  if (vertical == vertical_) return;
  EndComposition();
  // Taken while vertical_ still has its old value, since TopRow() reads the bar that belongs to
  // the current direction.
  const ByteOffset topOffset = model_->RowStart(TopRow());
  vertical_ = vertical;
  setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  setHorizontalScrollBarPolicy(vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  // Inverted, row 0 is at the right end of the bar, where the first column stands.
  horizontalScrollBar()->setInvertedAppearance(vertical);
  measurer_ = FontWidthMeasurer(EditFont(zoom_), vertical_);
  wrapWidth_ = -1;
  Rewrap();
  // Rewrap has kept the row it found in the bar now in use, which knows nothing of the old
  // position; the offset saved above brings the text's place back.
  RowBar()->setValue(static_cast<int>(model_->RowFromOffset(topOffset)));
  ScrollCaretIntoView();
  viewport()->update();
  UpdateInputMethod(Qt::ImQueryInput);
}

void EditArea::SetMarksShown(bool shown) {
  marksShown_ = shown;
  viewport()->update();
}

// --- model notifications and repainting -------------------------------------

void EditArea::Rewrap() {
  const Pixels width = std::max(1, AlongLength() - 2 * kMargin);
  // A resize across the rows leaves the width as it was and costs no wrapping. Callers whose font
  // or direction changed set wrapWidth_ to -1 to get past this test.
  if (width == wrapWidth_) return;
  // Row numbers mean something else after wrapping, so the place in the text is held as a byte
  // offset and turned back into a row below.
  const ByteOffset topOffset = model_->RowStart(TopRow());
  model_->SetWrap(&measurer_, width);
  // Set before LayOutPreedit, which breaks the composition at this width; that in turn comes
  // before UpdateScrollRange, which counts its extra rows.
  wrapWidth_ = width;
  if (preedit_) LayOutPreedit();
  UpdateScrollRange();
  // After the range is updated, because the bar clamps a value to the range it has at that moment.
  RowBar()->setValue(static_cast<int>(model_->RowFromOffset(topOffset)));
  viewport()->update();
}

void EditArea::LoadText(std::string text, Encoding encoding, LineBreak lineBreak) {
  QScrollBar* bar = RowBar();
  if (text.capacity() >= kBarExpectedBytes && !bar->isVisible()) {  // a load's first piece has room for the rest
    const int thickness = vertical_ ? bar->sizeHint().height() : bar->sizeHint().width();
    // A text this large is expected to bring up the scroll bar, which narrows the rows. Wrapping
    // for that width at once means that the resize the bar causes finds wrapWidth_ already right,
    // and Rewrap returns without wrapping a second time.
    const Pixels width = std::max(1, AlongLength() - thickness - 2 * kMargin);
    model_->SetText(std::move(text), encoding, lineBreak, &measurer_, width);
    wrapWidth_ = width;
  } else {
    model_->SetText(std::move(text), encoding, lineBreak);
  }
  if (RowCount() <= VisibleRows()) Rewrap();  // no bar after all: the full width
}

void EditArea::UpdateScrollRange() {
  const int rows = VisibleRows();
  QScrollBar* bar = RowBar();
  const int extra = preedit_ ? preedit_->extraRows : 0;
  // The highest value puts the last row at the bottom of the view: 100 rows and 2 extra ones with
  // 30 in view give 72. A text that fits gives 0.
  bar->setRange(0, static_cast<int>(std::max<RowIndex>(0, RowCount() + extra - rows)));
  bar->setPageStep(rows);
  bar->setSingleStep(1);
}

// The rows holding offsets from..to, and the row above (where a caret at a
// wrap point may stand), as far as they are visible.
void EditArea::RepaintRows(ByteOffset from, ByteOffset to) {
  const RowIndex top = TopRow();
  const RowIndex first = std::max(top, model_->RowFromOffset(from) - 1);
  // One row more than the whole ones in view, since a row cut off by the edge shows too.
  const RowIndex last = std::min<RowIndex>(top + VisibleRows(), model_->RowFromOffset(to));
  if (first > last) return;
  const int lineHeight = measurer_.LineHeight();
  viewport()->update(ToScreen(QRect(0, static_cast<int>(first - top) * lineHeight, AlongLength(),
                                    static_cast<int>(last - first + 1) * lineHeight)));
}

void EditArea::RepaintFrom(ByteOffset from) {
  // Starts a row early, because an edit can change where the row above wraps. A place above the
  // view gives row 0, so everything in view is repainted.
  const RowIndex row = std::max<RowIndex>(0, model_->RowFromOffset(from) - 1 - TopRow());
  // Limited to just below the view before multiplying, so that a place millions of rows down
  // cannot overflow the int.
  const int y = static_cast<int>(std::min<RowIndex>(row, VisibleRows() + 1)) * measurer_.LineHeight();
  viewport()->update(ToScreen(QRect(0, y, AlongLength(), AcrossLength() - y)));
}

void EditArea::OnSelectionChanged() {
  // A change that did not come through MoveCaret, such as typing or undo, says nothing about the
  // side of a wrap point or the column to keep, so both are forgotten.
  if (!moving_) {
    caretAtLineEnd_ = false;
    desiredX_ = -1;
  }
  // However many changes come before the event loop runs again, a single ShowSelection is queued.
  if (!std::exchange(selectionShowPending_, true)) {
    QMetaObject::invokeMethod(this, &EditArea::ShowSelection, Qt::QueuedConnection);
  }
  // Inside ShowAtOnce the signals are only counted; it emits them after painting.
  if (heldSelectionChanges_ == kNotHeld) {
    emit selectionChanged();
  } else {
    ++heldSelectionChanges_;
  }
}

void EditArea::ShowSelection() {
  if (!std::exchange(selectionShowPending_, false)) return;  // shown already
  // First the rows of the range last shown, to wipe its highlight, then those of the new one.
  // ShowAtOnce calls this directly, and the queued call that follows finds the flag down and
  // returns.
  RepaintRows(shownLow_, shownHigh_);
  shownLow_ = model_->SelectionStart();
  shownHigh_ = shownLow_ + model_->SelectionLength();
  RepaintRows(shownLow_, shownHigh_);
  RestartBlink();
  UpdateInputMethod(Qt::ImQueryInput);
  announcer_.SelectionShown();
}

void EditArea::OnTextChanged(ByteOffset from) {
  if (!moving_) caretAtLineEnd_ = false;
  UpdateScrollRange();
  RepaintFrom(from);
}

void EditArea::FollowRows() {
  // The timer fires once per start, so the model's notifications start it again for as long as
  // rows remain unsettled.
  if (!model_->RowsSettled() && !settleTimer_.isActive()) settleTimer_.start();
}

void EditArea::RestartBlink() {
  // The caret is shown at once and a full phase begins, so it stays visible while it moves. The
  // flash time covers a whole cycle: 1000 ms means 500 on and 500 off. A time of 0 or less leaves
  // it steady.
  caretOn_ = true;
  const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
  if (hasFocus() && flashTime > 0) {
    blinkTimer_.start(flashTime / 2);
  } else {
    blinkTimer_.stop();
  }
}

void EditArea::UpdateInputMethod(Qt::InputMethodQueries queries) const {
  if (hasFocus()) QGuiApplication::inputMethod()->update(queries);
}

// --- selection --------------------------------------------------------------

void EditArea::MoveCaret(ByteOffset anchor, ByteOffset caret, bool atLineEnd, Pixels desiredX) {
  // Compared before the flag is overwritten. The offsets can stay the same when only the side of
  // the wrap point changes, and the repaint below covers that case.
  const bool rowMayChange = atLineEnd != caretAtLineEnd_;
  caretAtLineEnd_ = atLineEnd;
  desiredX_ = desiredX;
  // Tells OnSelectionChanged to leave the flag and the column just set alone while the model
  // reports the change.
  moving_ = true;
  model_->SetSelection(anchor, caret);
  moving_ = false;
  if (rowMayChange) {  // the same offset may now be drawn on the other row
    RepaintRows(model_->Caret(), model_->Caret());
    UpdateInputMethod(Qt::ImQueryInput);
  }
}

void EditArea::MoveCaretTo(Hit hit, bool extend, Pixels desiredX) {
  MoveCaret(extend ? model_->Anchor() : hit.offset, hit.offset, hit.atLineEnd, desiredX);
}

// The run holding the character at `pos`; at a line's end, the run before it.
void EditArea::SelectWordAt(ByteOffset pos) {
  const ModelBytes bytes{*model_};
  // At the end of the text or of a line there is no word at pos, so the character before decides.
  // In "abc" followed by a line break, a click at 3 looks at 2 and selects 0..3. On an empty line
  // the character before is a break as well, and pos stays.
  if (pos > 0 && (pos == bytes.size() || RunKind(bytes, pos) == kLineBreakRun)) {
    const ByteOffset previous = encoding::PreviousCaretStop(bytes.encoding(), bytes, pos);
    if (RunKind(bytes, previous) != kLineBreakRun) pos = previous;
  }
  const int kind = pos < bytes.size() ? RunKind(bytes, pos) : kLineBreakRun;
  // Nothing but a break on either side: the caret is placed and nothing is selected.
  if (kind == kLineBreakRun) return MoveCaret(pos, pos);
  MoveCaret(RunStart(bytes, pos, kind), RunEnd(bytes, pos, kind));
}

// --- keyboard ---------------------------------------------------------------

const EditArea::KeyBinding* EditArea::FindBinding(const QKeyEvent& event) const {
  // Keys of the numeric keypad carry this extra modifier, with which they would match no row of
  // the table.
  const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
  int key = event.key();
  if (vertical_) {
    const auto turn = std::ranges::find(kTurnedKeys, key, &KeyTurn::key);
    // Turned once only: Down becomes Right and is not looked up again, though Right has a row of
    // its own.
    if (turn != std::end(kTurnedKeys)) key = turn->turned;
  }
  for (const KeyBinding& binding : kKeyBindings) {
    if (binding.key != key) continue;
    // Ctrl+Shift+Left finds the Ctrl+Left row, and keyPressEvent reads Shift from the event to
    // extend the selection. Ctrl+Shift+Z does not find the Ctrl+Z row, which wants the modifiers
    // exactly.
    const Qt::KeyboardModifiers compared = binding.shift == Shift::kEither ? modifiers & ~Qt::ShiftModifier : modifiers;
    if (compared == binding.modifiers) return &binding;
  }
  return nullptr;
}

bool EditArea::IsTypedText(const QKeyEvent& event) {
  // With one of these held the key is a command, even where the event carries text. Control
  // characters are refused below, so Escape (0x1B) types nothing.
  if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  const QString text = event.text();
  return !text.isEmpty() &&
         std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() != 0x7F; });
}

bool EditArea::event(QEvent* event) {
  // Keys this control handles win over the window's shortcuts; all others
  // (Ctrl+C, Ctrl+U, ...) stay shortcuts.
  if (event->type() == QEvent::ShortcutOverride) {
    const auto& key = static_cast<const QKeyEvent&>(*event);
    if (FindBinding(key) != nullptr || IsTypedText(key)) {
      // An accepted override makes Qt deliver the key as an ordinary key press instead of
      // triggering the shortcut.
      event->accept();
      return true;
    }
  }
  return QAbstractScrollArea::event(event);
}

void EditArea::keyPressEvent(QKeyEvent* event) {
  const KeyBinding* binding = FindBinding(*event);
  // Ended before the key acts, so that text the method commits goes in ahead of the key's own
  // edit.
  if (binding != nullptr || IsTypedText(*event)) EndComposition();  // a key the input method let through
  if (binding != nullptr) {
    ShowAtOnce([&] { Run(*binding, (event->modifiers() & Qt::ShiftModifier) != 0); });
  } else if (IsTypedText(*event)) {
    ShowAtOnce([&] { TypeBytes(ToDocumentBytes(event->text(), model_->TextEncoding())); });
  } else {
    event->ignore();  // the window's
    return;
  }
  event->accept();
}

// Runs `edit` and paints the result before returning. Meanwhile OnSelectionChanged counts its
// signals, and Announce emits that many on the way out, after the paint or when `edit` throws. The
// counter is put back to kNotHeld first, so changes made by a receiver are emitted directly. Calls
// must not nest: the inner one would restart the count and end the holding. keyPressEvent
// therefore ends a composition, whose commit comes through here too, before its own call.
template <class Edit>
void EditArea::ShowAtOnce(const Edit& edit) {
  struct Announce {
    EditArea& area;
    ~Announce() {
      for (int changes = std::exchange(area.heldSelectionChanges_, kNotHeld); changes > 0; --changes) {
        emit area.selectionChanged();
      }
    }
  } announce{*this};
  heldSelectionChanges_ = 0;
  edit();
  ShowSelection();
  QCoreApplication::sendPostedEvents(window(), QEvent::UpdateRequest);  // paints and flushes
}

void EditArea::TypeBytes(const std::string& bytes) {
  model_->Type(bytes);
  ScrollCaretIntoView();
}

void EditArea::MoveVertically(RowIndex rows, bool extend) {
  const RowIndex line = CaretRow();
  // The column is kept over a run of vertical moves: going from x = 300 through a row 120 wide,
  // the caret returns to 300 on the next long row. It is passed on to MoveCaretTo, which stores it
  // for the next move.
  const Pixels x = desiredX_ >= 0 ? desiredX_ : model_->XFromOffset(line, model_->Caret());
  const RowIndex target = std::clamp<RowIndex>(line + rows, 0, RowCount() - 1);
  const ByteOffset offset = model_->OffsetFromX(target, x);
  MoveCaretTo({offset, offset == model_->RowEnd(target)}, extend, x);
}

void EditArea::Run(const KeyBinding& binding, bool extend) {
  // A row without a function still counts as found, so the key is accepted and does nothing.
  if (binding.run == nullptr) return;
  binding.run(*this, extend);
  ScrollCaretIntoView();
}

// Left or Right: to the next caret stop, or a selection's end when Shift does not extend it.
void EditArea::Step(bool forward, bool extend) {
  const ModelBytes bytes = Bytes();
  const ByteOffset caret = model_->Caret();
  const ByteOffset low = model_->SelectionStart(), high = low + model_->SelectionLength();
  ByteOffset to;
  if (!extend && high > low) {
    // With 4..9 selected, Right goes to 9 and Left to 4, wherever the caret stands.
    to = forward ? high : low;
  } else {
    to = forward ? encoding::NextCaretStop(bytes.encoding(), bytes, caret)
                 : encoding::PreviousCaretStop(bytes.encoding(), bytes, caret);
  }
  MoveCaretTo({to, false}, extend);
}

void EditArea::MovePage(int direction, bool extend) {
  const int rows = direction * VisibleRows();
  // View and caret move by the same number of rows, so the caret keeps its height in the view.
  // Near the ends the bar stops at its range while the caret may still go on to the first or last
  // row.
  RowBar()->setValue(RowBar()->value() + rows);
  MoveVertically(rows, extend);
}

// --- mouse ------------------------------------------------------------------

void EditArea::mousePressEvent(QMouseEvent* event) {
  // Before the hit test: a commit changes the text under the pointer, and a composition moves the
  // rows below it.
  EndComposition();
  const QPoint position = event->position().toPoint();
  if (event->button() == Qt::LeftButton) {
    setFocus(Qt::MouseFocusReason);
    MoveCaretTo(HitTest(position), (event->modifiers() & Qt::ShiftModifier) != 0);
    ScrollCaretIntoView();
    dragging_ = true;
  }
  emit mousePressed(event->button(), event->modifiers(), position);
}

void EditArea::mouseDoubleClickEvent(QMouseEvent* event) {
  EndComposition();
  const QPoint position = event->position().toPoint();
  if (event->button() == Qt::LeftButton) {
    // Otherwise a small movement with the button still down would replace the word selection
    // through DragTo.
    dragging_ = false;
    SelectWordAt(HitTest(position).offset);
  }
  emit mousePressed(event->button(), event->modifiers(), position);
}

void EditArea::wheelEvent(QWheelEvent* event) {
  if (!(event->modifiers() & Qt::ControlModifier)) {
    // A zoom turn left unfinished must not count towards a later one.
    wheelZoom_ = 0;
    if (!vertical_) return QAbstractScrollArea::wheelEvent(event);
    // Turned away from the user, back towards the text's start at the right.
    event->accept();
    // Fine wheels send less than a notch at a time, so the turns add up here. A sideways turn
    // counts, with its sign reversed, when there is no vertical one.
    wheelRows_ += event->angleDelta().y() != 0 ? event->angleDelta().y() : -event->angleDelta().x();
    const int notches = wheelRows_ / kWheelNotch;
    // The division rounds towards zero and the rest waits with its sign: 200 gives one notch and
    // leaves 80, -200 gives -1 and leaves -80.
    wheelRows_ -= notches * kWheelNotch;
    RowBar()->setValue(RowBar()->value() - notches * QGuiApplication::styleHints()->wheelScrollLines());
    return;
  }
  event->accept();
  wheelZoom_ += event->angleDelta().y();
  // One signal per whole notch: 250 emits two and leaves 10 for the next event.
  for (; wheelZoom_ >= kWheelNotch; wheelZoom_ -= kWheelNotch) emit zoomWheeled(true);
  for (; wheelZoom_ <= -kWheelNotch; wheelZoom_ += kWheelNotch) emit zoomWheeled(false);
}

void EditArea::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_ || !(event->buttons() & Qt::LeftButton)) return;
  // Kept for AutoScroll, as a pointer resting outside the view sends no more move events.
  dragPosition_ = event->position().toPoint();
  DragTo(dragPosition_);
  // Measured in row space, so the same test serves the top and bottom edges of rows and the right
  // and left edges of columns.
  const int across = FromScreen(dragPosition_).y();
  const bool outside = across < 0 || across >= AcrossLength();
  if (!outside) {
    autoScrollTimer_.stop();
  } else if (!autoScrollTimer_.isActive()) {
    autoScrollTimer_.start();
  }
}

void EditArea::mouseReleaseEvent(QMouseEvent*) {
  dragging_ = false;
  autoScrollTimer_.stop();
}

// Extends the selection to `position`, held to the rows in view: scrolling
// past an edge is the auto-scroll timer's, one row per tick.
void EditArea::DragTo(QPoint position) {
  const QPoint rows = FromScreen(position);
  // With 5 rows of 20 pixels in view, y is held to 0..99, so the hit stays on a whole visible row.
  const int y = std::clamp(rows.y(), 0, VisibleRows() * measurer_.LineHeight() - 1);
  MoveCaretTo(HitTestRows({rows.x(), y}), true);
}

void EditArea::AutoScroll() {
  QScrollBar* bar = RowBar();
  // The bar moves first, so that the hit test in DragTo falls on the row that has just come into
  // view. At the end of the range the bar stays put and the selection grows no further across the
  // rows.
  bar->setValue(bar->value() + (FromScreen(dragPosition_).y() < 0 ? -1 : 1));
  DragTo(dragPosition_);
}

// --- focus ------------------------------------------------------------------

void EditArea::focusInEvent(QFocusEvent* event) {
  selectionShown_ = true;
  RestartBlink();
  viewport()->update();
  QAbstractScrollArea::focusInEvent(event);
}

void EditArea::focusOutEvent(QFocusEvent* event) {
  // The selection and a composition stay while a popup (a menu) has the focus.
  // Otherwise Qt has asked the input method to commit before the focus moved,
  // and a method that commits on the focus change has done so by now; asking
  // it here would deliver to the widget that has the focus now.
  if (event->reason() != Qt::PopupFocusReason) {
    selectionShown_ = false;
    DropComposition();
  }
  blinkTimer_.stop();
  viewport()->update();
  QAbstractScrollArea::focusOutEvent(event);
}

// --- input methods ----------------------------------------------------------

void EditArea::inputMethodEvent(QInputMethodEvent* event) {
  ShowAtOnce([&] { ApplyInputMethod(*event); });  // a commit and the composition after it
  event->accept();
}

// Takes the event's parts in the order input methods rely on: replacement, commit, then the new
// composition. Each event brings the composition complete, so the old one is thrown away and
// rebuilt; an empty preedit string ends it.
void EditArea::ApplyInputMethod(const QInputMethodEvent& event) {
  RepaintFrom(model_->SelectionStart());  // the selection shows again, or no more, and rows below move
  if (event.replacementLength() > 0) ReplaceAroundCaret(event.replacementStart(), event.replacementLength());
  if (event.replacementLength() > 0 || !event.commitString().isEmpty()) {
    // Dropped before typing, because TypeBytes scrolls to the caret, and that must be the text's
    // caret and not the old composition's.
    preedit_.reset();
    TypeBytes(ToDocumentBytes(event.commitString(), model_->TextEncoding()));
  }
  if (event.preeditString().isEmpty()) {
    preedit_.reset();
  } else {
    preedit_ = std::make_unique<Preedit>();
    preedit_->text = event.preeditString();
    // The end of the composition, unless a Cursor attribute below says otherwise.
    preedit_->cursor = static_cast<int>(preedit_->text.size());
    QTextCharFormat underline;
    underline.setUnderlineStyle(QTextCharFormat::SingleUnderline);
    // The underline covers the whole composition, so it is marked even when the method sends no
    // format of its own.
    QList<QTextLayout::FormatRange> formats{{0, static_cast<int>(preedit_->text.size()), underline}};
    for (const QInputMethodEvent::Attribute& attribute : event.attributes()) {
      if (attribute.type == QInputMethodEvent::Cursor) {
        preedit_->cursor = attribute.start;
        preedit_->cursorVisible = attribute.length != 0;
      } else if (attribute.type == QInputMethodEvent::TextFormat) {
        const QTextCharFormat format = qvariant_cast<QTextFormat>(attribute.value).toCharFormat();
        if (format.isValid()) formats.append({attribute.start, attribute.length, format});
      }
    }
    QTextLayout& layout = preedit_->layout;
    layout.setText(preedit_->text);
    layout.setFont(measurer_.Font());
    layout.setFormats(formats);
    LayOutPreedit();
  }
  // The range has to include the composition's extra rows before scrolling, or the bar could not
  // reach a caret on one of them.
  UpdateScrollRange();
  ScrollCaretIntoView();
  RepaintFrom(model_->SelectionStart());
  RestartBlink();
  UpdateInputMethod(Qt::ImCursorRectangle);
}

// Selects `length` UTF-16 units from `start` units after the caret, on the caret's row.
void EditArea::ReplaceAroundCaret(qsizetype start, qsizetype length) {
  const RowIndex line = CaretRow();
  const ByteOffset lineStart = model_->RowStart(line);
  const std::string bytes = model_->TextRange(lineStart, model_->RowEnd(line));
  const Encoding encoding = model_->TextEncoding();
  // `start` may be negative. In Shift_JIS with the caret 6 bytes, three kana, into the row, a
  // start of -2 and a length of 2 give the units 1..3, which are the bytes 2..6 of the row.
  const std::ptrdiff_t from = Utf16FromOffset(bytes, encoding, model_->Caret() - lineStart) + start;
  MoveCaret(lineStart + OffsetFromUtf16(bytes, encoding, from),
            lineStart + OffsetFromUtf16(bytes, encoding, from + length));
}

// A composition is ended by its input method, never typed here: whatever the
// method commits arrives as an ordinary commit event, where it was typed.
// Some methods commit on commit(), others (fcitx5) only on reset(); what is
// still pending after both was dropped by the method and is dropped here too.
void EditArea::EndComposition() {
  if (!preedit_) return;
  QGuiApplication::inputMethod()->commit();
  // commit() may already have delivered the commit event, which clears preedit_; hence the second
  // look before resetting.
  if (preedit_) QGuiApplication::inputMethod()->reset();
  DropComposition();
}

void EditArea::DropComposition() {
  if (!preedit_) return;
  // Cleared first, so that the range and row positions worked out next no longer count its extra
  // rows.
  preedit_.reset();
  UpdateScrollRange();
  RepaintFrom(model_->Caret());
}

std::pair<Pixels, int> EditArea::Flow::Place(Pixels advance, bool tab) {
  // A tab's advance is taken from the x before any wrap, and stays the same if the tab moves to
  // the next row.
  if (tab) advance = NextTabStop(x, tabWidth) - x;
  // In a width of 100, an advance of 20 at x = 90 goes to the start of the next row and leaves x
  // at 20. Something wider than the whole row stays at x = 0, as moving it on would not help.
  if (x > 0 && x + advance > width) {
    x = 0;
    ++row;
  }
  const std::pair<Pixels, int> at{x, row};
  x += advance;
  return at;
}

// Continues where the composition's last line ends, so it needs endX and endRow, which
// LayOutPreedit sets.
EditArea::Flow EditArea::PreeditFlow() const {
  return {wrapWidth_, std::max<Pixels>(1, measurer_.TabWidth()), preedit_->endX, preedit_->endRow};
}

// Places the composition's lines from the caret on, then counts the rows the
// rest of the caret's row takes after it.
void EditArea::LayOutPreedit() {
  const RowIndex line = CaretRow();
  const ByteOffset caret = model_->Caret();
  const int lineHeight = measurer_.LineHeight();
  QTextLayout& layout = preedit_->layout;
  Pixels x = model_->XFromOffset(line, caret);
  int row = 0;
  layout.beginLayout();
  for (QTextLine text = layout.createLine(); text.isValid(); text = layout.createLine()) {
    // The first line gets what the caret leaves of its row: 20 pixels with the caret at 280 of
    // 300. The lines after it start at 0 and get all 300.
    text.setLineWidth(std::max(1, wrapWidth_ - x));
    if (x > 0 && text.naturalTextWidth() > wrapWidth_ - x) {  // not one character fits: the next row
      x = 0;
      ++row;
      text.setLineWidth(wrapWidth_);
    }
    text.setPosition(QPointF(x, row * lineHeight));
    preedit_->endX = x + static_cast<Pixels>(std::ceil(text.naturalTextWidth()));
    preedit_->endRow = row;
    x = 0;
    ++row;
  }
  layout.endLayout();

  Flow flow = PreeditFlow();
  // The rest of the caret's row is only displaced on screen; the model's rows stay as they are. If
  // the composition ends one row down and this text wraps once more, flow.row ends at 2, and
  // RowTop moves the later rows down by two.
  const std::string tail = model_->TextRange(caret, model_->RowEnd(line));
  for (auto walker = Walk(tail, 0); !walker.AtEnd();) {
    const RowStep step = walker.Step();
    flow.Place(measurer_.Advance(step.code), step.code == U'\t');
  }
  preedit_->extraRows = flow.row;
}

// ImEnabled is left to QWidget, which answers it from WA_InputMethodEnabled.
QVariant EditArea::inputMethodQuery(Qt::InputMethodQuery query) const {
  if (query == Qt::ImHints) return static_cast<int>(Qt::ImhMultiLine);
  if (query == Qt::ImFont) return measurer_.Font();
  if (query == Qt::ImCursorRectangle) {  // kept inside the view, where the candidate window belongs
    // In columns it spans the composition, so that the window, put below it, leaves it in sight.
    QRect caret = ToScreen(vertical_ && preedit_ ? CaretRect() | PreeditRect() : CaretRect());
    // The inner max keeps the upper bound from falling below 0 in a view smaller than the caret,
    // where std::clamp would be undefined.
    caret.moveTo(std::clamp(caret.x(), 0, std::max(0, viewport()->width() - caret.width())),
                 std::clamp(caret.y(), 0, std::max(0, viewport()->height() - caret.height())));
    // From viewport coordinates to those of this widget, which is the one the input method asks.
    return caret.translated(viewport()->geometry().topLeft());
  }

  // The rest in UTF-16 units of the caret's row.
  const RowIndex line = CaretRow();
  const ByteOffset lineStart = model_->RowStart(line);
  const std::string bytes = model_->TextRange(lineStart, model_->RowEnd(line));
  const auto within = [&](ByteOffset pos) {
    // The anchor may lie on another row. In a row 40..75, an anchor at 10 becomes 0 and one at 90
    // becomes 35, so the cuts below stay inside the text.
    return static_cast<std::size_t>(std::clamp<ByteOffset>(pos - lineStart, 0, static_cast<ByteOffset>(bytes.size())));
  };
  const std::string_view text(bytes);
  const Encoding encoding = model_->TextEncoding();
  const std::size_t caret = within(model_->Caret());
  const std::size_t anchor = within(model_->Anchor());
  switch (query) {
    case Qt::ImSurroundingText:
      return FromDocumentBytes(text, encoding);
    case Qt::ImCursorPosition:
      return static_cast<int>(Utf16FromOffset(text, encoding, static_cast<ByteOffset>(caret)));
    case Qt::ImAnchorPosition:
      return static_cast<int>(Utf16FromOffset(text, encoding, static_cast<ByteOffset>(anchor)));
    case Qt::ImCurrentSelection:
      // Only the part of the selection on the caret's row, whichever of the two ends comes first.
      return FromDocumentBytes(text.substr(std::min(caret, anchor), std::max(caret, anchor) - std::min(caret, anchor)),
                               encoding);
    case Qt::ImTextBeforeCursor:
      return FromDocumentBytes(text.substr(0, caret), encoding);
    case Qt::ImTextAfterCursor:
      return FromDocumentBytes(text.substr(caret), encoding);
    default:
      return QAbstractScrollArea::inputMethodQuery(query);
  }
}

// --- size and scrolling -----------------------------------------------------

void EditArea::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  Rewrap();
  // Needed besides Rewrap, which returns early when only the number of visible rows has changed.
  UpdateScrollRange();
}

void EditArea::scrollContentsBy(int, int) {
  // The bar counts rows, so the offsets Qt passes are no pixel distances to shift the picture by;
  // everything is painted again.
  viewport()->update();
  UpdateInputMethod(Qt::ImCursorRectangle);
}

void EditArea::paintEvent(QPaintEvent* event) { EditAreaPainter(*this).Paint(event->rect()); }

}  // namespace tekpal
