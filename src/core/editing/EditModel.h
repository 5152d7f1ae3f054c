#pragma once
// Everything the edit area does that is not drawing or input handling: the
// document text, selection, user edits with undo, program edits, the text
// limit, the modified flag, search on character boundaries, screen rows and
// the counts behind the status bar. The Qt view (EditArea) draws it; the main
// window's handlers and the search loops use it directly, so they are tested
// without a window.
//
// Text: bytes in the document's Encoding, kept exactly as loaded. A CR LF, a
// lone LF and a lone CR are each a line break, mixed ones included
// (TextBuffer.h). Every line break in inserted text (typing, paste, program
// edits) becomes the document's line break, set by the load; one that would
// join a lone CR before it or a lone LF after it into one CR LF goes in as a
// CR LF, so that it still ends a line of its own. Positions are byte offsets;
// the caret and both selection ends always stand on caret stops
// (CharBoundaries.h): never inside a character or between CR and LF.
//
// Text limit: counted in characters by the counting rule (CharCount.h, the
// unit the counter shows in character mode; a line break counts its bytes:
// CR LF two, LF and CR one). User edits (typing, paste) are cut so the text
// stays within it; loads and program replacements are never cut.
//
// Text next to an edit can change where characters begin (a lone lead byte
// meets a trail byte); the caret then moves forward out of the character.
//
// Costs (n = document bytes, k = bytes of the edit or query result):
//   Length, ByteAt, selection queries ........... O(1)
//   CountCharacters, RowFromOffset .............. O(log n)
//   CountShownCharacters, OffsetOfShownCharacter  O(log n)
//   RowStart, RowCount, LineTextRowCount ........ O(1) amortised
//   an edit ..................................... O(k + log n) plus re-wrapping
//                                                 the rows it touches, a MiB at most
//   Text, LineText, SetWrap ..................... O(n)
//   SetText ..................................... O(n), no copy of the bytes; a
//                                                 long text is wrapped while its
//                                                 indexes are built on a second thread
//   AppendLoaded ................................ O(k + last row + log n)
//   SettleLoaded ................................ O(1), or O(n) for another encoding
//                                                 (and O(bytes the user put in))
//   FindForward ................................. O(range), a memory scan
//   an edit inside an EditBatch ................. O(k + log n), its removed bytes
//                                                 kept until the batch ends; the
//                                                 batch's end re-wraps the stretch
//                                                 its edits span, once
//   Check ....................................... O(n)
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Clipboard.h"
#include "CharCount.h"
#include "TextFormat.h"
#include "TextTypes.h"
#include "WidthMeasurer.h"

namespace tekpal {

class EditModel {
 public:
  static constexpr CharIndex kDefaultTextLimit = 64 * 1024;
  static constexpr CharIndex kRaisedTextLimit = 0x7FFFFFF0;

  static constexpr ByteOffset kBlockSize = 2048;

  // `leadBytes` is the counting rule's lead-byte set (empty: every byte counts
  // one); `blockSize` the text buffer's index block (TextBuffer.h), tiny in
  // tests, and the wrap's anchors as far apart in proportion (WrapLayout.h).
  explicit EditModel(const LeadByteSet& leadBytes, ByteOffset blockSize = kBlockSize);
  ~EditModel();
  EditModel(const EditModel&) = delete;
  EditModel& operator=(const EditModel&) = delete;

  // --- text ---
  ByteOffset Length() const;
  unsigned char ByteAt(ByteOffset pos) const;
  std::string Text() const;
  std::string TextRange(ByteOffset from, ByteOffset to) const;
  // The whole text in one piece without a copy (for a conversion of it),
  // valid until the text changes. Moves the buffer's gap to the end: O(bytes
  // after it).
  std::string_view Contiguous();

  // --- selection: anchor and caret; start is the lower end ---
  ByteOffset Anchor() const;
  ByteOffset Caret() const;
  ByteOffset SelectionStart() const;
  ByteOffset SelectionLength() const;
  // Program: empty selection, caret at `pos` (moved back out of a character).
  void SetSelectionStart(ByteOffset pos);
  // Program: keeps the lower end s, caret at s + `length`, and asks the view to
  // scroll the caret into view.
  void SetSelectionLength(ByteOffset length);
  // User or view: both ends, each moved out of a character (anchor and caret
  // towards their own side).
  void SetSelection(ByteOffset anchor, ByteOffset caret);
  void SelectAll();

  // Every edit and load below is all or nothing: when it throws (out of
  // memory) the text, selection, undo history, modified flag, format and
  // rows are as they were.

  // --- user edits: recorded for undo, cut at the text limit, set modified ---
  // Replaces the selection with `bytes`, each of their line breaks made the
  // document's (DocumentLineBreak). Consecutive typing at the caret merges
  // into one undo step.
  void Type(std::string_view bytes);
  void DeleteBackward();  // selection, or the caret stop before the caret
  void DeleteForward();   // selection, or the caret stop after the caret
  void Cut(Clipboard& clipboard);
  void Copy(Clipboard& clipboard) const;
  void Paste(Clipboard& clipboard);
  bool CanUndo() const;
  bool CanRedo() const;
  void Undo();  // one step back; nothing when there is none
  void Redo();

  // --- program edits ---
  // Replaces the selection, line breaks made the document's as Type makes them;
  // not recorded for undo and clears the undo history. Counts as a change for
  // the modified flag. Never cut by the limit.
  void ReplaceSelection(std::string_view bytes);
  // Each stretch of the text in order, without copying (for saving).
  void ForEachPiece(const std::function<void(std::string_view)>& visit) const;

  // Replaces the whole text (a load): its bytes as they are, held in
  // `encoding`, with `lineBreak` as the document's line break. Caret at 0,
  // undo history cleared, modified flag cleared. All or nothing: when it
  // throws (out of memory) text, selection, undo, modified flag and display
  // lines are as they were.
  void SetText(std::string text, Encoding encoding, LineBreak lineBreak);
  // The same, wrapping the new text as SetWrap(measurer, width) would.
  void SetText(std::string text, Encoding encoding, LineBreak lineBreak, const WidthMeasurer* measurer,
               Pixels width);
  // A load keeping the current encoding and line break (New).
  void SetText(std::string text);
  // A load read piece by piece: SetText with its first piece, then each
  // next piece added at the end by AppendLoaded, which is no edit (undo,
  // modified flag and selection stay, the limit does not apply) and re-wraps
  // from the last row on: O(k + last row). SettleLoaded, once the whole file
  // is read, sets the encoding and line break it turned out to have; a
  // changed encoding indexes and wraps the same bytes again, O(n), keeping
  // the modified flag.
  //
  // StartLoad, right after the SetText of a first piece that more follow,
  // says that a load is under way: until SettleLoaded (or the next SetText)
  // the model keeps where the bytes the user types, pastes or commits lie,
  // O(runs of them) an edit. A settle in another encoding converts those
  // runs to it (their line breaks made the final one too) and leaves every
  // byte of the file as it is, so that what the user put in is the same
  // characters after it; it clears the undo history, whose steps hold bytes
  // of the first encoding, unless every byte of them that the user put in
  // reads the same in both (ASCII). When one of those characters has no place in
  // the final encoding, the text keeps the encoding it had and SettleLoaded
  // answers false (the document's character set is then that one); else true.
  void AppendLoaded(std::string_view bytes);
  void StartLoad();
  bool SettleLoaded(Encoding encoding, LineBreak lineBreak);
  // A program edit of the whole text (a conversion): as SetText, but the
  // document counts as modified.
  void ReplaceText(std::string text, Encoding encoding, LineBreak lineBreak);
  Encoding TextEncoding() const;
  // The line break that typing, Enter and paste insert.
  LineBreak DocumentLineBreak() const;

  // --- text limit and modified flag ---
  CharIndex TextLimit() const;
  void SetTextLimit(CharIndex limit);
  bool Modified() const;
  void SetModified(bool modified);

  // --- search ---
  // First occurrence of `needle` lying wholly in [from, to) that begins on a
  // character boundary, compared byte for byte; -1 when none or needle empty.
  // Whether `from` splits a pair is found once; each candidate after it is
  // told from the last boundary known, never by walking back before it.
  ByteOffset FindForward(std::string_view needle, ByteOffset from, ByteOffset to) const;

  // --- counts for the status bar ---
  // The counting rule over the whole text, up to `limit` bytes.
  CharIndex CountCharacters(ByteOffset limit) const;

  // --- the encoding's characters (CharRules.h), as the text is shown and read out ---
  // Those that begin within the first `limit` bytes, and where the one numbered
  // `index` begins (Length() past the last one). O(log n) each.
  CharIndex CountShownCharacters(ByteOffset limit) const;
  ByteOffset OffsetOfShownCharacter(CharIndex index) const;

  // --- screen rows ---
  // Wraps paragraphs at `width` pixels measured by `measurer` (kept by pointer,
  // must outlive the model or be replaced). Without a measurer each paragraph
  // is one row. When it throws, the rows are as they were.
  void SetWrap(const WidthMeasurer* measurer, Pixels width);
  // An edit re-wraps the rows it touches up to about a MiB past it
  // (WrapLayout::kSettleBytes: a long paragraph whose rows never come in
  // step again would otherwise be re-wrapped to its end); the rows after
  // that are laid out from where rows began before it (WrapLayout.h, their
  // starts rising but not those of a fresh wrap) until SettleRows has re-wrapped
  // them, about a MiB a call (O(MiB + log n)), and notified layoutChanged.
  // RowsSettled: none is left.
  bool RowsSettled() const;
  void SettleRows();
  RowIndex RowCount() const;          // the empty row after a final line break included
  RowIndex LineTextRowCount() const;  // the rows LineText holds: an empty last row left out
  RowIndex RowFromOffset(ByteOffset pos) const;
  ByteOffset RowStart(RowIndex row) const;
  ByteOffset RowEnd(RowIndex row) const;  // end of its text, before any line break
  // Horizontal position of `pos` within its row, and the caret stop
  // nearest to x on `row`, from the same measured advances.
  Pixels XFromOffset(RowIndex row, ByteOffset pos) const;
  ByteOffset OffsetFromX(RowIndex row, Pixels x) const;
  // The line text: every row followed by CR LF, whatever the
  // document's line breaks (empty for an empty text).
  std::string LineText() const;

  // --- runs of program edits ---
  // While a batch lives, edits leave the rows as they are, and the
  // textChanged and scrollCaretRequested notifications wait. When the last
  // batch ends the lines are re-wrapped once over the stretch the edits
  // span, then textChanged is sent once for that stretch and
  // scrollCaretRequested once if it was asked. So a run of replacements in
  // one long paragraph re-wraps it once, not once per step. Meanwhile the
  // display-line queries answer from the lines as they stood before the
  // batch (held within the text): nothing should need them then.
  // All or nothing: when an edit of the batch or the re-wrap at its end
  // fails, or the batch ends because of an exception, every edit of the
  // batch is taken back (text, selection, undo history, modified flag), from
  // a journal of the bytes they removed and room kept for taking them back.
  class EditBatch {
   public:
    explicit EditBatch(EditModel& model);
    // Passes on an error of the re-wrap or of an observer, unless the batch
    // ends because of another exception.
    ~EditBatch() noexcept(false);
    EditBatch(const EditBatch&) = delete;
    EditBatch& operator=(const EditBatch&) = delete;

   private:
    EditModel& model_;
    int exceptions_;
  };

  // Throws std::logic_error unless every index, the rows and the
  // selection (on caret stops) are consistent. For tests: outside a batch.
  void Check() const;

  // For tests, which bound what an edit costs the layout: bytes laid out into
  // rows so far (loads, re-wraps, edits).
  ByteOffset WrappedBytes() const;

  // --- notifications, called after the change is complete (textChanging before it) ---
  struct Observer {
    std::function<void()> selectionChanged;              // selection or caret moved
    std::function<void(ByteOffset from, ByteOffset removed, ByteOffset inserted)> textChanged;
    std::function<void()> scrollCaretRequested;          // SetSelectionLength asks this
    std::function<void()> layoutChanged;                 // rows re-wrapped
    // Before a text change, while the bytes to be replaced are still there.
    std::function<void(ByteOffset from, ByteOffset removed)> textChanging;
  };
  void SetObserver(Observer observer);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tekpal
