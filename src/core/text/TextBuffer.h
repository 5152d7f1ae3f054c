#pragma once
// The document bytes with the indexes every query needs.
//
// Model: a byte string in one Encoding (the buffer itself stores any bytes).
// Positions are byte offsets 0..Length(). A line break is a CR LF, a lone LF
// or a lone CR; a paragraph is the text up to and including a line break, or
// after the last one. So whether a CR ends a paragraph depends on the byte
// after it.
//
// Two ways of cutting the bytes into characters are indexed: the counting
// rule (what the counter shows) and the encoding's characters (CharRules.h),
// which are what the text is shown and read out as. They differ only for
// Shift_JIS, whose counting rule pairs the locale's lead bytes (CharCount.h);
// there the second index is built by the first query of it (O(n) once) and
// kept from then on, so a text nobody reads out pays nothing for it.
//
// Storage: the bytes in a gap buffer, cut into blocks of about blockSize
// bytes (none empty unless the text is). A byte resynchronises a way of
// cutting when a character always begins right after it, whatever came
// before (CharRules.h); between two such bytes, where characters begin
// follows from the first one alone. Per block: its start, the line breaks
// whose last byte it holds and, for each way of cutting, whether the block
// holds a resynchronising byte and the characters that begin from just after
// the last such byte before the block to just after its own last one (0 when
// it holds none); each kept as a running total in a Partitioning so that an
// edit shifts the totals after it lazily. An edit recounts its own blocks, the
// one before (its last byte may now pair, or be a CR an LF now follows) and,
// for each way of cutting, the next block that holds a resynchronising byte,
// never the stretch between (a line of Japanese text in Shift_JIS or EUC-JP is
// one).
//
// Costs (n = Length(), B = blockSize, k = bytes of the edit or result):
//   Length, operator[] ................................ O(1)
//   Replace ............................................ O(k + B + log n) plus
//                                                        moving the gap to the edit
//   SetText, SetEncoding ............................... O(n), no copy of the bytes; the
//                                                        indexes built beside `meanwhile`
//   TakeText ........................................... O(bytes after the gap)
//   CountCharacters, ParagraphFromOffset, ParagraphStart,
//   StretchStart ....................................... O(B + log n)
//   CountShownCharacters, OffsetOfShownCharacter ....... O(B + log n); the first O(n)
//   CountWithReplacement ............................... O(k + B + log n)
//   Find ............................................... O(range), a memory scan (ByteSearch.h)
//   Range .............................................. O(k)
//   Check .............................................. O(n)
// Positions out of range are clamped to 0..Length().
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "CharCount.h"
#include "CharRules.h"
#include "Partitioning.h"
#include "SplitVector.h"
#include "TextFormat.h"
#include "TextTypes.h"

namespace tekpal {

class TextBuffer {
 public:
  TextBuffer(Encoding encoding, const LeadByteSet& leadBytes, ByteOffset blockSize);

  Encoding TextEncoding() const { return encoding_; }

  ByteOffset Length() const { return bytes_.Length(); }
  std::size_t size() const { return static_cast<std::size_t>(Length()); }
  // The byte at 0 <= pos < Length(); unchecked.
  unsigned char operator[](ByteOffset pos) const { return static_cast<unsigned char>(bytes_[pos]); }

  std::string Range(ByteOffset from, ByteOffset to) const;
  // The text as at most two contiguous pieces, in order.
  void ForEachPiece(const std::function<void(std::string_view)>& visit) const;

  // The whole text in one piece; moves the gap to the end (O(bytes after it)).
  std::string_view Contiguous();
  // The bytes from `from` to the end when they lie in one piece (all after
  // the gap, or all before it), else nothing. O(1).
  std::optional<std::string_view> Tail(ByteOffset from) const;

  // Replaces the text, adopting its bytes. `meanwhile`, when given, is called
  // with the new bytes while the indexes are built: on another thread for a
  // text of kParallelBytes or more, so it must not touch this buffer; an
  // exception from it is passed on once the indexes are done. The text's
  // spare capacity is room to append into (a load's pieces): the indexes get
  // the room its blocks need, so that appends up to it never move them.
  static constexpr ByteOffset kParallelBytes = ByteOffset{1} << 20;
  void SetText(std::string text, const std::function<void(std::string_view)>& meanwhile = {});
  // Gives up the bytes, in one string with any spare capacity, and is left
  // empty. O(bytes after the gap).
  std::string TakeText();
  // The same bytes held in another encoding: every index built again, with
  // `meanwhile` as for SetText. When it throws, nothing has changed.
  void SetEncoding(Encoding encoding, const std::function<void(std::string_view)>& meanwhile = {});
  // Replaces `removed` bytes at `pos` by `bytes`. `placed`, when given, is
  // called for an insertion once the bytes are in and before the indexes are
  // brought up to date, so that work it begins on the bytes elsewhere runs
  // meanwhile. All or nothing: when it throws (out of memory, or `placed`
  // threw), nothing has changed.
  void Replace(ByteOffset pos, ByteOffset removed, std::string_view bytes, const std::function<void()>& placed = {});
  // Takes back the Replace just made (the bytes it removed put back in place
  // of those it inserted), or a run of them in reverse order, into the room
  // they kept: allocates nothing and cannot fail.
  void TakeBack(ByteOffset pos, ByteOffset removed, std::string_view bytes);
  // Room for `count` replacements moving `moved` bytes in all (the larger of
  // the bytes each removes and inserts), and for taking them back: so a run
  // of replacements can be taken back whole. Nothing changes when it throws.
  // O(1), or O(n / B) when the indexes grow.
  void ReserveReplacements(std::ptrdiff_t count, ByteOffset moved);

  // Characters by the counting rule that begin within the first `limit` bytes.
  CharIndex CountCharacters(ByteOffset limit) const;
  // CountCharacters(Length()) of the text that Replace(pos, removed, bytes)
  // would leave, without changing anything.
  CharIndex CountWithReplacement(ByteOffset pos, ByteOffset removed, std::string_view bytes) const;

  // The encoding's characters (CharRules.h) that begin within the first `limit`
  // bytes, and the inverse: where the character numbered `index` begins
  // (Length() for an index at or past the last one).
  CharIndex CountShownCharacters(ByteOffset limit) const;
  ByteOffset OffsetOfShownCharacter(CharIndex index) const;

  ParagraphIndex ParagraphCount() const { return breaks_.Start(breaks_.Partitions()) + 1; }
  ParagraphIndex ParagraphFromOffset(ByteOffset pos) const;
  ByteOffset ParagraphStart(ParagraphIndex paragraph) const;

  // Just after the last byte before pos that resynchronises the encoding's
  // characters (0 when none does): where they begin up to pos follows from
  // there (CharBoundaries.h).
  ByteOffset StretchStart(ByteOffset pos) const { return LastMarkedBefore(Shown(), Clamp(pos)) + 1; }

  // First byte-for-byte occurrence of a non-empty `needle` lying wholly in
  // [from, to); -1 when none.
  ByteOffset Find(std::string_view needle, ByteOffset from, ByteOffset to) const;

  // Throws std::logic_error unless every index built so far equals one built from scratch.
  void Check() const;
  // For tests, which bound what an edit costs the indexes: blocks recounted by
  // edits so far, once for each index of characters that recounted it.
  std::ptrdiff_t RecountedBlocks() const { return recounted_; }

 private:
  using Index = std::ptrdiff_t;
  using BlockCount = std::int32_t;  // 2^31 blocks hold far more than a document: half the memory of an Index

  // The ways of cutting bytes into characters: the counting rule and the
  // encoding's characters, one and the same but in Shift_JIS.
  enum Cut { kCounted, kShown, kCuts };
  Cut Shown() const { return encoding_ == Encoding::kShiftJis ? kShown : kCounted; }
  // The ways of cutting told apart, and whether a cut's characters are indexed now.
  int Cuts() const { return Shown() == kShown ? kCuts : 1; }
  bool Indexed(Cut cut) const { return cut == kCounted || shownIndexed_; }
  // Calls f with the rules of `cut` (CharRules.h): the switch once per call.
  template <class F>
  decltype(auto) WithCut(Cut cut, F&& f) const {
    if (cut == kCounted && encoding_ == Encoding::kShiftJis) return f(encoding::CountedRules{lead_.data(), leadRanges_});
    return encoding::WithRules(encoding_, f);
  }

  ByteOffset Clamp(ByteOffset pos) const;
  ByteOffset BlockEnd(Index block) const { return blocks_.Start(block + 1); }
  // The block holding the byte before `pos` (block 0 for pos 0).
  Index BlockBefore(ByteOffset pos) const { return blocks_.PartitionFromPosition(pos > 0 ? pos - 1 : 0); }
  // Characters of `cut` beginning in [from, to), both character starts.
  CharIndex CountBetween(Cut cut, ByteOffset from, ByteOffset to) const;
  // Characters of `cut` beginning before limit.
  CharIndex Count(Cut cut, ByteOffset limit) const;
  // The stretch of `cut` from `start`, just after a resynchronising byte.
  template <class Rules>
  auto StretchAt(const Rules& rules, ByteOffset start) const {
    return encoding::StretchFrom(rules, *this, start, Length());
  }
  // The first and last resynchronising bytes of `cut` in [from, to), or -1.
  ByteOffset FirstMarkedIn(Cut cut, ByteOffset from, ByteOffset to) const;
  ByteOffset LastMarkedIn(Cut cut, ByteOffset from, ByteOffset to) const;
  // The last resynchronising byte before pos, or -1; the first at or after pos, or -1.
  ByteOffset LastMarkedBefore(Cut cut, ByteOffset pos) const;
  ByteOffset FirstMarkedFrom(Cut cut, ByteOffset pos) const;
  void MarkBlock(Cut cut, Index block, bool marked);
  // Builds the block flags of `cut` over the blocks as they are, and with
  // `chars` its character totals, O(n).
  void IndexCut(Cut cut, bool chars) const;
  void IndexShown() const;

  bool Matches(ByteOffset pos, std::string_view needle) const;
  // Bytes [from, to) when they lie on one side of the gap, else null.
  const char* Span(ByteOffset from, ByteOffset to) const;
  // Line breaks whose last byte lies in [from, to), and whether one ends at q < Length().
  ParagraphIndex CountLineBreaks(ByteOffset from, ByteOffset to) const;
  bool EndsLineBreak(ByteOffset q) const;
  void ResetIndexes();
  // Index entries for the blocks of the bytes and of their spare capacity,
  // with the room each replacement reserves (ReserveReplacements).
  Index BlocksRoom() const;
  void BuildIndexes();
  // BuildIndexes beside `meanwhile` (SetText).
  void IndexWith(const std::function<void(std::string_view)>& meanwhile);
  // Replace once its room is reserved.
  void ReplaceInRoom(ByteOffset pos, ByteOffset removed, std::string_view bytes, const std::function<void()>& placed);
  // Room in every index for `count` more blocks.
  void ReserveBlocks(Index count);
  void InsertBlock(Index block, ByteOffset start);
  void RemoveBlock(Index block);  // joins it into the block before
  // Joins a short block `first` to a neighbour and cuts a long one to the
  // block size; `first` becomes the first block of the result, and the last
  // one is returned.
  Index Reblock(Index& first);
  // Recounts every index of `block`; RecountChars only the characters of
  // `cut`. The blocks before it must be counted already.
  void RecountBlock(Index block);
  void RecountChars(Cut cut, Index block);

  Encoding encoding_;
  std::array<bool, 256> lead_{};  // the counting rule's lead bytes, for its walks
  encoding::LeadRanges leadRanges_;  // of lead_, set with it
  ByteOffset blockSize_;
  SplitVector<char, std::string> bytes_;
  Partitioning<ByteOffset> blocks_;  // block starts; the end is Length()
  Partitioning<ParagraphIndex> breaks_;  // line breaks ending before each block
  // Per way of cutting: characters up to just after the last resynchronising
  // byte before each block (the shown one built by IndexShown), and the
  // blocks holding a resynchronising byte before each block.
  mutable std::array<Partitioning<CharIndex>, kCuts> chars_;
  mutable std::array<Partitioning<BlockCount>, kCuts> marked_;
  mutable bool shownIndexed_ = false;
  std::ptrdiff_t recounted_ = 0;
};

}  // namespace tekpal
