#include "TextBuffer.h"

#include <algorithm>
#include <cstring>
#include <future>
#include <system_error>
#include <vector>

#include "ByteCount.h"
#include "ByteSearch.h"
#include "Cp932.h"
#include "LargeText.h"

namespace tekpal {

TextBuffer::TextBuffer(const LeadByteSet& leadBytes, ByteOffset blockSize)
    : leadBytes_(leadBytes), blockSize_(std::max<ByteOffset>(2, blockSize)) {
  for (int b = 0; b < 256; ++b) lead_[b] = leadBytes[b];
  ResetIndexes();
}

ByteOffset TextBuffer::Clamp(ByteOffset pos) const { return std::clamp<ByteOffset>(pos, 0, Length()); }

std::string TextBuffer::Range(ByteOffset from, ByteOffset to) const {
  from = Clamp(from);
  to = Clamp(to);
  std::string out;
  if (from >= to) return out;
  out.resize(to - from);
  const ByteOffset split = std::clamp<ByteOffset>(bytes_.Part1Length(), from, to);
  std::memcpy(out.data(), bytes_.Part1() + from, split - from);
  std::memcpy(out.data() + (split - from), bytes_.Part2() + (split - bytes_.Part1Length()), to - split);
  return out;
}

void TextBuffer::ForEachPiece(const std::function<void(std::string_view)>& visit) const {
  const ByteOffset part1 = bytes_.Part1Length();
  if (part1 > 0) visit(std::string_view(bytes_.Part1(), part1));
  if (Length() > part1) visit(std::string_view(bytes_.Part2(), Length() - part1));
}

std::string_view TextBuffer::Contiguous() {
  bytes_.MoveGap(Length());
  return {bytes_.Part1(), static_cast<std::size_t>(Length())};
}

const char* TextBuffer::Span(ByteOffset from, ByteOffset to) const {
  const ByteOffset part1 = bytes_.Part1Length();
  if (to <= part1) return bytes_.Part1() + from;
  if (from >= part1) return bytes_.Part2() + (from - part1);
  return nullptr;
}

LineIndex TextBuffer::CountLineBreaks(ByteOffset from, ByteOffset to) const {
  LineIndex count = 0;
  const ByteOffset split = std::clamp<ByteOffset>(bytes_.Part1Length(), from, to);
  for (const auto& [begin, end] : {std::pair{from, split}, std::pair{split, to}}) {
    if (begin == end) continue;
    const char* span = Span(begin, end);
    count += static_cast<LineIndex>(CountByte({span, static_cast<std::size_t>(end - begin)}, '\n'));
  }
  return count;
}

void TextBuffer::ResetIndexes() {
  blocks_ = {};
  breaks_ = {};
  for (CharIndexes& chars : chars_) {
    chars.starts = {};
    chars.carry = {};
    chars.carry.InsertValue(0, 0);
  }
  blocks_.SetStart(1, Length());
}

void TextBuffer::SetText(std::string text, const std::function<void(std::string_view)>& meanwhile) {
  bytes_ = SplitVector<char, std::string>(std::move(text));
  const std::string_view bytes(bytes_.Part1(), size());
  if (!meanwhile) return BuildIndexes();
  // The indexes read the bytes and write only themselves; `meanwhile` reads
  // the bytes only. The future's destructor waits for the indexes even when
  // `meanwhile` throws. Where no thread can be started (out of memory for
  // its stack) the two run in turn.
  std::future<void> indexes;
  if (Length() >= kParallelBytes) {
    try {
      indexes = std::async(std::launch::async, [this] { BuildIndexes(); });
    } catch (const std::system_error&) {
    }
  }
  if (!indexes.valid()) BuildIndexes();
  meanwhile(bytes);
  if (indexes.valid()) indexes.get();
}

void TextBuffer::BuildIndexes() {
  // Blocks of blockSize_ bytes, the last one taking the rest, with their
  // running totals, in one pass over the contiguous bytes.
  const ByteOffset length = Length();
  const Index count = std::max<Index>(1, length / blockSize_);
  std::vector<ByteOffset> starts;
  std::vector<LineIndex> breaks;
  std::array<std::vector<CharIndex>, kCuts> chars;
  std::array<std::vector<char>, kCuts> carry;
  ResizeLarge(starts, count + 1);
  ResizeLarge(breaks, count + 1);
  for (int cut = 0; cut < Cuts(); ++cut) {
    ResizeLarge(chars[cut], count + 1);
    ResizeLarge(carry[cut], count);
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(bytes_.Part1());
  std::array<ByteOffset, kCuts> walkEnd{};
  for (Index i = 0; i < count; ++i) {
    const ByteOffset start = i * blockSize_;
    const ByteOffset end = i + 1 < count ? start + blockSize_ : length;
    starts[i] = start;
    for (int cut = 0; cut < Cuts(); ++cut) {
      carry[cut][i] = static_cast<char>(walkEnd[cut] - start);
      chars[cut][i + 1] = chars[cut][i] + Walk(static_cast<Cut>(cut), bytes, walkEnd[cut], end, length, &walkEnd[cut]);
    }
    const std::string_view block(bytes_.Part1() + start, static_cast<std::size_t>(end - start));
    breaks[i + 1] = breaks[i] + static_cast<LineIndex>(CountByte(block, '\n'));
  }
  starts[count] = length;
  blocks_ = Partitioning<ByteOffset>(std::move(starts));
  breaks_ = Partitioning<LineIndex>(std::move(breaks));
  for (int cut = 0; cut < Cuts(); ++cut) {
    chars_[cut].starts = Partitioning<CharIndex>(std::move(chars[cut]));
    chars_[cut].carry = SplitVector<char>(std::move(carry[cut]));
  }
}

void TextBuffer::InsertBlock(Index block, ByteOffset start) {
  blocks_.InsertPartition(block, start);
  breaks_.InsertPartition(block, breaks_.Start(block));
  for (int cut = 0; cut < Cuts(); ++cut) {
    chars_[cut].starts.InsertPartition(block, chars_[cut].starts.Start(block));
    chars_[cut].carry.InsertValue(block, 0);
  }
}

void TextBuffer::RemoveBlock(Index block) {
  blocks_.RemovePartitions(block, 1);
  breaks_.RemovePartitions(block, 1);
  for (int cut = 0; cut < Cuts(); ++cut) {
    chars_[cut].starts.RemovePartitions(block, 1);
    chars_[cut].carry.Delete(block, 1);
  }
}

TextBuffer::Index TextBuffer::Reblock(Index& first) {
  if (blocks_.Partitions() > 1 && BlockEnd(first) - blocks_.Start(first) < blockSize_ / 4) {
    if (first + 1 < blocks_.Partitions()) {
      RemoveBlock(first + 1);
    } else {
      RemoveBlock(first--);
    }
  }
  Index block = first;
  while (BlockEnd(block) - blocks_.Start(block) > 2 * blockSize_) {
    InsertBlock(block + 1, blocks_.Start(block) + blockSize_);
    ++block;
  }
  return block;
}

void TextBuffer::Replace(ByteOffset pos, ByteOffset removed, std::string_view bytes) {
  pos = Clamp(pos);
  removed = std::clamp<ByteOffset>(removed, 0, Length() - pos);
  const ByteOffset inserted = static_cast<ByteOffset>(bytes.size());
  if (removed == 0 && inserted == 0) return;
  // Join the blocks the removed bytes touch into the one holding pos.
  Index block = blocks_.PartitionFromPosition(pos);
  const Index lastRemoved = removed > 0 ? blocks_.PartitionFromPosition(pos + removed - 1) : block;
  for (Index i = lastRemoved; i > block; --i) RemoveBlock(i);
  bytes_.Delete(pos, removed);
  bytes_.Insert(pos, bytes.data(), inserted);
  blocks_.Shift(block, inserted - removed);
  const Index last = Reblock(block);
  // A character begun before pos may take the new byte at pos: recount from there.
  Recount(std::min(block, BlockBefore(pos)), last);
}

void TextBuffer::Recount(Index first, Index last) {
  for (Index i = first; i <= last; ++i) {
    breaks_.Shift(i, CountLineBreaks(blocks_.Start(i), BlockEnd(i)) - (breaks_.Start(i + 1) - breaks_.Start(i)));
  }
  for (int cut = 0; cut < Cuts(); ++cut) {
    CharIndexes& chars = chars_[cut];
    char carry = first > 0 ? chars.carry[first] : 0;
    for (Index i = first; i < blocks_.Partitions(); ++i) {
      if (i > last && chars.carry[i] == carry) break;
      chars.carry.SetValueAt(i, carry);
      const ByteOffset end = BlockEnd(i);
      ByteOffset walkEnd = end;
      const CharIndex count = CountInBlock(static_cast<Cut>(cut), i, end, &walkEnd);
      chars.starts.Shift(i, count - (chars.starts.Start(i + 1) - chars.starts.Start(i)));
      carry = static_cast<char>(walkEnd - end);
    }
  }
}

template <TextBuffer::Cut cut, class Bytes>
CharIndex TextBuffer::WalkBy(const Bytes& bytes, ByteOffset p, ByteOffset limit, ByteOffset length,
                             ByteOffset* walkEnd) const {
  CharIndex count = 0;
  for (; p < limit; ++count) {
    if constexpr (cut == kCounted) {
      p += (lead_[bytes[p]] && p + 1 < length && bytes[p + 1] != 0) ? 2 : 1;
    } else {
      p += (cp932::IsLeadByte(bytes[p]) && p + 1 < length && cp932::IsTrailByte(bytes[p + 1])) ? 2 : 1;
    }
  }
  *walkEnd = p;
  return count;
}

CharIndex TextBuffer::CountInBlock(Cut cut, Index block, ByteOffset limit, ByteOffset* walkEnd) const {
  return CountFrom(cut, blocks_.Start(block) + chars_[cut].carry[block], limit, walkEnd);
}

CharIndex TextBuffer::CountFrom(Cut cut, ByteOffset p, ByteOffset limit, ByteOffset* walkEnd) const {
  const ByteOffset length = Length();
  const ByteOffset spanEnd = std::min(limit + 1, length);
  if (const char* span = p < spanEnd ? Span(p, spanEnd) : nullptr) {
    // The common case, without the gap test per byte: every byte the walk reads is in the span.
    return Walk(cut, reinterpret_cast<const unsigned char*>(span) - p, p, limit, length, walkEnd);
  }
  return Walk(cut, *this, p, limit, length, walkEnd);
}

CharIndex TextBuffer::Count(Cut cut, ByteOffset limit) const {
  limit = Clamp(limit);
  if (limit == 0) return 0;
  const Index block = BlockBefore(limit);
  const Partitioning<CharIndex>& starts = chars_[cut].starts;
  if (limit == BlockEnd(block)) return starts.Start(block + 1);  // the whole block, indexed
  ByteOffset walkEnd;
  return starts.Start(block) + CountInBlock(cut, block, limit, &walkEnd);
}

CharIndex TextBuffer::CountCharacters(ByteOffset limit) const { return Count(kCounted, limit); }

void TextBuffer::IndexShown() const {
  if (shownIndexed_) return;
  const Index count = blocks_.Partitions();
  std::vector<CharIndex> starts;
  std::vector<char> carry;
  ResizeLarge(starts, count + 1);
  ResizeLarge(carry, count);
  ByteOffset walkEnd = 0;
  for (Index i = 0; i < count; ++i) {
    const ByteOffset start = blocks_.Start(i);
    carry[i] = static_cast<char>(walkEnd - start);
    starts[i + 1] = starts[i] + CountFrom(kShown, walkEnd, BlockEnd(i), &walkEnd);
  }
  chars_[kShown].starts = Partitioning<CharIndex>(std::move(starts));
  chars_[kShown].carry = SplitVector<char>(std::move(carry));
  shownIndexed_ = true;
}

CharIndex TextBuffer::CountShownCharacters(ByteOffset limit) const {
  IndexShown();
  return Count(kShown, limit);
}

ByteOffset TextBuffer::OffsetOfShownCharacter(CharIndex index) const {
  IndexShown();
  const Partitioning<CharIndex>& starts = chars_[kShown].starts;
  if (index <= 0) return 0;
  if (index >= starts.Start(starts.Partitions())) return Length();
  // The block where the character begins: the last one with fewer characters before it.
  const Index block = starts.PartitionFromPosition(index);
  CharIndex seen = starts.Start(block);
  ByteOffset p = blocks_.Start(block) + chars_[kShown].carry[block];
  for (; seen < index; ++seen) p += cp932::CharLength(*this, p);
  return p;
}

CharIndex TextBuffer::CountWithReplacement(ByteOffset pos, ByteOffset removed, std::string_view bytes) const {
  pos = Clamp(pos);
  removed = std::clamp<ByteOffset>(removed, 0, Length() - pos);
  const ByteOffset inserted = static_cast<ByteOffset>(bytes.size());
  const ByteOffset delta = inserted - removed;
  const ByteOffset newLength = Length() + delta;
  const auto newByte = [&](ByteOffset i) -> unsigned char {
    return i < pos ? (*this)[i] : i < pos + inserted ? static_cast<unsigned char>(bytes[i - pos]) : (*this)[i - delta];
  };
  // The walk of the counting rule is the same as before up to pos; a
  // character starting at pos - 1 may take the new byte at pos.
  CharIndex count = CountCharacters(pos);
  ByteOffset i = pos;
  if (pos > 0 && leadBytes_[(*this)[pos - 1]] && CountCharacters(pos - 1) < count && pos < newLength &&
      newByte(pos) != 0) {
    ++i;
  }
  // Walk the new bytes until the walk is back in step with the old text: the
  // position after a byte that is not a lead byte always begins a character.
  const ByteOffset tail = pos + inserted;
  for (; i < newLength; ++count) {
    if (i > tail && !leadBytes_[newByte(i - 1)]) return count + CountCharacters(Length()) - CountCharacters(i - delta);
    i += (leadBytes_[newByte(i)] && i + 1 < newLength && newByte(i + 1) != 0) ? 2 : 1;
  }
  return count;
}

LineIndex TextBuffer::ParagraphFromOffset(ByteOffset pos) const {
  pos = Clamp(pos);
  if (pos == 0) return 0;
  const Index block = BlockBefore(pos);
  return breaks_.Start(block) + CountLineBreaks(blocks_.Start(block), pos);
}

ByteOffset TextBuffer::ParagraphStart(LineIndex paragraph) const {
  paragraph = std::min(paragraph, ParagraphCount() - 1);
  if (paragraph <= 0) return 0;
  const Index block = breaks_.PartitionFromPosition(paragraph - 1);
  LineIndex seen = breaks_.Start(block);
  ByteOffset p = blocks_.Start(block);
  for (; seen < paragraph; ++p) seen += bytes_[p] == '\n';
  return p;
}

bool TextBuffer::Matches(ByteOffset pos, std::string_view needle) const {
  const ByteOffset size = static_cast<ByteOffset>(needle.size());
  const ByteOffset part1 = bytes_.Part1Length();
  if (pos + size <= part1) return std::memcmp(bytes_.Part1() + pos, needle.data(), size) == 0;
  if (pos >= part1) return std::memcmp(bytes_.Part2() + (pos - part1), needle.data(), size) == 0;
  for (ByteOffset i = 0; i < size; ++i) {
    if (bytes_[pos + i] != needle[i]) return false;
  }
  return true;
}

ByteOffset TextBuffer::Find(std::string_view needle, ByteOffset from, ByteOffset to) const {
  from = Clamp(from);
  to = Clamp(to);
  const ByteOffset size = static_cast<ByteOffset>(needle.size());
  if (size == 0 || to - from < size) return -1;
  const ByteOffset part1 = bytes_.Part1Length();
  // Matches wholly before the gap, then those across it, then those after it.
  if (from < part1) {
    const ByteOffset end = std::min(to, part1);
    const std::size_t found = FindBytes({bytes_.Part1() + from, static_cast<std::size_t>(end - from)}, needle);
    if (found != std::string_view::npos) return from + static_cast<ByteOffset>(found);
    for (ByteOffset p = std::max(from, part1 - size + 1); p < part1 && p + size <= to; ++p) {
      if (Matches(p, needle)) return p;
    }
  }
  const ByteOffset start = std::max(from, part1);
  if (to - start < size) return -1;
  const std::size_t found =
      FindBytes({bytes_.Part2() + (start - part1), static_cast<std::size_t>(to - start)}, needle);
  return found == std::string_view::npos ? -1 : start + static_cast<ByteOffset>(found);
}

}  // namespace tekpal
