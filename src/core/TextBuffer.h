#pragma once
// The document bytes with the indexes every query needs.
//
// Model: a byte string (any bytes). Positions are byte offsets 0..Length().
// A line break is a CR LF, a lone LF or a lone CR; a paragraph is the text up
// to and including a line break, or after the last one. So whether a CR ends
// a paragraph depends on the byte after it.
//
// Two ways of cutting the bytes into characters are indexed: the counting
// rule (CharCount.h, what the counter shows) and the edit area's characters
// (Cp932.h: a lead byte pairs only with a trail byte), which are what the
// text is shown and read out as. The second index is built by the first query
// of it (O(n) once) and kept from then on, so a text nobody reads out pays
// nothing for it.
//
// Storage: the bytes in a gap buffer, cut into blocks of about blockSize
// bytes (none empty unless the text is). A byte resynchronises a way of
// cutting when it is not a lead byte that pairs with the byte after it: a
// character always begins right after it, whatever came before. Between two
// such bytes every byte is a lead byte that pairs, so characters begin every
// other byte. Per block: its start, the line breaks whose last byte it holds
// and, for each way of cutting indexed, whether the block holds a
// resynchronising byte and the characters that begin from just after the last
// such byte before the block to just after its own last one (0 when it holds
// none); each kept as a running total in a Partitioning so that an edit shifts
// the totals after it lazily. An edit recounts its own blocks, the one before
// (its last byte may now pair, or be a CR an LF now follows) and, for each way
// of cutting, the next block that holds a resynchronising byte, never the run
// of lead bytes between. The
// blocks holding a byte that is not a code page 932 lead byte are counted
// alike, so that the start of a run of such lead bytes is found as fast.
//
// Costs (n = Length(), B = blockSize, k = bytes of the edit or result):
//   Length, operator[] ................................ O(1)
//   Replace ............................................ O(k + B + log n) plus
//                                                        moving the gap to the edit
//   SetText ............................................ O(n), no copy of the bytes; the
//                                                        indexes built beside `meanwhile`
//   CountCharacters, ParagraphFromOffset, ParagraphStart,
//   LeadRunStart ....................................... O(B + log n)
//   CountShownCharacters, OffsetOfShownCharacter ....... O(B + log n); the first O(n)
//   CountWithReplacement ............................... O(k + B + log n)
//   Find ............................................... O(range), a memory scan (ByteSearch.h)
//   Range .............................................. O(k)
//   Check .............................................. O(n)
// Positions out of range are clamped to 0..Length().
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "CharCount.h"
#include "Cp932.h"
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
  // would leave, without changing anything.
  CharIndex CountWithReplacement(ByteOffset pos, ByteOffset removed, std::string_view bytes) const;

  // The edit area's characters (Cp932.h) that begin within the first `limit`
  // bytes, and the inverse: where the character numbered `index` begins
  // (Length() for an index at or past the last one).
  CharIndex CountShownCharacters(ByteOffset limit) const;
  ByteOffset OffsetOfShownCharacter(CharIndex index) const;

  LineIndex ParagraphCount() const { return breaks_.Start(breaks_.Partitions()) + 1; }
  LineIndex ParagraphFromOffset(ByteOffset pos) const;
  ByteOffset ParagraphStart(LineIndex paragraph) const;

  // The start of the run of code page 932 lead bytes that ends at pos (pos
  // when the byte before it is none): pairs of the edit area begin every
  // other byte from there (Cp932.h).
  ByteOffset LeadRunStart(ByteOffset pos) const { return LastMarkedBefore(kNotLead, Clamp(pos)) + 1; }

  // First byte-for-byte occurrence of a non-empty `needle` lying wholly in
  // [from, to); -1 when none.
  ByteOffset Find(std::string_view needle, ByteOffset from, ByteOffset to) const;

  // Throws std::logic_error unless every index built so far equals one built from scratch.
  void Check() const;
  // Blocks recounted by edits so far, once for each index of characters that
  // recounted it: what edits cost the indexes.
  std::ptrdiff_t RecountedBlocks() const { return recounted_; }

 private:
  using Index = std::ptrdiff_t;
  using BlockCount = std::int32_t;  // 2^31 blocks hold far more than a document: half the memory of an Index

  // The ways of cutting bytes into characters: a lead byte of the counting
  // rule pairs with any byte but 0x00 after it, a lead byte of the code page
  // with a trail byte after it (Cp932.h).
  enum Cut { kCounted, kShown, kCuts };

  ByteOffset Clamp(ByteOffset pos) const;
  ByteOffset BlockEnd(Index block) const { return blocks_.Start(block + 1); }
  // The block holding the byte before `pos` (block 0 for pos 0).
  Index BlockBefore(ByteOffset pos) const { return blocks_.PartitionFromPosition(pos > 0 ? pos - 1 : 0); }
  // Whether b is a lead byte of `cut`, and whether `next` completes a pair
  // begun by one.
  template <Cut cut>
  bool IsLead(unsigned char b) const {
    if constexpr (cut == kCounted) {
      return lead_[b];
    } else {
      return cp932::IsLeadByte(b);
    }
  }
  template <Cut cut>
  static bool Completes(unsigned char next) {
    if constexpr (cut == kCounted) {
      return next != 0;
    } else {
      return cp932::IsTrailByte(next);
    }
  }
  // Whether a lead byte b of `cut` pairs with the byte after it.
  template <Cut cut>
  bool Pairs(unsigned char b, unsigned char next) const {
    return IsLead<cut>(b) && Completes<cut>(next);
  }
  // Whether a character of `cut` starting at q < Length() takes two bytes.
  bool PairsAt(Cut cut, ByteOffset q) const {
    if (q + 1 >= Length()) return false;
    const unsigned char b = (*this)[q], next = (*this)[q + 1];
    return cut == kCounted ? Pairs<kCounted>(b, next) : Pairs<kShown>(b, next);
  }
  // The characters of `cut` begun by a walk from the character start p to
  // limit over bytes indexed by offset (a pointer, or this buffer across its
  // gap; all of [p, min(limit + 1, length)) readable).
  template <Cut cut, class Bytes>
  CharIndex Walk(const Bytes& bytes, ByteOffset p, ByteOffset limit, ByteOffset length) const;
  // Characters of `cut` beginning in [from, to), both character starts.
  template <Cut cut>
  CharIndex CountBetween(ByteOffset from, ByteOffset to) const;
  CharIndex CountBetween(Cut cut, ByteOffset from, ByteOffset to) const {
    return cut == kCounted ? CountBetween<kCounted>(from, to) : CountBetween<kShown>(from, to);
  }
  // Characters of `cut` beginning before limit.
  CharIndex Count(Cut cut, ByteOffset limit) const;
  // Bytes the indexes mark, each with a flag per block: for each way of
  // cutting, its resynchronising bytes (the mark numbered as the cut); and
  // those that are not code page 932 lead bytes, after which a pair of the
  // edit area always begins (kNotLead).
  enum Mark { kCountedResync = kCounted, kShownResync = kShown, kNotLead, kMarks };
  static Mark Resync(Cut cut) { return static_cast<Mark>(cut); }
  bool Marked(Mark mark, ByteOffset q) const {  // q < Length()
    return mark == kNotLead ? !cp932::IsLeadByte((*this)[q]) : !PairsAt(static_cast<Cut>(mark), q);
  }
  // The ways of cutting indexed now: the counted one, and the shown one once asked for.
  int Cuts() const { return shownIndexed_ ? kCuts : 1; }
  bool Indexed(Mark mark) const { return mark != kShownResync || shownIndexed_; }
  // The first and last marked bytes of [from, to), or -1.
  ByteOffset FirstMarkedIn(Mark mark, ByteOffset from, ByteOffset to) const;
  ByteOffset LastMarkedIn(Mark mark, ByteOffset from, ByteOffset to) const;
  // The last marked byte before pos, or -1; the first at or after pos, or -1.
  ByteOffset LastMarkedBefore(Mark mark, ByteOffset pos) const;
  ByteOffset FirstMarkedFrom(Mark mark, ByteOffset pos) const;
  void MarkBlock(Mark mark, Index block, bool marked);
  // Builds the index of `cut` over the blocks as they are, O(n).
  void IndexCut(Cut cut) const;
  void IndexShown() const;

  bool Matches(ByteOffset pos, std::string_view needle) const;
  // Bytes [from, to) when they lie on one side of the gap, else null.
  const char* Span(ByteOffset from, ByteOffset to) const;
  // Line breaks whose last byte lies in [from, to), and whether one ends at q < Length().
  LineIndex CountLineBreaks(ByteOffset from, ByteOffset to) const;
  bool EndsLineBreak(ByteOffset q) const;
  void ResetIndexes();
  void BuildIndexes();
  void InsertBlock(Index block, ByteOffset start);
  void RemoveBlock(Index block);  // joins it into the block before
  // Joins a short block `first` to a neighbour and cuts a long one to the
  // block size; `first` becomes the first block of the result, and the last
  // one is returned.
  Index Reblock(Index& first);
  // Recounts every index of `block`; RecountCut only the characters of `cut`
  // (and its flag). The blocks before it must be counted already.
  void RecountBlock(Index block);
  void RecountCut(Cut cut, Index block);

  LeadByteSet leadBytes_;
  std::array<bool, 256> lead_{};  // leadBytes_ as a table for the counting walks
  ByteOffset blockSize_;
  SplitVector<char, std::string> bytes_;
  Partitioning<ByteOffset> blocks_;  // block starts; the end is Length()
  Partitioning<LineIndex> breaks_;   // line breaks ending before each block
  // Per way of cutting: characters up to just after the last resynchronising
  // byte before each block; the shown one built by IndexShown.
  mutable std::array<Partitioning<CharIndex>, kCuts> chars_;
  // Per mark: blocks holding a marked byte, before each block.
  mutable std::array<Partitioning<BlockCount>, kMarks> marked_;
  mutable bool shownIndexed_ = false;
  std::ptrdiff_t recounted_ = 0;
};

}  // namespace tekpal
