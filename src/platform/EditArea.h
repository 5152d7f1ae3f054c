#pragma once
// The edit control's Qt view: draws an EditModel through its rows and
// turns mouse, keyboard and input-method input into model edits.
//
// The view owns the model and is the model's only observer; the window listens
// to the signals below. The vertical scroll position is a display line (the
// top row); the scroll range follows the model's line count. Painting
// (EditAreaPainter) asks the model only for the visible rows (RowStart,
// RowEnd, XFromOffset), so a paint, a keystroke and a caret move cost
// O(visible text + log n), never O(document).
//
// Characters are drawn one by one at the x the model gives from the measurer's
// advances, the same advances the caret and hit-testing use. Bytes that do not
// decode and control bytes are drawn as placeholders (FontWidthMeasurer).
//
// Keys the view handles itself: arrows, Home/End, Page Up/Down (Shift extends,
// Ctrl moves by word or to the document's ends), Backspace, Delete, Enter
// (the document's line break), Ctrl+Z undo, Ctrl+Y redo, Ctrl+Tab (a tab),
// and printable text. Tab and Shift+Tab insert nothing. Every other key, and
// every Ctrl or Alt chord with a letter (cut, copy, paste, select all, the
// window's commands), is left to the window.
//
// A screen reader reads the view through EditAreaAccessible.
//
// The text's size is a zoom in percent of the designed font size; a new one
// re-wraps the rows with the new font's advances (EditModel::SetWrap, as a
// resize does) and scrolls the caret into view. Ctrl with the wheel asks the
// window for a zoom step (zoomWheeled). With marks shown, the characters that
// show no ink, the line breaks and the text's end are drawn as faint marks
// (EditAreaMarks), in the room they take or past a row's end: the rows, the
// text and everything measured from it stay as they are.
//
// Written vertically, the same rows are columns from right to left, each
// read top to bottom: the layout wraps them at the area's height with the
// measurer's vertical advances, and everything placed along a row (the
// painter, the caret, hit-testing, the composition, the screen reader's
// extents) is placed in row space, then turned a quarter clockwise onto the
// screen (Turn). The caret is then a bar across the column, the arrows turn
// with the text (kTurnedKeys), and the scroll bar runs along the bottom with
// the text's start at the right.
//
// The selection and the caret show only while the view has the focus. The
// context menu is the window's: it opens on mousePressed, never from the
// keyboard's menu key.
#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QTextLayout>
#include <QTransform>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "CharCount.h"
#include "EditAreaAccessible.h"
#include "EditModel.h"
#include "FontWidthMeasurer.h"
#include "RowWalker.h"
#include "ViewSettings.h"
#include "WordStops.h"

namespace tekpal {

class EditArea : public QAbstractScrollArea {
  Q_OBJECT

 public:
  static constexpr int kMargin = 2;  // pixels between the frame and the text, left and right
  static constexpr int kDesignedPixelSize = 16;  // the edit font's size at zoom 100

  explicit EditArea(const LeadByteSet& leadBytes, QWidget* parent = nullptr);
  ~EditArea() override;

  EditModel& Model() { return *model_; }
  const EditModel& Model() const { return *model_; }
  const FontWidthMeasurer& Measurer() const { return measurer_; }

  // Replaces the model's whole text (EditModel::SetText: a load that fails
  // changes nothing). A text of kBarExpectedBytes or more, counting the room
  // its string holds for the rest of a load, is wrapped at once at the width
  // left beside the vertical bar it will almost surely need, not at the full
  // width and again when the bar appears; if the bar stays hidden, it is
  // re-wrapped as usual.
  static constexpr std::size_t kBarExpectedBytes = std::size_t{1} << 20;
  void LoadText(std::string text, Encoding encoding, LineBreak lineBreak);

  // Ends a pending composition where it is, through the input method (its
  // commit arrives as an input method event); call before anything that moves
  // the caret or changes the text.
  void EndComposition();

  // What Ctrl+End asks before it goes to the end of the text: whether the
  // whole text is there (waiting for a load in progress), else it does nothing.
  void SetWholeTextWait(std::function<bool()> wait) { wholeTextWait_ = std::move(wait); }

  // The text's size in percent of the designed one (ViewSettings.h's steps).
  int Zoom() const { return zoom_; }
  void SetZoom(int percent);
  bool MarksShown() const { return marksShown_; }
  void SetMarksShown(bool shown);
  // Switching keeps the caret and the selection and scrolls the caret into view.
  bool Vertical() const { return vertical_; }
  void SetVertical(bool vertical);

  RowIndex TopRow() const;
  // Scrolls the least that brings the caret's row fully into view.
  void ScrollCaretIntoView();

 signals:
  // After every change of the selection or the caret, by the user or the program.
  void selectionChanged();
  // Before a change of the text, while its bytes are as they were, and
  // before the text goes with the edit area.
  void textChanging();
  // The model's bytes [from, from + removed) became [from, from + inserted),
  // before the refresh that follows the change.
  void textChanged(tekpal::ByteOffset from, tekpal::ByteOffset removed, tekpal::ByteOffset inserted);
  // Any mouse button going down in the text; `position` is relative to the text area.
  void mousePressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position);
  // Each notch of the wheel turned with Ctrl held: away from the user to zoom in.
  void zoomWheeled(bool in);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

 private:
  friend class EditAreaAccessible;  // hit-testing and the visible rows
  friend class EditAreaPainter;     // the state it draws

  // Every key the view takes, and what it does (EditArea.cpp).
  enum class Shift { kEither, kExact };
  struct KeyBinding {
    int key;
    Qt::KeyboardModifiers modifiers;
    Shift shift;  // kEither: matched with or without Shift, which `run` gets as `extend`
    void (*run)(EditArea& area, bool extend);  // null: taken, to no effect
  };
  static const KeyBinding kKeyBindings[];
  // The arrow each arrow stands for in vertical text.
  struct KeyTurn {
    int key;
    int turned;
  };
  static const KeyTurn kTurnedKeys[];
  struct Hit {
    ByteOffset offset;
    bool atLineEnd;  // the caret belongs to the end of a wrapped row, not the start of the next
  };
  // Text an input method is composing: shown at the caret, not yet in the
  // model. It wraps at the view's width as text does, starting at the caret
  // (or on the next row when not one character fits there); the rest of the
  // caret's row follows it and wraps too, and the rows below move down.
  struct Preedit {
    QString text;
    QTextLayout layout;  // with the input method's formats; lines placed in pixels from the caret row's top left
    int cursor = 0;
    bool cursorVisible = true;
    Pixels endX = 0;    // where the rest of the caret's row continues
    int endRow = 0;     // on this row below the caret's row
    int extraRows = 0;  // rows added below the caret's row
  };
  // Where the rest of the caret's row goes after a composition, character by
  // character: on from the composition's end, wrapping at the width.
  struct Flow {
    Pixels width;
    Pixels tabWidth;
    Pixels x;
    int row;
    // The x and row of a character of `advance` (or a tab), and moves past it.
    std::pair<Pixels, int> Place(Pixels advance, bool tab);
  };

  // Row space: x along a row from its start (the margin included), y across
  // the rows from the top row's top. Turn maps it onto the viewport.
  QTransform Turn() const;
  QPoint FromScreen(QPoint position) const;
  QRect ToScreen(const QRect& rect) const;
  QScrollBar* RowBar() const;  // the scroll bar that moves through the rows
  int AlongLength() const;     // the viewport along a row
  int AcrossLength() const;    // the viewport across the rows
  // The measurer's advances, for a RowWalker over the bytes of a row from `from`.
  struct AdvanceOf {
    const FontWidthMeasurer* measurer;
    Pixels operator()(CharCode code) const { return measurer->Advance(code); }
  };
  RowWalker<std::string, AdvanceOf> Walk(const std::string& bytes, ByteOffset from) const {
    return {model_->TextEncoding(), bytes, from, static_cast<ByteOffset>(bytes.size()), measurer_.TabWidth(),
            AdvanceOf{&measurer_}};
  }
  // Every row, the empty one after a final line break included.
  RowIndex RowCount() const;
  RowIndex CaretRow() const;
  int VisibleRows() const;
  Hit HitTest(QPoint position) const;  // `position` in the viewport
  Hit HitTestRows(QPoint position) const;  // in row space
  QRect CaretRect() const;  // in row space
  QRect PreeditRect() const;  // the composition's rows, in row space
  void MoveCaret(ByteOffset anchor, ByteOffset caret, bool atLineEnd = false, Pixels desiredX = -1);
  void MoveCaretTo(Hit hit, bool extend, Pixels desiredX = -1);

  const KeyBinding* FindBinding(const QKeyEvent& event) const;
  static bool IsTypedText(const QKeyEvent& event);
  void Run(const KeyBinding& binding, bool extend);
  ModelBytes Bytes() const { return {*model_}; }
  void Step(bool forward, bool extend);
  void MoveVertically(RowIndex rows, bool extend);
  void MovePage(int direction, bool extend);
  void TypeBytes(const std::string& bytes);

  void SelectWordAt(ByteOffset pos);
  void DragTo(QPoint position);
  void AutoScroll();
  void DropComposition();
  // An input method event's replacement, commit and new composition, in that order.
  void ApplyInputMethod(const QInputMethodEvent& event);
  void ReplaceAroundCaret(qsizetype start, qsizetype length);

  void Rewrap();
  void UpdateScrollRange();
  void RepaintRows(ByteOffset from, ByteOffset to);
  void RepaintFrom(ByteOffset from);
  void OnSelectionChanged();
  // Repaints the rows of the selection as last shown and as it is now,
  // restarts the caret's blink and tells the input method. Posted once for a
  // run of selection changes made with no event processed between them (a
  // Replace All makes a million), since nothing is painted before it runs.
  void ShowSelection();
  void OnTextChanged(ByteOffset from);
  // Re-wraps the rows an edit left, in later turns of the event loop.
  void FollowRows();
  void RestartBlink();
  void UpdateInputMethod(Qt::InputMethodQueries queries) const;
  // Runs a keystroke's or an input method's edit and paints its result at once;
  // only then is selectionChanged emitted, once for each change made, so the
  // window's status texts are painted on the next turn of the event loop,
  // not on the typed text's way to the screen.
  template <class Edit>
  void ShowAtOnce(const Edit& edit);

  void LayOutPreedit();
  Flow PreeditFlow() const;
  // The y of a row's top in the view; rows below a composition move down.
  int RowTop(RowIndex line) const;

  std::unique_ptr<EditModel> model_;
  EditAreaAnnouncer announcer_{*this};
  int zoom_ = kDesignedZoom;
  FontWidthMeasurer measurer_;
  Pixels wrapWidth_ = -1;
  bool marksShown_ = false;
  bool vertical_ = false;
  int wheelZoom_ = 0;
  int wheelRows_ = 0;  // vertical text: the wheel's turn not yet a whole notch  // the Ctrl+wheel turn not yet a whole notch (a touchpad's small steps)

  // The caret's row when it stands at a wrap point: the end of the upper row
  // (set by End, or a click past a row's end) or the start of the lower one.
  bool caretAtLineEnd_ = false;
  Pixels desiredX_ = -1;  // kept across Up/Down and Page Up/Down; -1: take the caret's
  bool moving_ = false;   // the view itself is moving the caret (keeps the two above)
  ByteOffset shownLow_ = 0, shownHigh_ = 0;  // the selection as last painted
  bool selectionShowPending_ = false;        // ShowSelection is posted
  static constexpr int kNotHeld = -1;
  int heldSelectionChanges_ = kNotHeld;  // inside ShowAtOnce: the changes to announce after it

  bool selectionShown_ = false;
  bool caretOn_ = true;
  QTimer blinkTimer_;

  bool dragging_ = false;
  QPoint dragPosition_;
  QTimer autoScrollTimer_;
  QTimer settleTimer_;  // the next slice of rows an edit left to re-wrap

  std::unique_ptr<Preedit> preedit_;  // null while nothing is being composed
  std::function<bool()> wholeTextWait_;
};

}  // namespace tekpal
