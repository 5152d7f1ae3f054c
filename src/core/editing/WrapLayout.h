#pragma once
// Rows: where each paragraph of a TextBuffer breaks into screen rows
// at a width, measured through a WidthMeasurer.
//
// Model: the row starts s0 = 0 < s1 < ... of every row, the last one
// included even when it is empty (after a final line break, or for an empty
// text). A row runs to the next row's start; a paragraph's last row holds
// its line break (CR LF, LF or CR, as TextBuffer.h counts them).
// Without a measurer every paragraph is one row.
//
// Rule for one row: characters are laid out left to right (tabs advance to
// the next tab stop); at the first character that does not fit, the row
// breaks at the last break opportunity after its start (CanBreakBetween in
// CharClass.h), or before that character when there is none. A row holds at
// least one character; ASCII spaces and tabs may pass the right edge.
//
// Storage: the row starts only at anchors, each the first row start at
// least kAnchorBytes past the anchor before it (the first one at 0), with
// the rows before each anchor; both in Partitionings, 32 bits an entry while
// they fit (CompactStarts.h), so that an edit shifts those after it lazily.
// The rows of a span (from one anchor to the next) are laid out from its
// anchor when asked, as many as it counts: each ending where its layout ends
// it, the last one at the next anchor (at the end of the text, after the
// last anchor). The rows of the last span or two laid out are kept until
// the next edit, so that painting and caret moves over rows near each other
// lay a span out once. So the memory is O(n / kAnchorBytes) whatever the
// rows, and a row start costs a span's layout, O(kAnchorBytes + a row).
//
// Edits are recorded by Shift (anchors inside the removed bytes go, later
// ones move) and re-wrapped at once, from the first row whose layout looked
// at a byte the edit changed (a row's layout depends only on the bytes from
// its start to the longest character's length past the start of the first
// character that did not fit, or to the byte after the CR that ends it),
// until a new row start lands on an old anchor past the edit: from there on
// the old rows are the new ones, shifted. A re-wrap lays out about
// kSettleBytes at most: in a long paragraph whose rows never come in step
// again (a line of letters without a break opportunity, one character
// inserted), an edit would otherwise re-wrap it to its end. It then makes
// the row start where it stopped an anchor, and lays out from there to the
// next old anchor (a single row when that is more than kAnchorBytes away, as
// in a long text pasted); Settle goes on from there later. Until then the
// rows after that anchor are laid out from the old anchors: their starts
// increase and lie in the text, but need not be those of a fresh wrap. A run
// of edits recorded before one Update (a Replace All in one long paragraph,
// given as one change) re-wraps what it spans once.
//
// Costs (n = text bytes, A = anchors, about n / kAnchorBytes; a row laid
// out costs O(its bytes), or O(log n) without a measurer, its end found
// through the buffer's line-break index; a span laid out, O(kAnchorBytes
// + a row)):
//   RowCount ........................... O(1)
//   RowStart, RowFromOffset ............ O(log A), and a span laid out unless it
//                                        is one of the last two laid out
//   Rebuild ............................ O(n); shared (below) past its first MiB
//   Update ............................. O(bytes of the rows re-wrapped + a span + log A),
//                                        at most kSettleBytes and a row; bytes added at
//                                        the end O(them + a span), shared (below)
//   Settle ............................. the same, from where the last one stopped
//   Check .............................. O(n)
//   XFromOffset, OffsetFromX ........... O(row), walked by the RowWalker that painting uses,
//                                        and the row's start
// Memory: 8 bytes an anchor (16 from 4 GiB), about 4 KiB a MiB of text, and
// the rows of two spans (2 * (2 * kAnchorBytes + 2) starts).
// Besides: with a measurer, two caches of advances of
// 256 KiB each (by the bytes' key and by code point), whatever the text, and
// a copy of the first for each helper thread once it has worked.
//
// Shared wraps: text that spans two stretches (kStretch) between line breaks
// is wrapped by this thread and helpers (HelperThread.h), one fewer than the
// usable cores (Cores.h) up to kMostHelpers and one fewer than the
// stretches, taking stretches in turn; an append leaves one more core, at
// least one helper, to the thread that reads what comes next (a load's: on
// eight cores, its open is a tenth quicker so). A helper asks no measurer (a font
// belongs to the thread that uses it): it lays rows out with a copy of the
// advances this thread has learnt (copied again when it learnt more), and
// leaves a paragraph from the first row holding a character it does not know
// yet to this thread, which learns it.
// Out-of-range rows and offsets are clamped.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ChangedRange.h"
#include "CharCode.h"
#include "CompactStarts.h"
#include "TextBuffer.h"
#include "TextTypes.h"
#include "WidthMeasurer.h"

namespace tekpal {

class WrapLayout {
 public:
  // An append is shared between threads in stretches of about this many
  // bytes, each from a paragraph's start: every paragraph wraps alike whatever
  // comes before it.
  static constexpr ByteOffset kStretch = ByteOffset{64} << 10;
  // A re-wrap stops after a row that ends this many bytes, less a span's,
  // or more past its first.
  static constexpr ByteOffset kSettleBytes = ByteOffset{1} << 20;
  // Past this many helpers, a load's pieces come no faster than they wrap.
  static constexpr unsigned kMostHelpers = 7;
  // Anchors (above) are this many bytes apart or more: a span lays out in a
  // few microseconds.
  static constexpr ByteOffset kAnchorBytes = 2048;

  // `anchorBytes`: kAnchorBytes, or fewer in tests, for many spans in a short text.
  explicit WrapLayout(ByteOffset anchorBytes = kAnchorBytes);
  ~WrapLayout();
  WrapLayout(WrapLayout&&) noexcept;
  WrapLayout& operator=(WrapLayout&&) noexcept;

  // The measurer is kept by pointer (null: no wrapping). Call Rebuild next.
  void SetMeasurer(const WidthMeasurer* measurer, Pixels width);
  // Wraps the whole text, given in one piece in `encoding`; reads nothing
  // else of this layout's state but the measurer and width. (Every other
  // call reads the encoding from the text buffer.) The anchors are held in
  // 32 bits when a text of `expected` bytes (a load's first piece grows to
  // that) fits in them.
  void Rebuild(std::string_view text, Encoding encoding, ByteOffset expected = 0);
  // After `text` had `removed` bytes at `pos` replaced by `inserted` bytes.
  // Bytes added at the end (a load's next piece) are wrapped in one run from
  // the last row they change, also while rows wait for a Settle. When it throws, the
  // rows are as they were, for the text before the edit.
  void Update(const TextBuffer& text, ByteOffset pos, ByteOffset removed, ByteOffset inserted);
  // Begins that Update once `text` holds the new bytes, before its indexes
  // are brought up to date: for bytes added at the end, the helper wraps
  // stretches of them meanwhile, reading only the bytes; they and this
  // layout must stay where they are until the Update. CancelUpdate, where
  // the text's change failed, stops it; the rows are as they were. An
  // update begun twice is a std::logic_error, and Check fails while one is begun.
  void BeginUpdate(const TextBuffer& text, ByteOffset pos, ByteOffset removed, ByteOffset inserted);
  void CancelUpdate();
  // Re-wraps what the edits' re-wraps left, from where the last one stopped,
  // up to about kSettleBytes (Settled tells whether more is left); when it
  // throws, nothing changed.
  void Settle(const TextBuffer& text);
  bool Settled() const { return !changed_.any; }
  // For tests (through EditModel::WrappedBytes): bytes laid out so far by
  // Rebuild, appends and re-wraps, what edits cost the layout.
  ByteOffset WrappedBytes() const { return wrappedBytes_; }

  // Throws std::logic_error unless the anchors increase from 0 to the text's
  // length, each span lays out into the rows it counts and, once settled,
  // the rows equal a wrap of the whole text from scratch.
  void Check(const TextBuffer& text) const;

  RowIndex RowCount() const { return rowsBefore_.Start(rowsBefore_.Partitions()); }
  RowIndex RowFromOffset(const TextBuffer& text, ByteOffset pos) const;
  ByteOffset RowStart(const TextBuffer& text, RowIndex row) const;

  Pixels XFromOffset(const TextBuffer& text, RowIndex row, ByteOffset pos) const;
  // The character boundary on `row` nearest to `x`, before the row's break.
  ByteOffset OffsetFromX(const TextBuffer& text, RowIndex row, Pixels x) const;
  // End of `row`'s text: its next row's start, less a line break that ends it.
  ByteOffset RowEnd(const TextBuffer& text, RowIndex row) const;

  // One row laid out from `start`: where it ends (the next row's start) and
  // one past the last position its layout looked at (Length() + 1 when it saw
  // the end of the text).
  struct Row {
    ByteOffset end;
    ByteOffset readEnd;
    bool paragraphEnd;  // ended by a line break
  };
  Row WrapRow(const TextBuffer& text, ByteOffset start) const;

 private:
  // What one thread lays rows out with: its measurer (none for the helper)
  // and the caches of its answers.
  struct Measures {
    const WidthMeasurer* measurer = nullptr;
    std::vector<std::int32_t> advances;  // by BMP code point; -1 until measured, and always for a tab
    std::unordered_map<CharCode, std::int32_t> outerAdvances;  // other codes
    // The wrap loop's one read per character: advance << 8 | traits, by the
    // character's key in keyedEncoding (CharKeys, CharStarts.h); -1 until
    // measured, and always for a tab.
    std::vector<std::int32_t> keyed;
    Encoding keyedEncoding = Encoding::kShiftJis;
    std::uint64_t learnt = 0;  // entries written into keyed

    void Reset(const WidthMeasurer* with);
  };
  // The helper threads, each with its copy of the keyed advances, made on the
  // first append they share, and the stretches they share.
  struct Helper;
  struct Worker;
  struct Shared;
  // A row: its span, its place in it, its number and its start.
  struct RowAt {
    std::ptrdiff_t span;
    RowIndex inSpan, row;
    ByteOffset start;
  };
  // The rows of a span laid out (above), while `span` is not -1.
  struct SpanRows {
    std::ptrdiff_t span = -1;
    RowIndex first = 0, count = 0;  // the span's first row and its rows
    ByteOffset anchor = 0, end = 0;
    bool last = false;  // the span runs to the end of the text
    std::vector<ByteOffset> starts;  // count of them, or fewer while an edit's re-wrap waits
  };
  // The rows after a row start as a re-wrap finds them: the anchors among
  // them and the rows before each, counted from that row.
  struct Run;
  // An append begun: the rows after `at` are to be wrapped again, shared
  // with the helper or not.
  struct Begun {
    RowAt at;
    bool shared;
  };

  // WrapRow over any byte source with operator[] and Length(), compiled per
  // encoding's rules (CharRules.h).
  template <class Bytes>
  Row WrapRowIn(Encoding encoding, const Bytes& text, ByteOffset start) const;
  // Calls add(start) for the start of every row after the one that starts at
  // `from` (a row's or a paragraph's start), to `to` (a paragraph's start, or
  // the end of `text`), measured with `measures`. Returns `to`, or without a
  // measurer the start of the first row holding a character not in
  // measures.keyed, where it stopped.
  template <class Bytes, class Add>
  ByteOffset ForEachRowStart(Measures& measures, const Bytes& text, Encoding encoding, ByteOffset from, ByteOffset to,
                             Add&& add) const;
  // An edit recorded without re-wrapping (Update's first part); when it
  // throws, nothing changed.
  void Shift(ByteOffset pos, ByteOffset removed, ByteOffset inserted);
  // Re-wraps from the first row whose layout read a byte of `changed` until
  // in step past it, to the end or to about kSettleBytes; returns what is
  // left of it. When it throws, nothing changed.
  ChangedRange Rewrap(const TextBuffer& text, ChangedRange changed);
  // After a re-wrap stopped at `start`: the rows from there to the old
  // anchor `next` added to `run`; returns the bytes laid out.
  ByteOffset RunToAnchor(const TextBuffer& text, Run& run, ByteOffset start, std::ptrdiff_t next) const;
  // The first row whose layout read a byte at or after `pos`, or the one
  // holding it.
  RowAt RestartRow(const TextBuffer& text, ByteOffset pos) const;
  // The row before `at` (at.row > 0).
  RowAt RowBefore(const TextBuffer& text, const RowAt& at) const;
  // Replaces the rows after `at`, to the old anchor numbered `next` (the
  // end: anchors_.Partitions()), by those of `run`, which lands on it. When
  // it throws, nothing changed.
  void Splice(const TextBuffer& text, const RowAt& at, Run& run, std::ptrdiff_t next);
  // The rows of `span`, laid out now or kept from before.
  const SpanRows& RowsOf(const TextBuffer& text, std::ptrdiff_t span) const;
  // Lays out the rows of `span` into `rows`.
  void LayOut(const TextBuffer& text, SpanRows& rows, std::ptrdiff_t span) const;
  // Drops the spans' rows kept, after a change.
  void Forget() const;
  // Update for `added` bytes at the end of the text, in two parts.
  void BeginAppend(const TextBuffer& text, ByteOffset added);
  void FinishAppend(const TextBuffer& text);
  // Starts the helpers on the rows after `from` (a row's start) to the end of
  // the text, whose bytes from `from` on are `tail`, cut into stretches,
  // leaving `busy` cores to other threads; false when there are not two, or no thread.
  bool StartSharing(std::string_view tail, Encoding encoding, ByteOffset from, unsigned busy);
  // Takes stretches beside the helpers until none is left, then waits for them;
  // calls add(start) for every start in order.
  template <class Add>
  void JoinSharing(Add&& add);
  // Wraps the next stretch until none is left, calling then() after each.
  template <class Then>
  void Share(Measures& measures, Then&& then);
  // Ends the helpers' share at once.
  void StopSharing();
  // Waits for the helpers started on the share; throws the first failure.
  void FinishWorkers();
  // Gathers the rows after the start of the whole `text` into `run`.
  void GatherStarts(std::string_view text, Encoding encoding, Run& run);
  // `keyed` is KeyedFor(measures, encoding, rules). A row
  // holding a character that `measures` cannot measure comes back as {start, ...}.
  template <class Rules, class Bytes>
  Row WrapRowBy(const Rules& rules, Measures& measures, const std::int32_t* keyed, const Bytes& text,
                ByteOffset start) const;
  // WrapRowBy's rows from `start` in turn, each given to onRow(its start,
  // the row) while it returns true (and the row is not one that holds a
  // character not measured, or the last).
  template <class Rules, class Bytes, class OnRow>
  [[gnu::flatten]] void LayRowsBy(const Rules& rules, Measures& measures, const std::int32_t* keyed, const Bytes& text,
                                  ByteOffset start, OnRow&& onRow) const;
  // The entry of measures.keyed for the character at q (of `length` bytes) at x,
  // cached unless it is a tab, whose advance depends on x; kUnmeasured
  // without a measurer, but for a tab. Out of line: the wrap loop keeps its
  // state in registers.
  template <class Rules, class Bytes>
  [[gnu::noinline]] std::int32_t MeasureKeyed(Measures& measures, const Bytes& text, ByteOffset q, int length,
                                              Pixels x) const;
  // measures.keyed, made ready for the keys of `rules` (CharKeys) in
  // `encoding`: O(keys) when the encoding changes, O(1) otherwise.
  template <class Rules>
  static std::int32_t* KeyedFor(Measures& measures, Encoding encoding, const Rules& rules);

  static Pixels Advance(Measures& measures, CharCode code);
  // A RowWalker over `row` of `text`, with this layout's advances.
  template <class Bytes>
  auto WalkRow(const Bytes& text, RowIndex row) const;
  Pixels NextTabStop(Pixels x) const;

  const WidthMeasurer* measurer_ = nullptr;
  Pixels width_ = 0;
  Pixels tabWidth_ = 1;
  ByteOffset anchorBytes_;
  mutable Measures measures_;  // this thread's
  std::unique_ptr<Helper> helper_;
  std::optional<Begun> begun_;
  CompactStarts<std::uint32_t> anchors_;     // the end is the text length
  CompactStarts<std::uint32_t> rowsBefore_;  // each anchor's; the end is RowCount()
  mutable std::array<SpanRows, 2> spans_;    // the last laid out, the one before
  ChangedRange changed_;                     // the edits not re-wrapped yet
  ByteOffset wrappedBytes_ = 0;
};

}  // namespace tekpal
