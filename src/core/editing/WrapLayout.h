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
// Edits are recorded by Shift (row starts inside the removed bytes go, later
// ones move) and re-wrapped by Settle, which restarts at the first row whose
// layout looked at a byte changed since the last Settle (a row's layout
// depends only on the bytes from its start to the longest character's length
// past the start of the first character that did not fit, or to the byte after
// the CR that ends it), and stops as soon as a new row start lands on an old one
// that lies after every change: from there on the old rows are the new ones,
// shifted. A run of edits recorded before one Settle (a Replace All in one
// long paragraph) re-wraps the stretch they span once, not once per edit.
// A Settle lays out about kSettleBytes at most and leaves the rest to the
// next one (from the row where it stopped): in a long paragraph whose rows
// never come in step again (a line of letters without a break opportunity,
// one character inserted), an edit would otherwise re-wrap it to its end.
// Until then the rows stand as they were, shifted past the edits: starts
// still increase and lie in the text, but need not fit it. The starts live in
// a Partitioning, 32 bits a start below 4 GiB (CompactStarts.h), so the
// shift costs O(1) amortised for edits near each other.
//
// Costs (n = text bytes, L = rows; a row laid out costs O(its bytes), or
// O(log n) without a measurer, its end found through the buffer's line-break index):
//   RowCount, RowStart ................. O(1) amortised
//   RowFromOffset ...................... O(log L)
//   Rebuild ............................ O(n); 4 bytes a row (8 from 4 GiB), sized
//                                        from the rows of its first MiB; shared (below)
//                                        past that MiB
//   Shift .............................. O(log L + starts removed) amortised
//   Settle ............................. O(bytes of the rows re-wrapped + log L),
//                                        at most kSettleBytes and a row:
//                                        the changed stretch and the rows around it
//   Update (Shift then Settle) ......... the same; bytes added at the end O(them + last row),
//                                        shared (below)
//   Check .............................. O(n)
//   XFromOffset, OffsetFromX ........... O(row), walked by the RowWalker that painting uses
// Memory besides the row starts: with a measurer, two caches of advances of
// 256 KiB each (by the bytes' key and by code point), whatever the text, and
// a copy of the first for each helper thread once it has worked.
//
// Shared wraps: text that spans two stretches (kStretch) between line breaks
// is wrapped by this thread and helpers (HelperThread.h), one fewer than the
// usable cores (Cores.h) up to kMostHelpers and one fewer than the
// stretches, taking stretches in turn. A helper asks no measurer (a font
// belongs to the thread that uses it): it lays rows out with a copy of the
// advances this thread has learnt (copied again when it learnt more), and
// leaves a paragraph from the first row holding a character it does not know
// yet to this thread, which learns it.
// Out-of-range rows and offsets are clamped.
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
  // A Settle stops after a row that ends this many bytes or more past its first.
  static constexpr ByteOffset kSettleBytes = ByteOffset{1} << 20;
  // Past this many helpers, a load's pieces come no faster than they wrap.
  static constexpr unsigned kMostHelpers = 7;

  WrapLayout();
  ~WrapLayout();
  WrapLayout(WrapLayout&&) noexcept;
  WrapLayout& operator=(WrapLayout&&) noexcept;

  // The measurer is kept by pointer (null: no wrapping). Call Rebuild next.
  void SetMeasurer(const WidthMeasurer* measurer, Pixels width);
  // Wraps the whole text, given in one piece in `encoding`; reads nothing
  // else of this layout's state but the measurer and width. (Every other
  // call reads the encoding from the text buffer.) The row starts get room
  // for a text that grows to `expected` bytes (a load's first piece) at the
  // density of its first MiB.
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
  // Re-wraps what the edits recorded since the last Settle changed, up to
  // about kSettleBytes (Settled tells whether more is left); when it throws,
  // nothing changed.
  void Settle(const TextBuffer& text);
  bool Settled() const { return !changed_.any; }
  // For tests (through EditModel::WrappedBytes): bytes laid out so far by
  // Rebuild and Settle, what edits cost the layout.
  ByteOffset WrappedBytes() const { return wrappedBytes_; }

  // Throws std::logic_error unless the starts increase from 0 to the text's
  // length and, once settled, equal a wrap of the whole text from scratch.
  void Check(const TextBuffer& text) const;

  RowIndex RowCount() const { return rows_.Partitions(); }
  RowIndex RowFromOffset(ByteOffset pos) const;
  ByteOffset RowStart(RowIndex row) const;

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
    // character's key in keyedEncoding (CharRules.h); -1 until measured, and
    // always for a tab.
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
  // An append begun: the rows after `row` are to be wrapped again, shared
  // with the helper or not.
  struct Begun {
    RowIndex row;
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
  // Update for `added` bytes at the end of the text, in two parts.
  void BeginAppend(const TextBuffer& text, ByteOffset added);
  void FinishAppend(const TextBuffer& text);
  // Starts the helpers on the rows after `from` (a row's start) to the end of
  // the text, whose bytes from `from` on are `tail`, cut into stretches;
  // false when there are not two, or no thread.
  bool StartSharing(std::string_view tail, Encoding encoding, ByteOffset from);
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
  // The starts of every row of the whole `text`, then its end, in one vector.
  template <class Start>
  std::vector<Start> GatherStarts(std::string_view text, Encoding encoding, ByteOffset expected);
  // `keyed` is KeyedFor(measures, encoding, Rules::kKeys). A row holding a
  // character that `measures` cannot measure comes back as {start, ...}.
  template <class Rules, class Bytes>
  Row WrapRowBy(const Rules& rules, Measures& measures, const std::int32_t* keyed, const Bytes& text,
                ByteOffset start) const;
  // The entry of measures.keyed for the character at q (of `length` bytes) at x,
  // cached unless it is a tab, whose advance depends on x; kUnmeasured
  // without a measurer, but for a tab. Out of line: the wrap loop keeps its
  // state in registers.
  template <class Rules, class Bytes>
  [[gnu::noinline]] std::int32_t MeasureKeyed(Measures& measures, const Bytes& text, ByteOffset q, int length,
                                              Pixels x) const;
  // measures.keyed, made ready for `keys` keys of `encoding`: O(keys) when
  // the encoding changes, O(1) otherwise.
  static std::int32_t* KeyedFor(Measures& measures, Encoding encoding, std::uint32_t keys);

  static Pixels Advance(Measures& measures, CharCode code);
  // A RowWalker over `row` of `text`, with this layout's advances.
  template <class Bytes>
  auto WalkRow(const Bytes& text, RowIndex row) const;
  Pixels NextTabStop(Pixels x) const;

  const WidthMeasurer* measurer_ = nullptr;
  Pixels width_ = 0;
  Pixels tabWidth_ = 1;
  mutable Measures measures_;  // this thread's
  std::unique_ptr<Helper> helper_;
  std::optional<Begun> begun_;
  CompactStarts<std::uint32_t> rows_;  // row starts; the end is the text length
  ChangedRange changed_;               // the edits since the last Settle
  ByteOffset wrappedBytes_ = 0;
};

}  // namespace tekpal
