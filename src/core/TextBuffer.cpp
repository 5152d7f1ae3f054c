#include "TextBuffer.h"

#include <algorithm>
#include <cstring>
#include <future>
#include <stdexcept>
#include <vector>

#include "ByteCount.h"
#include "ByteSearch.h"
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
  chars_ = {};
  breaks_ = {};
  resyncs_ = {};
  notLeads_ = {};
  blocks_.SetStart(1, Length());
}

void TextBuffer::SetText(std::string text, const std::function<void(std::string_view)>& meanwhile) {
  bytes_ = SplitVector<char, std::string>(std::move(text));
  const std::string_view bytes(bytes_.Part1(), size());
  if (!meanwhile) return BuildIndexes();
  if (Length() < kParallelBytes) {
    BuildIndexes();
    return meanwhile(bytes);
  }
  // The indexes read the bytes and write only themselves; `meanwhile` reads
  // the bytes only. The future's destructor waits for the indexes even when
  // `meanwhile` throws.
  std::future<void> indexes = std::async(std::launch::async, [this] { BuildIndexes(); });
  meanwhile(bytes);
  indexes.get();
}

void TextBuffer::BuildIndexes() {
  // Blocks of blockSize_ bytes, the last one taking the rest, with their
  // running totals, in one pass over the contiguous bytes: the walk goes from
  // each block's last resynchronising byte to the next one's.
  const ByteOffset length = Length();
  const Index count = std::max<Index>(1, length / blockSize_);
  std::vector<ByteOffset> starts;
  std::vector<CharIndex> chars;
  std::vector<LineIndex> breaks;
  std::vector<BlockCount> resyncs;
  std::vector<BlockCount> notLeads;
  ResizeLarge(starts, count + 1);
  ResizeLarge(chars, count + 1);
  ResizeLarge(breaks, count + 1);
  ResizeLarge(resyncs, count + 1);
  ResizeLarge(notLeads, count + 1);
  const auto* bytes = reinterpret_cast<const unsigned char*>(bytes_.Part1());
  ByteOffset walked = 0;  // just after the last resynchronising byte so far
  for (Index i = 0; i < count; ++i) {
    const ByteOffset start = i * blockSize_;
    const ByteOffset end = i + 1 < count ? start + blockSize_ : length;
    starts[i] = start;
    ByteOffset last = end - 1;
    while (last >= start && lead_[bytes[last]] && last + 1 < length && bytes[last + 1] != 0) --last;
    ByteOffset walkEnd = walked;
    const CharIndex begun = last >= start ? Walk(bytes, walked, last + 1, length, &walkEnd) : 0;
    walked = walkEnd;
    chars[i + 1] = chars[i] + begun;
    resyncs[i + 1] = resyncs[i] + (last >= start ? 1 : 0);
    const bool notLead = std::any_of(bytes + start, bytes + end, [](unsigned char b) { return !cp932::IsLeadByte(b); });
    notLeads[i + 1] = notLeads[i] + (notLead ? 1 : 0);
    const std::string_view block(bytes_.Part1() + start, static_cast<std::size_t>(end - start));
    breaks[i + 1] = breaks[i] + static_cast<LineIndex>(CountByte(block, '\n'));
  }
  starts[count] = length;
  blocks_ = Partitioning<ByteOffset>(std::move(starts));
  chars_ = Partitioning<CharIndex>(std::move(chars));
  breaks_ = Partitioning<LineIndex>(std::move(breaks));
  resyncs_ = Partitioning<BlockCount>(std::move(resyncs));
  notLeads_ = Partitioning<BlockCount>(std::move(notLeads));
}

void TextBuffer::InsertBlock(Index block, ByteOffset start) {
  blocks_.InsertPartition(block, start);
  chars_.InsertPartition(block, chars_.Start(block));
  breaks_.InsertPartition(block, breaks_.Start(block));
  resyncs_.InsertPartition(block, resyncs_.Start(block));
  notLeads_.InsertPartition(block, notLeads_.Start(block));
}

void TextBuffer::RemoveBlock(Index block) {
  blocks_.RemovePartitions(block, 1);
  chars_.RemovePartitions(block, 1);
  breaks_.RemovePartitions(block, 1);
  resyncs_.RemovePartitions(block, 1);
  notLeads_.RemovePartitions(block, 1);
}

TextBuffer::Index TextBuffer::Reblock(Index& first) {
  if (blocks_.Partitions() > 1 && BlockEnd(first) - blocks_.Start(first) < std::max<ByteOffset>(1, blockSize_ / 4)) {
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
  // Whether the byte before pos pairs may have changed with the byte at pos.
  for (Index i = std::min(block, BlockBefore(pos)); i <= last; ++i) RecountBlock(i);
  // The next block with a resynchronising byte counts from the last one before it.
  const BlockCount before = resyncs_.Start(last + 1);
  if (before < resyncs_.Start(blocks_.Partitions())) RecountBlock(resyncs_.PartitionFromPosition(before));
}

void TextBuffer::MarkBlock(Mark mark, Index block, bool marked) {
  Partitioning<BlockCount>& flags = mark == Mark::kResync ? resyncs_ : notLeads_;
  flags.Shift(block, (marked ? 1 : 0) - (flags.Start(block + 1) - flags.Start(block)));
}

void TextBuffer::RecountBlock(Index block) {
  ++recounted_;
  const ByteOffset start = blocks_.Start(block), end = BlockEnd(block);
  breaks_.Shift(block, CountLineBreaks(start, end) - (breaks_.Start(block + 1) - breaks_.Start(block)));
  MarkBlock(Mark::kNotLead, block, FirstMarkedIn(Mark::kNotLead, start, end) >= 0);
  const ByteOffset first = FirstMarkedIn(Mark::kResync, start, end);
  MarkBlock(Mark::kResync, block, first >= 0);
  CharIndex begun = 0;
  if (first >= 0) {
    // From just after the last resynchronising byte before the block, pairs up to `first`, then a walk.
    const ByteOffset from = LastMarkedBefore(Mark::kResync, start) + 1;
    begun = (first - from) / 2 + 1 + CountBetween(first + 1, LastMarkedIn(Mark::kResync, start, end) + 1);
  }
  chars_.Shift(block, begun - (chars_.Start(block + 1) - chars_.Start(block)));
}

template <class Bytes>
CharIndex TextBuffer::Walk(const Bytes& bytes, ByteOffset p, ByteOffset limit, ByteOffset length,
                           ByteOffset* walkEnd) const {
  CharIndex count = 0;
  for (; p < limit; ++count) p += (lead_[bytes[p]] && p + 1 < length && bytes[p + 1] != 0) ? 2 : 1;
  *walkEnd = p;
  return count;
}

CharIndex TextBuffer::CountBetween(ByteOffset from, ByteOffset to) const {
  const ByteOffset length = Length();
  ByteOffset walkEnd;
  const ByteOffset spanEnd = std::min(to + 1, length);
  if (const char* span = from < spanEnd ? Span(from, spanEnd) : nullptr) {
    // The common case, without the gap test per byte: every byte the walk reads is in the span.
    return Walk(reinterpret_cast<const unsigned char*>(span) - from, from, to, length, &walkEnd);
  }
  return Walk(*this, from, to, length, &walkEnd);
}

ByteOffset TextBuffer::FirstMarkedIn(Mark mark, ByteOffset from, ByteOffset to) const {
  for (ByteOffset q = from; q < to; ++q) {
    if (Marked(mark, q)) return q;
  }
  return -1;
}

ByteOffset TextBuffer::LastMarkedIn(Mark mark, ByteOffset from, ByteOffset to) const {
  for (ByteOffset q = to - 1; q >= from; --q) {
    if (Marked(mark, q)) return q;
  }
  return -1;
}

ByteOffset TextBuffer::LastMarkedBefore(Mark mark, ByteOffset pos) const {
  if (pos <= 0) return -1;
  const Index block = BlockBefore(pos);
  if (const ByteOffset q = LastMarkedIn(mark, blocks_.Start(block), pos); q >= 0) return q;
  const Partitioning<BlockCount>& flags = MarkedBlocks(mark);
  const BlockCount before = flags.Start(block);
  if (before == 0) return -1;
  const Index holder = flags.PartitionFromPosition(before - 1);
  return LastMarkedIn(mark, blocks_.Start(holder), BlockEnd(holder));
}

ByteOffset TextBuffer::FirstMarkedFrom(Mark mark, ByteOffset pos) const {
  if (pos >= Length()) return -1;
  const Index block = blocks_.PartitionFromPosition(pos);
  if (const ByteOffset q = FirstMarkedIn(mark, pos, BlockEnd(block)); q >= 0) return q;
  const Partitioning<BlockCount>& flags = MarkedBlocks(mark);
  const BlockCount before = flags.Start(block + 1);
  if (before >= flags.Start(blocks_.Partitions())) return -1;
  const Index holder = flags.PartitionFromPosition(before);
  return FirstMarkedIn(mark, blocks_.Start(holder), BlockEnd(holder));
}

CharIndex TextBuffer::CountCharacters(ByteOffset limit) const {
  limit = Clamp(limit);
  // Characters begin every other byte after the last resynchronising byte.
  const ByteOffset q = LastMarkedBefore(Mark::kResync, limit);
  if (q < 0) return (limit + 1) / 2;
  const Index block = blocks_.PartitionFromPosition(q);
  const ByteOffset last = LastMarkedIn(Mark::kResync, blocks_.Start(block), BlockEnd(block));
  return chars_.Start(block + 1) - CountBetween(q + 1, last + 1) + (limit - q) / 2;
}

CharIndex TextBuffer::CountWithReplacement(ByteOffset pos, ByteOffset removed, std::string_view bytes) const {
  pos = Clamp(pos);
  removed = std::clamp<ByteOffset>(removed, 0, Length() - pos);
  const ByteOffset inserted = static_cast<ByteOffset>(bytes.size());
  const ByteOffset delta = inserted - removed;
  const ByteOffset newLength = Length() + delta;
  const ByteOffset tail = pos + inserted;
  const auto newByte = [&](ByteOffset i) -> unsigned char {
    return i < pos ? (*this)[i] : i < tail ? static_cast<unsigned char>(bytes[i - pos]) : (*this)[i - delta];
  };
  // Whether a byte before pos - 1 pairs is as before: from the last one that
  // resynchronises, characters begin every other byte up to pos - 1 at most.
  ByteOffset i = 0;
  CharIndex count = 0;
  if (pos > 0) {
    const ByteOffset from = LastMarkedBefore(Mark::kResync, pos - 1) + 1;
    i = from + (pos - 1 - from) / 2 * 2;
    count = CountCharacters(from) + (i - from) / 2;
  }
  // Walk the new bytes; past them, each byte pairs as it did before the edit.
  for (; i < newLength && i < tail; ++count) {
    i += (leadBytes_[newByte(i)] && i + 1 < newLength && newByte(i + 1) != 0) ? 2 : 1;
  }
  if (i >= newLength) return count;
  const ByteOffset q = FirstMarkedFrom(Mark::kResync, i - delta);  // the last byte always resynchronises
  return count + (q + delta - i) / 2 + 1 + CountCharacters(Length()) - CountCharacters(q + 1);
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

void TextBuffer::Check() const {
  bytes_.Check();
  blocks_.Check();
  chars_.Check();
  breaks_.Check();
  resyncs_.Check();
  notLeads_.Check();
  const auto fail = [](const std::string& what) { throw std::logic_error("TextBuffer: " + what); };
  const Index blocks = blocks_.Partitions();
  if (chars_.Partitions() != blocks || breaks_.Partitions() != blocks || resyncs_.Partitions() != blocks ||
      notLeads_.Partitions() != blocks) {
    fail("the indexes differ in blocks");
  }
  if (blocks_.Start(0) != 0 || blocks_.Start(blocks) != Length()) fail("the blocks do not span the text");
  if (chars_.Start(0) != 0 || breaks_.Start(0) != 0 || resyncs_.Start(0) != 0 || notLeads_.Start(0) != 0) {
    fail("a running total does not start at 0");
  }
  const std::string text = Range(0, Length());
  // Where characters begin, by a plain walk.
  std::vector<bool> begins(text.size() + 1, false);
  for (ByteOffset p = 0; p < Length();) {
    begins[p] = true;
    p += (lead_[static_cast<unsigned char>(text[p])] && p + 1 < Length() && text[p + 1] != 0) ? 2 : 1;
  }
  std::vector<CharIndex> charsBefore(text.size() + 1);
  for (ByteOffset p = 0; p < Length(); ++p) charsBefore[p + 1] = charsBefore[p] + (begins[p] ? 1 : 0);
  CharIndex counted = 0;
  for (Index i = 0; i < blocks; ++i) {
    const ByteOffset start = blocks_.Start(i), end = BlockEnd(i);
    const std::string block = "block " + std::to_string(i);
    if ((end <= start && Length() > 0) || end - start > 2 * blockSize_) fail(block + " has a wrong size");
    const std::string_view bytes(text.data() + start, static_cast<std::size_t>(end - start));
    if (breaks_.Start(i + 1) - breaks_.Start(i) != static_cast<LineIndex>(CountByte(bytes, '\n'))) {
      fail(block + " has a wrong LF count");
    }
    const ByteOffset last = LastMarkedIn(Mark::kResync, start, end);
    if (resyncs_.Start(i + 1) - resyncs_.Start(i) != (last >= 0 ? 1 : 0)) fail(block + " has a wrong resync flag");
    const bool notLead = std::any_of(bytes.begin(), bytes.end(), [](char b) { return !cp932::IsLeadByte(b); });
    if (notLeads_.Start(i + 1) - notLeads_.Start(i) != (notLead ? 1 : 0)) fail(block + " has a wrong lead-byte flag");
    if (last >= 0) counted = charsBefore[last + 1];
    if (chars_.Start(i + 1) != counted) fail(block + " has a wrong character total");
  }
}

}  // namespace tekpal
