#pragma once
// Display lines: where each paragraph of a TextBuffer breaks into screen rows
// at a width, measured through a WidthMeasurer.
//
// Model: the line starts s0 = 0 < s1 < ... of every display line, the last one
// included even when it is empty (after a final line break, or for an empty
// text). A line runs to the next line's start; a paragraph's last line holds
// its line break (CR LF, LF or CR, as TextBuffer.h counts them).
// Without a measurer every paragraph is one line.
//
// Rule for one line: characters are laid out left to right (tabs advance to
// the next tab stop); at the first character that does not fit, the line
// breaks at the last break opportunity after its start (CanBreakBetween in
// CharClass.h), or before that character when there is none. A line holds at
// least one character; ASCII spaces and tabs may pass the right edge.
//
// Edits are recorded by Shift (line starts inside the removed bytes go, later
// ones move) and re-wrapped by Settle, which restarts at the first line whose
// layout looked at a byte changed since the last Settle (a line's layout
// depends only on the bytes from its start to the longest character's length
// past the start of the first character that did not fit, or to the byte after
// the CR that ends it), and stops as soon as a new line start lands on an old one
// that lies after every change: from there on the old lines are the new ones,
// shifted. A run of edits recorded before one Settle (a Replace All in one
// long paragraph) re-wraps the stretch they span once, not once per edit.
// Until then the lines stand as they were, shifted past the edits: starts
// still increase and lie in the text, but need not fit it. The starts live in
// a Partitioning (CompactStarts.h), so the shift costs O(1) amortised for edits near each other.
//
// Costs (n = text bytes, L = lines; a line laid out costs O(its bytes), or
// O(log n) without a measurer, its end found through the buffer's line-break index):
//   Lines, LineStart ................... O(1) amortised
//   LineFromOffset ..................... O(log L)
//   Rebuild ............................ O(n); 4 bytes a line (8 from 4 GiB), sized
//                                        from the lines of its first MiB
//   Shift .............................. O(log L + starts removed) amortised
//   Settle ............................. O(bytes of the lines re-wrapped + log L):
//                                        the changed stretch and the lines around it
//   Update (Shift then Settle) ......... the same
//   Check .............................. O(n)
//   XFromOffset, OffsetFromX ........... O(line)
// Memory besides the line starts: with a measurer, two caches of advances of
// 256 KiB each (by the bytes' key and by code point), whatever the text.
// Out-of-range lines and offsets are clamped.
#include <cstdint>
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
  WrapLayout();

  // The measurer is kept by pointer (null: no wrapping). Call Rebuild next.
  void SetMeasurer(const WidthMeasurer* measurer, Pixels width);
  // Wraps the whole text, given in one piece in `encoding`; reads nothing
  // else of this layout's state but the measurer and width. (Every other
  // call reads the encoding from the text buffer.)
  void Rebuild(std::string_view text, Encoding encoding);
  // After `text` had `removed` bytes at `pos` replaced by `inserted` bytes.
  void Update(const TextBuffer& text, ByteOffset pos, ByteOffset removed, ByteOffset inserted);
  // The same edit, recorded without re-wrapping.
  void Shift(ByteOffset pos, ByteOffset removed, ByteOffset inserted);
  // Re-wraps what the edits recorded since the last Settle changed.
  void Settle(const TextBuffer& text);
  bool Settled() const { return !changed_.any; }
  // Bytes laid out so far by Rebuild and Settle: what edits cost the layout.
  ByteOffset WrappedBytes() const { return wrappedBytes_; }

  // Throws std::logic_error unless the starts increase from 0 to the text's
  // length and, once settled, equal a wrap of the whole text from scratch.
  void Check(const TextBuffer& text) const;

  LineIndex Lines() const { return lines_.Partitions(); }
  LineIndex LineFromOffset(ByteOffset pos) const;
  ByteOffset LineStart(LineIndex line) const;

  Pixels XFromOffset(const TextBuffer& text, LineIndex line, ByteOffset pos) const;
  // The character boundary on `line` nearest to `x`, before the line's break.
  ByteOffset OffsetFromX(const TextBuffer& text, LineIndex line, Pixels x) const;
  // End of `line`'s text: its next line's start, less a line break that ends it.
  ByteOffset LineEnd(const TextBuffer& text, LineIndex line) const;

  // One line laid out from `start`: where it ends (the next line's start) and
  // one past the last position its layout looked at (Length() + 1 when it saw
  // the end of the text).
  struct Line {
    ByteOffset end;
    ByteOffset readEnd;
    bool paragraphEnd;  // ended by a line break
  };
  Line WrapLine(const TextBuffer& text, ByteOffset start) const;

 private:
  // WrapLine over any byte source with operator[] and Length(), compiled per
  // encoding's rules (CharRules.h).
  template <class Bytes>
  Line WrapLineIn(Encoding encoding, const Bytes& text, ByteOffset start) const;
  // The starts of every line of the whole `text`, then its end, in one vector.
  template <class Start, class Bytes>
  std::vector<Start> GatherStarts(const Bytes& text, Encoding encoding) const;
  // `keyed` is KeyedFor(encoding, Rules::kKeys).
  template <class Rules, class Bytes>
  Line WrapLineBy(const Rules& rules, const std::int32_t* keyed, const Bytes& text, ByteOffset start) const;
  // The entry of keyed_ for the character at q (of `length` bytes) at x,
  // cached unless it is a tab, whose advance depends on x. Out of line: the
  // wrap loop keeps its state in registers.
  template <class Rules, class Bytes>
  [[gnu::noinline]] std::int32_t MeasureKeyed(const Bytes& text, ByteOffset q, int length, Pixels x) const;
  // keyed_, made ready for `keys` keys of `encoding`: O(keys) when the
  // encoding changes, O(1) otherwise.
  std::int32_t* KeyedFor(Encoding encoding, std::uint32_t keys) const;

  Pixels Advance(CharCode code) const;
  Pixels NextTabStop(Pixels x) const;

  const WidthMeasurer* measurer_ = nullptr;
  Pixels width_ = 0;
  Pixels tabWidth_ = 1;
  mutable std::vector<std::int32_t> advances_;  // by BMP code point; -1 until measured, and always for a tab
  mutable std::unordered_map<CharCode, std::int32_t> outerAdvances_;  // other codes
  // The wrap loop's one read per character: advance << 8 | traits, by the
  // character's key in keyedEncoding_ (CharRules.h); -1 until measured, and
  // always for a tab.
  mutable std::vector<std::int32_t> keyed_;
  mutable Encoding keyedEncoding_ = Encoding::kShiftJis;
  CompactStarts<std::uint32_t> lines_;          // display line starts; the end is the text length
  ChangedRange changed_;                        // the edits since the last Settle
  ByteOffset wrappedBytes_ = 0;
};

}  // namespace tekpal
