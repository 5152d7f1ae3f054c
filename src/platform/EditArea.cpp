#include "EditArea.h"

#include <QFocusEvent>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextCharFormat>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "CharBoundaries.h"
#include "TextCodec.h"
#include "WordStops.h"

namespace tekpal {
namespace {

constexpr int kFontPixelSize = 16;
constexpr int kAutoScrollMilliseconds = 50;
constexpr int kCaretWidth = 1;

QFont EditFont() {
  QFont font;
  font.setFamilies({QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(kFontPixelSize);
  return font;
}

// UTF-16 units of FromDocumentBytes(bytes) before byte `pos`, and back: the
// byte offset of the first character boundary at or after `unit` units.
qsizetype UnitsBefore(std::string_view bytes, Encoding encoding, std::size_t pos) {
  return FromDocumentBytes(bytes.substr(0, std::min(pos, bytes.size())), encoding).size();
}

ByteOffset OffsetOfUnit(std::string_view bytes, Encoding encoding, qsizetype unit) {
  ByteOffset pos = 0;
  for (qsizetype units = 0; pos < static_cast<ByteOffset>(bytes.size()) && units < unit;) {
    const encoding::Character character = encoding::CharacterAt(encoding, bytes, pos);
    units += TextOfCode(character.code).size();
    pos += character.length;
  }
  return pos;
}

}  // namespace

enum class EditArea::KeyAction : int {
  // Moves: Shift extends the selection.
  kLeft, kRight, kWordLeft, kWordRight, kUp, kDown, kPageUp, kPageDown,
  kLineStart, kLineEnd, kDocumentStart, kDocumentEnd,
  // Edits and keys taken without effect.
  kBackspace, kDelete, kNewLine, kUndo, kRedo, kInsertTab, kNothing,
};

const EditArea::KeyBinding EditArea::kKeyBindings[] = {
    {Qt::Key_Left, Qt::NoModifier, KeyAction::kLeft},
    {Qt::Key_Right, Qt::NoModifier, KeyAction::kRight},
    {Qt::Key_Left, Qt::ControlModifier, KeyAction::kWordLeft},
    {Qt::Key_Right, Qt::ControlModifier, KeyAction::kWordRight},
    {Qt::Key_Up, Qt::NoModifier, KeyAction::kUp},
    {Qt::Key_Down, Qt::NoModifier, KeyAction::kDown},
    {Qt::Key_PageUp, Qt::NoModifier, KeyAction::kPageUp},
    {Qt::Key_PageDown, Qt::NoModifier, KeyAction::kPageDown},
    {Qt::Key_Home, Qt::NoModifier, KeyAction::kLineStart},
    {Qt::Key_End, Qt::NoModifier, KeyAction::kLineEnd},
    {Qt::Key_Home, Qt::ControlModifier, KeyAction::kDocumentStart},
    {Qt::Key_End, Qt::ControlModifier, KeyAction::kDocumentEnd},
    {Qt::Key_Backspace, Qt::NoModifier, KeyAction::kBackspace},
    {Qt::Key_Backspace, Qt::ShiftModifier, KeyAction::kBackspace},
    {Qt::Key_Delete, Qt::NoModifier, KeyAction::kDelete},
    {Qt::Key_Return, Qt::NoModifier, KeyAction::kNewLine},
    {Qt::Key_Return, Qt::ShiftModifier, KeyAction::kNewLine},
    {Qt::Key_Enter, Qt::NoModifier, KeyAction::kNewLine},
    {Qt::Key_Enter, Qt::ShiftModifier, KeyAction::kNewLine},
    {Qt::Key_Z, Qt::ControlModifier, KeyAction::kUndo},
    {Qt::Key_Y, Qt::ControlModifier, KeyAction::kRedo},
    {Qt::Key_Tab, Qt::ControlModifier, KeyAction::kInsertTab},
    // Focus navigation finds only this control; whatever reaches it inserts nothing.
    {Qt::Key_Tab, Qt::NoModifier, KeyAction::kNothing},
    {Qt::Key_Backtab, Qt::ShiftModifier, KeyAction::kNothing},
};

EditArea::EditArea(const LeadByteSet& leadBytes, QWidget* parent)
    : QAbstractScrollArea(parent), model_(std::make_unique<EditModel>(leadBytes)), measurer_(EditFont()) {
  setFont(measurer_.Font());
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  setContextMenuPolicy(Qt::PreventContextMenu);
  viewport()->setContextMenuPolicy(Qt::PreventContextMenu);
  viewport()->setCursor(Qt::IBeamCursor);

  connect(&blinkTimer_, &QTimer::timeout, this, [this] {
    caretOn_ = !caretOn_;
    viewport()->update(CaretRect());
  });
  autoScrollTimer_.setInterval(kAutoScrollMilliseconds);
  connect(&autoScrollTimer_, &QTimer::timeout, this, &EditArea::AutoScroll);

  model_->SetObserver({
      .selectionChanged = [this] { OnSelectionChanged(); },
      .textChanged =
          [this](ByteOffset from, ByteOffset, ByteOffset) {
            announcer_.TextChanged();
            OnTextChanged(from);
          },
      .scrollCaretRequested = [this] { ScrollCaretIntoView(); },
      .layoutChanged =
          [this] {
            UpdateScrollRange();
            viewport()->update();
          },
      .textChanging = [this](ByteOffset from, ByteOffset removed) { announcer_.TextChanging(from, removed); },
  });
  Rewrap();
}

EditArea::~EditArea() { model_->SetObserver({}); }

// --- geometry -------------------------------------------------------------

RowIndex EditArea::TopRow() const { return verticalScrollBar()->value(); }

RowIndex EditArea::RowCount() const { return model_->RowCount(); }

int EditArea::VisibleRows() const { return std::max(1, viewport()->height() / measurer_.LineHeight()); }

RowIndex EditArea::CaretRow() const {
  const ByteOffset caret = model_->Caret();
  RowIndex line = model_->RowFromOffset(caret);
  if (caretAtLineEnd_ && line > 0 && model_->RowStart(line) == caret && model_->RowEnd(line - 1) == caret) {
    --line;
  }
  return line;
}

EditArea::Hit EditArea::HitTest(QPoint position) const {
  const int lineHeight = measurer_.LineHeight();
  const auto row = static_cast<RowIndex>(std::floor(static_cast<double>(position.y()) / lineHeight));
  const RowIndex line = std::clamp<RowIndex>(TopRow() + row, 0, RowCount() - 1);
  const ByteOffset offset = model_->OffsetFromX(line, position.x() - kMargin);
  return {offset, offset == model_->RowEnd(line)};
}

QRect EditArea::CaretRect() const {
  const RowIndex line = CaretRow();
  const int lineHeight = measurer_.LineHeight();
  if (preedit_) {
    const QTextLine row = preedit_->layout.lineForTextPosition(preedit_->cursor);
    return {kMargin + static_cast<int>(row.cursorToX(preedit_->cursor)), RowTop(line) + static_cast<int>(row.y()),
            kCaretWidth, lineHeight};
  }
  return {kMargin + model_->XFromOffset(line, model_->Caret()), RowTop(line), kCaretWidth, lineHeight};
}

int EditArea::RowTop(RowIndex line) const {
  const int extra = preedit_ && line > CaretRow() ? preedit_->extraRows : 0;
  return static_cast<int>(line - TopRow() + extra) * measurer_.LineHeight();
}

void EditArea::ScrollCaretIntoView() {
  RowIndex line = CaretRow();
  if (preedit_) {  // the row of the composition's caret
    line += static_cast<RowIndex>(preedit_->layout.lineForTextPosition(preedit_->cursor).y()) / measurer_.LineHeight();
  }
  const RowIndex top = TopRow();
  const int rows = VisibleRows();
  if (line < top) {
    verticalScrollBar()->setValue(static_cast<int>(line));
  } else if (line >= top + rows) {
    verticalScrollBar()->setValue(static_cast<int>(line - rows + 1));
  }
}

// --- model notifications and repainting -------------------------------------

void EditArea::Rewrap() {
  const Pixels width = std::max(1, viewport()->width() - 2 * kMargin);
  if (width == wrapWidth_) return;
  const ByteOffset topOffset = model_->RowStart(TopRow());
  model_->SetWrap(&measurer_, width);
  wrapWidth_ = width;
  if (preedit_) LayOutPreedit();
  UpdateScrollRange();
  verticalScrollBar()->setValue(static_cast<int>(model_->RowFromOffset(topOffset)));
  viewport()->update();
}

void EditArea::LoadText(std::string text, Encoding encoding, LineBreak lineBreak) {
  QScrollBar* bar = verticalScrollBar();
  if (text.size() >= kBarExpectedBytes && !bar->isVisible()) {
    const Pixels width = std::max(1, viewport()->width() - bar->sizeHint().width() - 2 * kMargin);
    model_->SetText(std::move(text), encoding, lineBreak, &measurer_, width);
    wrapWidth_ = width;
  } else {
    model_->SetText(std::move(text), encoding, lineBreak);
  }
  if (RowCount() <= VisibleRows()) Rewrap();  // no bar after all: the full width
}

void EditArea::UpdateScrollRange() {
  const int rows = VisibleRows();
  QScrollBar* bar = verticalScrollBar();
  const int extra = preedit_ ? preedit_->extraRows : 0;
  bar->setRange(0, static_cast<int>(std::max<RowIndex>(0, RowCount() + extra - rows)));
  bar->setPageStep(rows);
  bar->setSingleStep(1);
}

// The rows holding offsets from..to, and the row above (where a caret at a
// wrap point may stand), as far as they are visible.
void EditArea::RepaintRows(ByteOffset from, ByteOffset to) {
  const RowIndex top = TopRow();
  const RowIndex first = std::max(top, model_->RowFromOffset(from) - 1);
  const RowIndex last = std::min<RowIndex>(top + VisibleRows(), model_->RowFromOffset(to));
  if (first > last) return;
  const int lineHeight = measurer_.LineHeight();
  viewport()->update(0, static_cast<int>(first - top) * lineHeight, viewport()->width(),
                     static_cast<int>(last - first + 1) * lineHeight);
}

void EditArea::RepaintFrom(ByteOffset from) {
  const RowIndex row = std::max<RowIndex>(0, model_->RowFromOffset(from) - 1 - TopRow());
  const int y = static_cast<int>(std::min<RowIndex>(row, VisibleRows() + 1)) * measurer_.LineHeight();
  viewport()->update(0, y, viewport()->width(), viewport()->height() - y);
}

void EditArea::OnSelectionChanged() {
  if (!moving_) {
    caretAtLineEnd_ = false;
    desiredX_ = -1;
  }
  if (!std::exchange(selectionShowPending_, true)) {
    QMetaObject::invokeMethod(this, &EditArea::ShowSelection, Qt::QueuedConnection);
  }
  if (heldSelectionChanges_ == kNotHeld) {
    emit selectionChanged();
  } else {
    ++heldSelectionChanges_;
  }
}

void EditArea::ShowSelection() {
  if (!std::exchange(selectionShowPending_, false)) return;  // shown already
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

void EditArea::RestartBlink() {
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
  const bool rowMayChange = atLineEnd != caretAtLineEnd_;
  caretAtLineEnd_ = atLineEnd;
  desiredX_ = desiredX;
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
  if (pos > 0 && (pos == bytes.size() || RunKind(bytes, pos) == kLineBreakRun)) {
    const ByteOffset previous = encoding::PreviousCaretStop(bytes.encoding(), bytes, pos);
    if (RunKind(bytes, previous) != kLineBreakRun) pos = previous;
  }
  const int kind = pos < bytes.size() ? RunKind(bytes, pos) : kLineBreakRun;
  if (kind == kLineBreakRun) return MoveCaret(pos, pos);
  MoveCaret(RunStart(bytes, pos, kind), RunEnd(bytes, pos, kind));
}

// --- keyboard ---------------------------------------------------------------

const EditArea::KeyBinding* EditArea::FindBinding(const QKeyEvent& event) {
  const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
  for (const KeyBinding& binding : kKeyBindings) {
    if (binding.key != event.key()) continue;
    const bool isMove = binding.command <= KeyAction::kDocumentEnd;
    const Qt::KeyboardModifiers compared = isMove ? modifiers & ~Qt::ShiftModifier : modifiers;
    if (compared == binding.modifiers) return &binding;
  }
  return nullptr;
}

bool EditArea::IsTypedText(const QKeyEvent& event) {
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
      event->accept();
      return true;
    }
  }
  return QAbstractScrollArea::event(event);
}

void EditArea::keyPressEvent(QKeyEvent* event) {
  const KeyBinding* binding = FindBinding(*event);
  if (binding != nullptr || IsTypedText(*event)) EndComposition();  // a key the input method let through
  if (binding != nullptr) {
    ShowAtOnce([&] { Run(binding->command, (event->modifiers() & Qt::ShiftModifier) != 0); });
  } else if (IsTypedText(*event)) {
    ShowAtOnce([&] { TypeBytes(ToDocumentBytes(event->text(), model_->TextEncoding())); });
  } else {
    event->ignore();  // the window's
    return;
  }
  event->accept();
}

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
  const Pixels x = desiredX_ >= 0 ? desiredX_ : model_->XFromOffset(line, model_->Caret());
  const RowIndex target = std::clamp<RowIndex>(line + rows, 0, RowCount() - 1);
  const ByteOffset offset = model_->OffsetFromX(target, x);
  MoveCaretTo({offset, offset == model_->RowEnd(target)}, extend, x);
}

void EditArea::Run(KeyAction command, bool extend) {
  EditModel& model = *model_;
  const ModelBytes bytes{model};
  const ByteOffset caret = model.Caret();
  const ByteOffset selectionEnd = model.SelectionStart() + model.SelectionLength();
  const bool collapse = !extend && model.SelectionLength() > 0;
  switch (command) {
    case KeyAction::kLeft:
      MoveCaretTo({collapse ? model.SelectionStart() : encoding::PreviousCaretStop(bytes.encoding(), bytes, caret), false}, extend);
      break;
    case KeyAction::kRight:
      MoveCaretTo({collapse ? selectionEnd : encoding::NextCaretStop(bytes.encoding(), bytes, caret), false}, extend);
      break;
    case KeyAction::kWordLeft:
      MoveCaretTo({PreviousWordStop(bytes, caret), false}, extend);
      break;
    case KeyAction::kWordRight:
      MoveCaretTo({NextWordStop(bytes, caret), false}, extend);
      break;
    case KeyAction::kUp:
      MoveVertically(-1, extend);
      break;
    case KeyAction::kDown:
      MoveVertically(1, extend);
      break;
    case KeyAction::kPageUp:
    case KeyAction::kPageDown: {
      const int rows = command == KeyAction::kPageUp ? -VisibleRows() : VisibleRows();
      verticalScrollBar()->setValue(verticalScrollBar()->value() + rows);
      MoveVertically(rows, extend);
      break;
    }
    case KeyAction::kLineStart:
      MoveCaretTo({model.RowStart(CaretRow()), false}, extend);
      break;
    case KeyAction::kLineEnd:
      MoveCaretTo({model.RowEnd(CaretRow()), true}, extend);
      break;
    case KeyAction::kDocumentStart:
      MoveCaretTo({0, false}, extend);
      break;
    case KeyAction::kDocumentEnd:
      MoveCaretTo({model.Length(), false}, extend);
      break;
    case KeyAction::kBackspace:
      model.DeleteBackward();
      break;
    case KeyAction::kDelete:
      model.DeleteForward();
      break;
    case KeyAction::kNewLine:
      model.Type("\r\n");
      break;
    case KeyAction::kUndo:
      model.Undo();
      break;
    case KeyAction::kRedo:
      model.Redo();
      break;
    case KeyAction::kInsertTab:
      model.Type("\t");
      break;
    case KeyAction::kNothing:
      return;
  }
  ScrollCaretIntoView();
}

// --- mouse ------------------------------------------------------------------

void EditArea::mousePressEvent(QMouseEvent* event) {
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
    dragging_ = false;
    SelectWordAt(HitTest(position).offset);
  }
  emit mousePressed(event->button(), event->modifiers(), position);
}

void EditArea::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_ || !(event->buttons() & Qt::LeftButton)) return;
  dragPosition_ = event->position().toPoint();
  DragTo(dragPosition_);
  const bool outside = dragPosition_.y() < 0 || dragPosition_.y() >= viewport()->height();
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
  const int lineHeight = measurer_.LineHeight();
  const int y = std::clamp(position.y(), 0, VisibleRows() * lineHeight - 1);
  MoveCaretTo(HitTest({position.x(), y}), true);
}

void EditArea::AutoScroll() {
  QScrollBar* bar = verticalScrollBar();
  bar->setValue(bar->value() + (dragPosition_.y() < 0 ? -1 : 1));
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

void EditArea::ApplyInputMethod(const QInputMethodEvent& event) {
  RepaintFrom(model_->SelectionStart());  // the selection shows again, or no more, and rows below move
  if (event.replacementLength() > 0) ReplaceAroundCaret(event.replacementStart(), event.replacementLength());
  if (event.replacementLength() > 0 || !event.commitString().isEmpty()) {
    preedit_.reset();
    TypeBytes(ToDocumentBytes(event.commitString(), model_->TextEncoding()));
  }
  if (event.preeditString().isEmpty()) {
    preedit_.reset();
  } else {
    preedit_ = std::make_unique<Preedit>();
    preedit_->text = event.preeditString();
    preedit_->cursor = static_cast<int>(preedit_->text.size());
    QTextCharFormat underline;
    underline.setUnderlineStyle(QTextCharFormat::SingleUnderline);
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
  const qsizetype from = UnitsBefore(bytes, model_->TextEncoding(), static_cast<std::size_t>(model_->Caret() - lineStart)) + start;
  MoveCaret(lineStart + static_cast<ByteOffset>(OffsetOfUnit(bytes, model_->TextEncoding(), from)),
            lineStart + static_cast<ByteOffset>(OffsetOfUnit(bytes, model_->TextEncoding(), from + length)));
}

// A composition is ended by its input method, never typed here: whatever the
// method commits arrives as an ordinary commit event, where it was typed.
// Some methods commit on commit(), others (fcitx5) only on reset(); what is
// still pending after both was dropped by the method and is dropped here too.
void EditArea::EndComposition() {
  if (!preedit_) return;
  QGuiApplication::inputMethod()->commit();
  if (preedit_) QGuiApplication::inputMethod()->reset();
  DropComposition();
}

void EditArea::DropComposition() {
  if (!preedit_) return;
  preedit_.reset();
  UpdateScrollRange();
  RepaintFrom(model_->Caret());
}

std::pair<Pixels, int> EditArea::Flow::Place(Pixels advance, bool tab) {
  if (tab) advance = NextTabStop(x, tabWidth) - x;
  if (x > 0 && x + advance > width) {
    x = 0;
    ++row;
  }
  const std::pair<Pixels, int> at{x, row};
  x += advance;
  return at;
}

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
  const std::string tail = model_->TextRange(caret, model_->RowEnd(line));
  for (std::size_t pos = 0; pos < tail.size();) {
    const encoding::Character character = encoding::CharacterAt(model_->TextEncoding(), tail, static_cast<ByteOffset>(pos));
    const FontWidthMeasurer::Look& look = measurer_.LookOf(character.code);
    flow.Place(look.advance, look.kind == FontWidthMeasurer::Kind::kTab);
    pos += static_cast<std::size_t>(character.length);
  }
  preedit_->extraRows = flow.row;
}

// ImEnabled is left to QWidget, which answers it from WA_InputMethodEnabled.
QVariant EditArea::inputMethodQuery(Qt::InputMethodQuery query) const {
  if (query == Qt::ImHints) return static_cast<int>(Qt::ImhMultiLine);
  if (query == Qt::ImFont) return measurer_.Font();
  if (query == Qt::ImCursorRectangle) {  // kept inside the view, where the candidate window belongs
    QRect caret = CaretRect();
    caret.moveTo(std::clamp(caret.x(), 0, std::max(0, viewport()->width() - caret.width())),
                 std::clamp(caret.y(), 0, std::max(0, viewport()->height() - caret.height())));
    return caret.translated(viewport()->geometry().topLeft());
  }

  // The rest in UTF-16 units of the caret's row.
  const RowIndex line = CaretRow();
  const ByteOffset lineStart = model_->RowStart(line);
  const std::string bytes = model_->TextRange(lineStart, model_->RowEnd(line));
  const auto within = [&](ByteOffset pos) {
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
      return static_cast<int>(UnitsBefore(text, encoding, caret));
    case Qt::ImAnchorPosition:
      return static_cast<int>(UnitsBefore(text, encoding, anchor));
    case Qt::ImCurrentSelection:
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

// --- painting ---------------------------------------------------------------

void EditArea::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  Rewrap();
  UpdateScrollRange();
}

void EditArea::scrollContentsBy(int, int) {
  viewport()->update();
  UpdateInputMethod(Qt::ImCursorRectangle);
}

void EditArea::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const QRect dirty = event->rect();
  painter.fillRect(dirty, palette().color(QPalette::Base));
  const int lineHeight = measurer_.LineHeight();
  const RowIndex rows = RowCount();
  const RowIndex caretLine = CaretRow();
  for (RowIndex line = TopRow(); line < rows; ++line) {
    const int y = RowTop(line);
    if (y > dirty.bottom()) break;
    const int height = (preedit_ && line == caretLine ? 1 + preedit_->extraRows : 1) * lineHeight;
    if (y + height > dirty.top()) PaintRow(painter, line, y);
  }
  if (hasFocus() && caretOn_ && (!preedit_ || preedit_->cursorVisible)) {
    painter.fillRect(CaretRect(), palette().color(QPalette::Text));
  }
}

// One display line: the selection's background, then each character at its x
// from the measurer's advances and tab stops, as the layout places them (the
// row is walked once instead of asking XFromOffset per character, and only as
// far as the view is wide). On the caret's row the composition stands at the
// caret and the rest of the row flows after it (Preedit).
void EditArea::PaintRow(QPainter& painter, RowIndex line, int y) const {
  const EditModel& model = *model_;
  const ByteOffset start = model.RowStart(line);
  const ByteOffset end = model.RowEnd(line);
  const ByteOffset caret = model.Caret();
  const bool composing = preedit_ && line == CaretRow();
  std::optional<Flow> flow;
  if (composing) flow = PreeditFlow();
  const int lineHeight = measurer_.LineHeight();
  const int baseline = y + measurer_.Ascent();
  const int right = viewport()->width();
  const Pixels tabWidth = std::max<Pixels>(1, measurer_.TabWidth());

  ByteOffset selectedFrom = end + 1, selectedTo = end + 1;
  bool breakSelected = false;  // a selected line break shows as a space's width past the row's end
  if (selectionShown_ && model.SelectionLength() > 0 && !preedit_) {  // a composition replaces the selection
    const ByteOffset low = model.SelectionStart(), high = low + model.SelectionLength();
    selectedFrom = std::clamp(low, start, end);
    selectedTo = std::clamp(high, start, end);
    breakSelected = low <= end && high > end && (model.ByteAt(end) == '\r' || model.ByteAt(end) == '\n');
  }
  const QColor colours[2] = {palette().color(QPalette::Text), palette().color(QPalette::HighlightedText)};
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
      model.TextRange(start, std::min<ByteOffset>(end, start + encoding::kMaxCharLength * (right + 1)));
  const ByteOffset shown = start + static_cast<ByteOffset>(bytes.size());
  Pixels layoutX = 0;
  for (ByteOffset pos = 0;; ) {
    const ByteOffset offset = start + pos;
    int x = kMargin + layoutX;
    if (offset == selectedFrom) highlightLeft = x;
    if (offset == selectedTo) highlightRight = x;
    if (offset >= shown || x > right) break;
    const encoding::Character character = encoding::CharacterAt(model.TextEncoding(), bytes, pos);
    const int selected = offset >= selectedFrom && offset < selectedTo ? 1 : 0;
    const FontWidthMeasurer::Look& look = measurer_.LookOf(character.code);
    int rowY = y;
    if (flow && offset >= caret) {
      const auto [flowX, flowRow] = flow->Place(look.advance, look.kind == FontWidthMeasurer::Kind::kTab);
      x = kMargin + flowX;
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
    painter.fillRect(QRect(highlightLeft, y, highlightRight - highlightLeft, lineHeight),
                     palette().color(QPalette::Highlight));
  }
  for (int selected : {0, 1}) {
    if (glyphs[selected].isEmpty()) continue;
    QGlyphRun run;
    run.setRawFont(measurer_.RawFont());
    run.setGlyphIndexes(glyphs[selected]);
    run.setPositions(positions[selected]);
    painter.setPen(colours[selected]);
    painter.drawGlyphRun(QPointF(0, 0), run);
  }
  for (const Other& other : others) {
    painter.setPen(colours[other.selected]);
    const QString text = measurer_.TextOf(other.code);
    if (measurer_.LookOf(other.code).kind == FontWidthMeasurer::Kind::kText) {
      painter.setFont(measurer_.Font());
      painter.drawText(QPoint(other.x, other.y + measurer_.Ascent()), text);
    } else {
      const QRect box(other.x + 1, other.y + 2, measurer_.Advance(other.code) - 2, lineHeight - 4);
      painter.drawRect(box.adjusted(0, 0, -1, -1));
      painter.setFont(measurer_.PlaceholderFont());
      painter.drawText(box, Qt::AlignCenter, text);
    }
  }
  if (composing) {
    painter.setPen(colours[0]);
    preedit_->layout.draw(&painter, QPointF(kMargin, baseline - preedit_->layout.lineAt(0).ascent()));
  }
}

}  // namespace tekpal
