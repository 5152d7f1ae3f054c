#pragma once
// The document bytes with the indexes every query needs.
//
// Model: a byte string (code page 932, line breaks CR LF; the buffer itself
// stores any bytes). Positions are byte offsets 0..Length(). A paragraph is
// the text up to and including a LF, or after the last LF.
//
// Two ways of cutting the bytes into characters are indexed: the counting
// rule (CharCount.h, what the counter shows) and the edit area's characters
// (Cp932.h: a lead byte pairs only with a trail byte), which are what the
// text is shown and read out as. The second index is built by the first query
// of it (O(n) once) and kept from then on, so a text nobody reads out pays
// nothing for it.
//
// Storage: the bytes in a gap buffer, cut into blocks of about blockSize
// bytes (none empty unless the text is). Per block: its start, its LF count
// and, for each way of cutting, the number of characters that begin in it,
// each kept as a running total in a Partitioning so that an edit shifts the
// totals after it lazily; and whether a character begun in the block before
// takes its first byte. The position after a byte that is not a lead byte
// always begins a character, so an edit recounts its own blocks and then the
// following ones only while that carry changes.
//
// Costs (n = Length(), B = blockSize, k = bytes of the edit or result):
//   Length, operator[] ................................ O(1)
//   Replace ............................................ O(k + B + log n) plus
//                                                        moving the gap to the edit
//   SetText ............................................ O(n), no copy of the bytes; the
//                                                        indexes built beside `meanwhile`
//   CountCharacters, ParagraphFromOffset, ParagraphStart O(B + log n)
//   CountShownCharacters, OffsetOfShownCharacter ....... O(B + log n); the first O(n)
//   CountWithReplacement ............................... O(k + B + log n)
//   Find ............................................... O(range), a memory scan (ByteSearch.h)
//   Range .............................................. O(k)
// Positions out of range are clamped to 0..Length().
#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "CharCount.h"
#include "Partitioning.h"
#include "SplitVector.h"
#include "TextTypes.h"

namespace tekpal {

class TextBuffer {
 public:
  TextBuffer(const LeadByteSet& leadBytes, ByteOffset blockSize);

  ByteOffset Length() const { return bytes_.Length(); }
  std::size_t size() const { return static_cast<std::size_t>(Length()); }
  // The byte at 0 <= pos < Length(); unchecked.
  unsigned char operator[](ByteOffset pos) const { return static_cast<unsigned char>(bytes_[pos]); }

  std::string Range(ByteOffset from, ByteOffset to) const;
  // The text as at most two contiguous pieces, in order.
  void ForEachPiece(const std::function<void(std::string_view)>& visit) const;

  // The whole text in one piece; moves the gap to the end (O(bytes after it)).
  std::string_view Contiguous();

  // Replaces the text, adopting its bytes. `meanwhile`, when given, is called
  // with the new bytes while the indexes are built: on another thread for a
  // text of kParallelBytes or more, so it must not touch this buffer; an
  // exception from it is passed on once the indexes are done.
  static constexpr ByteOffset kParallelBytes = ByteOffset{1} << 20;
  void SetText(std::string text, const std::function<void(std::string_view)>& meanwhile = {});
  // Replaces `removed` bytes at `pos` by `bytes`.
  void Replace(ByteOffset pos, ByteOffset removed, std::string_view bytes);

  // Characters by the counting rule that begin within the first `limit` bytes.
  CharIndex CountCharacters(ByteOffset limit) const;
  // CountCharacters(Length()) of the text that Replace(pos, removed, bytes)
  // would leave, without changing anything; O(k + B + log n) plus the run of
  // lead bytes after the replaced range.
  CharIndex CountWithReplacement(ByteOffset pos, ByteOffset removed, std::string_view bytes) const;

  // The edit area's characters (Cp932.h) that begin within the first `limit`
  // bytes, and the inverse: where the character numbered `index` begins
  // (Length() for an index at or past the last one).
  CharIndex CountShownCharacters(ByteOffset limit) const;
  ByteOffset OffsetOfShownCharacter(CharIndex index) const;

  LineIndex ParagraphCount() const { return breaks_.Start(breaks_.Partitions()) + 1; }
  LineIndex ParagraphFromOffset(ByteOffset pos) const;
  ByteOffset ParagraphStart(LineIndex paragraph) const;

  // First byte-for-byte occurrence of a non-empty `needle` lying wholly in
  // [from, to); -1 when none.
  ByteOffset Find(std::string_view needle, ByteOffset from, ByteOffset to) const;

 private:
  using Index = std::ptrdiff_t;

  // The ways of cutting bytes into characters: a lead byte of the counting
  // rule with any byte but 0x00 after it, or a lead byte of the code page with
  // a trail byte after it (Cp932.h).
  enum Cut { kCounted, kShown, kCuts };
  // Characters of one cut beginning before each block, and per block whether
  // its first byte ends a character begun before it (1) or not (0).
  struct CharIndexes {
    Partitioning<CharIndex> starts;
    SplitVector<char> carry;
  };

  ByteOffset Clamp(ByteOffset pos) const;
  ByteOffset BlockEnd(Index block) const { return blocks_.Start(block + 1); }
  // The block holding the byte before `pos` (block 0 for pos 0).
  Index BlockBefore(ByteOffset pos) const { return blocks_.PartitionFromPosition(pos > 0 ? pos - 1 : 0); }
  // The walk of `cut` from the character start p to limit over bytes indexed
  // by offset (a pointer, or this buffer across its gap; all of
  // [p, min(limit + 1, length)) readable): the characters begun, and in
  // walkEnd where the walk stopped (limit, or limit + 1 when the last
  // character began at limit - 1 takes two bytes).
  template <Cut cut, class Bytes>
  CharIndex WalkBy(const Bytes& bytes, ByteOffset p, ByteOffset limit, ByteOffset length, ByteOffset* walkEnd) const;
  template <class Bytes>
  CharIndex Walk(Cut cut, const Bytes& bytes, ByteOffset p, ByteOffset limit, ByteOffset length,
                 ByteOffset* walkEnd) const {
    return cut == kCounted ? WalkBy<kCounted>(bytes, p, limit, length, walkEnd)
                           : WalkBy<kShown>(bytes, p, limit, length, walkEnd);
  }
  // Characters of `cut` beginning in [p .. limit), p a character start.
  CharIndex CountFrom(Cut cut, ByteOffset p, ByteOffset limit, ByteOffset* walkEnd) const;
  // Characters of `cut` beginning in [start of `block` .. limit), limit inside the block.
  CharIndex CountInBlock(Cut cut, Index block, ByteOffset limit, ByteOffset* walkEnd) const;
  // The ways of cutting indexed now: the counted one, and the shown one once asked for.
  int Cuts() const { return shownIndexed_ ? kCuts : 1; }
  void IndexShown() const;
  CharIndex Count(Cut cut, ByteOffset limit) const;
  bool Matches(ByteOffset pos, std::string_view needle) const;
  // Bytes [from, to) when they lie on one side of the gap, else null.
  const char* Span(ByteOffset from, ByteOffset to) const;
  LineIndex CountLineBreaks(ByteOffset from, ByteOffset to) const;
  void ResetIndexes();
  void BuildIndexes();
  void InsertBlock(Index block, ByteOffset start);
  void RemoveBlock(Index block);  // joins it into the block before
  // Joins a short block `first` to a neighbour and cuts a long one to the
  // block size; `first` becomes the first block of the result, and the last
  // one is returned.
  Index Reblock(Index& first);
  // Recounts blocks from `first`, through `last` at least, then while the carry changes.
  void Recount(Index first, Index last);

  LeadByteSet leadBytes_;
  std::array<bool, 256> lead_{};  // leadBytes_ as a table for the counting walks
  ByteOffset blockSize_;
  SplitVector<char, std::string> bytes_;
  Partitioning<ByteOffset> blocks_;  // block starts; the end is Length()
  Partitioning<LineIndex> breaks_;   // LF bytes before each block
  mutable std::array<CharIndexes, kCuts> chars_;  // the shown one built by IndexShown
  mutable bool shownIndexed_ = false;
};

}  // namespace tekpal
