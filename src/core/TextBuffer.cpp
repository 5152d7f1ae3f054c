#include "TextBuffer.h"

#include <algorithm>
#include <cstring>
#include <future>
#include <stdexcept>
#include <system_error>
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

bool TextBuffer::EndsLineBreak(ByteOffset q) const {
  const char b = bytes_[q];
  return b == '\n' || (b == '\r' && (q + 1 >= Length() || bytes_[q + 1] != '\n'));
}

LineIndex TextBuffer::CountLineBreaks(ByteOffset from, ByteOffset to) const {
  // Every LF and CR, less the CRs an LF follows: those of a pair inside either
  // side of the gap, of a pair across it, and one whose LF lies at `to`.
  LineIndex count = 0;
  const ByteOffset split = std::clamp<ByteOffset>(bytes_.Part1Length(), from, to);
  for (const auto& [begin, end] : {std::pair{from, split}, std::pair{split, to}}) {
    if (begin == end) continue;
    const PairTally tally = CountPairs({Span(begin, end), static_cast<std::size_t>(end - begin)}, '\r', '\n');
    count += static_cast<LineIndex>(tally.firsts + tally.seconds - tally.pairs);
  }
  if (from < split && split < to && bytes_[split - 1] == '\r' && bytes_[split] == '\n') --count;
  if (from < to && to < Length() && bytes_[to - 1] == '\r' && bytes_[to] == '\n') --count;
  return count;
}

void TextBuffer::ResetIndexes() {
  blocks_ = {};
  breaks_ = {};
  chars_ = {};
  marked_ = {};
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
  // running totals, in one pass over the contiguous bytes; then the characters.
  const ByteOffset length = Length();
  const Index count = std::max<Index>(1, length / blockSize_);
  std::vector<ByteOffset> starts;
  std::vector<LineIndex> breaks;
  std::vector<BlockCount> notLeads;
  ResizeLarge(starts, count + 1);
  ResizeLarge(breaks, count + 1);
  ResizeLarge(notLeads, count + 1);
  const auto* bytes = reinterpret_cast<const unsigned char*>(bytes_.Part1());
  for (Index i = 0; i < count; ++i) {
    const ByteOffset start = i * blockSize_;
    const ByteOffset end = i + 1 < count ? start + blockSize_ : length;
    starts[i] = start;
    const bool notLead = std::any_of(bytes + start, bytes + end, [](unsigned char b) { return !cp932::IsLeadByte(b); });
    notLeads[i + 1] = notLeads[i] + (notLead ? 1 : 0);
    breaks[i + 1] = breaks[i] + CountLineBreaks(start, end);
  }
  starts[count] = length;
  blocks_ = Partitioning<ByteOffset>(std::move(starts));
  breaks_ = Partitioning<LineIndex>(std::move(breaks));
  marked_[kNotLead] = Partitioning<BlockCount>(std::move(notLeads));
  for (int cut = 0; cut < Cuts(); ++cut) IndexCut(static_cast<Cut>(cut));
}

void TextBuffer::IndexCut(Cut cut) const {
  // The walk goes from each block's last resynchronising byte to the next one's.
  const Index count = blocks_.Partitions();
  std::vector<CharIndex> chars;
  std::vector<BlockCount> resyncs;
  ResizeLarge(chars, count + 1);
  ResizeLarge(resyncs, count + 1);
  ByteOffset walked = 0;  // just after the last resynchronising byte so far
  for (Index i = 0; i < count; ++i) {
    const ByteOffset last = LastMarkedIn(Resync(cut), blocks_.Start(i), BlockEnd(i));
    chars[i + 1] = chars[i] + (last >= 0 ? CountBetween(cut, walked, last + 1) : 0);
    resyncs[i + 1] = resyncs[i] + (last >= 0 ? 1 : 0);
    if (last >= 0) walked = last + 1;
  }
  chars_[cut] = Partitioning<CharIndex>(std::move(chars));
  marked_[Resync(cut)] = Partitioning<BlockCount>(std::move(resyncs));
}

void TextBuffer::IndexShown() const {
  if (shownIndexed_) return;
  IndexCut(kShown);
  shownIndexed_ = true;
}

void TextBuffer::InsertBlock(Index block, ByteOffset start) {
  blocks_.InsertPartition(block, start);
  breaks_.InsertPartition(block, breaks_.Start(block));
  for (int cut = 0; cut < Cuts(); ++cut) chars_[cut].InsertPartition(block, chars_[cut].Start(block));
  for (int mark = 0; mark < kMarks; ++mark) {
    if (Indexed(static_cast<Mark>(mark))) marked_[mark].InsertPartition(block, marked_[mark].Start(block));
  }
}

void TextBuffer::RemoveBlock(Index block) {
  blocks_.RemovePartitions(block, 1);
  breaks_.RemovePartitions(block, 1);
  for (int cut = 0; cut < Cuts(); ++cut) chars_[cut].RemovePartitions(block, 1);
  for (int mark = 0; mark < kMarks; ++mark) {
    if (Indexed(static_cast<Mark>(mark))) marked_[mark].RemovePartitions(block, 1);
  }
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
  // The next block of each cut with a resynchronising byte counts from the last one before it.
  for (int cut = 0; cut < Cuts(); ++cut) {
    const Partitioning<BlockCount>& resyncs = marked_[Resync(static_cast<Cut>(cut))];
    const BlockCount before = resyncs.Start(last + 1);
    if (before < resyncs.Start(blocks_.Partitions())) {
      RecountCut(static_cast<Cut>(cut), resyncs.PartitionFromPosition(before));
    }
  }
}

void TextBuffer::MarkBlock(Mark mark, Index block, bool marked) {
  Partitioning<BlockCount>& flags = marked_[mark];
  flags.Shift(block, (marked ? 1 : 0) - (flags.Start(block + 1) - flags.Start(block)));
}

void TextBuffer::RecountBlock(Index block) {
  const ByteOffset start = blocks_.Start(block), end = BlockEnd(block);
  breaks_.Shift(block, CountLineBreaks(start, end) - (breaks_.Start(block + 1) - breaks_.Start(block)));
  MarkBlock(kNotLead, block, FirstMarkedIn(kNotLead, start, end) >= 0);
  for (int cut = 0; cut < Cuts(); ++cut) RecountCut(static_cast<Cut>(cut), block);
}

void TextBuffer::RecountCut(Cut cut, Index block) {
  ++recounted_;
  const ByteOffset start = blocks_.Start(block), end = BlockEnd(block);
  const Mark resync = Resync(cut);
  const ByteOffset first = FirstMarkedIn(resync, start, end);
  MarkBlock(resync, block, first >= 0);
  CharIndex begun = 0;
  if (first >= 0) {
    // From just after the last resynchronising byte before the block, pairs up to `first`, then a walk.
    const ByteOffset from = LastMarkedBefore(resync, start) + 1;
    begun = (first - from) / 2 + 1 + CountBetween(cut, first + 1, LastMarkedIn(resync, start, end) + 1);
  }
  Partitioning<CharIndex>& chars = chars_[cut];
  chars.Shift(block, begun - (chars.Start(block + 1) - chars.Start(block)));
}

template <TextBuffer::Cut cut, class Bytes>
CharIndex TextBuffer::Walk(const Bytes& bytes, ByteOffset p, ByteOffset limit, ByteOffset length) const {
  CharIndex count = 0;
  // The lead byte is tested first, on its own: that branch is predicted and
  // lets the walk run ahead, where a select of the step would wait for each
  // byte's load in turn (five times slower on text).
  for (; p < limit; ++count) p += (IsLead<cut>(bytes[p]) && p + 1 < length && Completes<cut>(bytes[p + 1])) ? 2 : 1;
  return count;
}

template <TextBuffer::Cut cut>
CharIndex TextBuffer::CountBetween(ByteOffset from, ByteOffset to) const {
  const ByteOffset length = Length();
  const ByteOffset spanEnd = std::min(to + 1, length);
  if (const char* span = from < spanEnd ? Span(from, spanEnd) : nullptr) {
    // The common case, without the gap test per byte: every byte the walk reads is in the span.
    return Walk<cut>(reinterpret_cast<const unsigned char*>(span) - from, from, to, length);
  }
  return Walk<cut>(*this, from, to, length);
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
  const Partitioning<BlockCount>& flags = marked_[mark];
  const BlockCount before = flags.Start(block);
  if (before == 0) return -1;
  const Index holder = flags.PartitionFromPosition(before - 1);
  return LastMarkedIn(mark, blocks_.Start(holder), BlockEnd(holder));
}

ByteOffset TextBuffer::FirstMarkedFrom(Mark mark, ByteOffset pos) const {
  if (pos >= Length()) return -1;
  const Index block = blocks_.PartitionFromPosition(pos);
  if (const ByteOffset q = FirstMarkedIn(mark, pos, BlockEnd(block)); q >= 0) return q;
  const Partitioning<BlockCount>& flags = marked_[mark];
  const BlockCount before = flags.Start(block + 1);
  if (before >= flags.Start(blocks_.Partitions())) return -1;
  const Index holder = flags.PartitionFromPosition(before);
  return FirstMarkedIn(mark, blocks_.Start(holder), BlockEnd(holder));
}

CharIndex TextBuffer::Count(Cut cut, ByteOffset limit) const {
  limit = Clamp(limit);
  // Characters begin every other byte after the last resynchronising byte.
  const ByteOffset q = LastMarkedBefore(Resync(cut), limit);
  if (q < 0) return (limit + 1) / 2;
  const Index block = blocks_.PartitionFromPosition(q);
  const ByteOffset last = LastMarkedIn(Resync(cut), blocks_.Start(block), BlockEnd(block));
  return chars_[cut].Start(block + 1) - CountBetween(cut, q + 1, last + 1) + (limit - q) / 2;
}

CharIndex TextBuffer::CountCharacters(ByteOffset limit) const { return Count(kCounted, limit); }

CharIndex TextBuffer::CountShownCharacters(ByteOffset limit) const {
  IndexShown();
  return Count(kShown, limit);
}

ByteOffset TextBuffer::OffsetOfShownCharacter(CharIndex index) const {
  IndexShown();
  if (index <= 0) return 0;
  if (index >= Count(kShown, Length())) return Length();
  // Characters begin every other byte from just after a resynchronising byte
  // up to the next one; past the last one, up to the end.
  const Partitioning<CharIndex>& chars = chars_[kShown];
  const CharIndex indexed = chars.Start(chars.Partitions());
  if (index >= indexed) return LastMarkedBefore(kShownResync, Length()) + 1 + 2 * (index - indexed);
  // The block whose resynchronising bytes end the character's run.
  const Index block = chars.PartitionFromPosition(index);
  const ByteOffset start = blocks_.Start(block);
  const ByteOffset from = LastMarkedBefore(kShownResync, start) + 1;
  const ByteOffset first = FirstMarkedIn(kShownResync, start, BlockEnd(block));
  CharIndex seen = chars.Start(block);
  const CharIndex paired = (first - from) / 2 + 1;  // those beginning in [from, first]
  if (index - seen < paired) return from + 2 * (index - seen);
  seen += paired;
  ByteOffset p = first + 1;
  for (; seen < index; ++seen) p += PairsAt(kShown, p) ? 2 : 1;
  return p;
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
    const ByteOffset from = LastMarkedBefore(kCountedResync, pos - 1) + 1;
    i = from + (pos - 1 - from) / 2 * 2;
    count = CountCharacters(from) + (i - from) / 2;
  }
  // Walk the new bytes; past them, each byte pairs as it did before the edit.
  for (; i < newLength && i < tail; ++count) {
    i += (leadBytes_[newByte(i)] && i + 1 < newLength && newByte(i + 1) != 0) ? 2 : 1;
  }
  if (i >= newLength) return count;
  const ByteOffset q = FirstMarkedFrom(kCountedResync, i - delta);  // the last byte always resynchronises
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
  for (; seen < paragraph; ++p) seen += EndsLineBreak(p);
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
  const auto fail = [](const std::string& what) { throw std::logic_error("TextBuffer: " + what); };
  const Index blocks = blocks_.Partitions();
  if (blocks_.Start(0) != 0 || blocks_.Start(blocks) != Length()) fail("the blocks do not span the text");
  const auto checkTotals = [&](const auto& totals) {
    totals.Check();
    if (totals.Partitions() != blocks) fail("the indexes differ in blocks");
    if (totals.Start(0) != 0) fail("a running total does not start at 0");
  };
  checkTotals(breaks_);
  for (int cut = 0; cut < Cuts(); ++cut) checkTotals(chars_[cut]);
  for (int mark = 0; mark < kMarks; ++mark) {
    if (Indexed(static_cast<Mark>(mark))) checkTotals(marked_[mark]);
  }
  const std::string text = Range(0, Length());
  const auto flag = [&](Mark mark, Index i) { return marked_[mark].Start(i + 1) - marked_[mark].Start(i); };
  for (Index i = 0; i < blocks; ++i) {
    const ByteOffset start = blocks_.Start(i), end = BlockEnd(i);
    const std::string block = "block " + std::to_string(i);
    if ((end <= start && Length() > 0) || end - start > 2 * blockSize_) fail(block + " has a wrong size");
    const std::string_view bytes(text.data() + start, static_cast<std::size_t>(end - start));
    LineIndex breaks = 0;  // those whose last byte the block holds
    for (ByteOffset q = start; q < end; ++q) {
      breaks += text[q] == '\n' || (text[q] == '\r' && (q + 1 >= Length() || text[q + 1] != '\n'));
    }
    if (breaks_.Start(i + 1) - breaks_.Start(i) != breaks) fail(block + " has a wrong line-break count");
    const bool notLead = std::any_of(bytes.begin(), bytes.end(), [](char b) { return !cp932::IsLeadByte(b); });
    if (flag(kNotLead, i) != (notLead ? 1 : 0)) fail(block + " has a wrong lead-byte flag");
  }
  for (int c = 0; c < Cuts(); ++c) {
    const Cut cut = static_cast<Cut>(c);
    const std::string name = c == kCounted ? "counted" : "shown";
    // Characters begun before each offset, by a plain walk.
    std::vector<CharIndex> charsBefore(text.size() + 1);
    ByteOffset next = 0;  // where the next character begins
    for (ByteOffset p = 0; p < Length(); ++p) {
      const bool begins = p == next;
      if (begins) next += PairsAt(cut, p) ? 2 : 1;
      charsBefore[p + 1] = charsBefore[p] + (begins ? 1 : 0);
    }
    CharIndex counted = 0;
    for (Index i = 0; i < blocks; ++i) {
      const std::string block = "block " + std::to_string(i);
      const ByteOffset last = LastMarkedIn(Resync(cut), blocks_.Start(i), BlockEnd(i));
      if (flag(Resync(cut), i) != (last >= 0 ? 1 : 0)) fail(block + " has a wrong " + name + " resync flag");
      if (last >= 0) counted = charsBefore[last + 1];
      if (chars_[cut].Start(i + 1) != counted) fail(block + " has a wrong " + name + " character total");
    }
  }
}

}  // namespace tekpal
