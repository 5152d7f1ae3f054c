#include "TextBuffer.h"

#include <algorithm>
#include <cstring>
#include <future>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "ByteCount.h"
#include "ByteSearch.h"
#include "CharWalk.h"
#include "LargeText.h"

namespace tekpal {

TextBuffer::TextBuffer(Encoding encoding, const LeadByteSet& leadBytes, ByteOffset blockSize)
    : encoding_(encoding), blockSize_(std::max<ByteOffset>(2, blockSize)) {
  for (int b = 0; b < 256; ++b) lead_[b] = leadBytes[b];
  leadRanges_ = encoding::LeadRangesOf(lead_.data());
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

std::optional<std::string_view> TextBuffer::Tail(ByteOffset from) const {
  from = Clamp(from);
  const char* span = Span(from, Length());
  if (!span) return std::nullopt;
  return std::string_view(span, static_cast<std::size_t>(Length() - from));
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

ParagraphIndex TextBuffer::CountLineBreaks(ByteOffset from, ByteOffset to) const {
  // Every LF and CR, less the CRs an LF follows: those of a pair inside either
  // side of the gap, of a pair across it, and one whose LF lies at `to`.
  ParagraphIndex count = 0;
  const ByteOffset split = std::clamp<ByteOffset>(bytes_.Part1Length(), from, to);
  for (const auto& [begin, end] : {std::pair{from, split}, std::pair{split, to}}) {
    if (begin == end) continue;
    const PairTally tally = CountPairs({Span(begin, end), static_cast<std::size_t>(end - begin)}, '\r', '\n');
    count += static_cast<ParagraphIndex>(tally.firsts + tally.seconds - tally.pairs);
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
  IndexWith(meanwhile);
}

void TextBuffer::SetEncoding(Encoding encoding, const std::function<void(std::string_view)>& meanwhile) {
  // The indexes are built in a buffer aside that borrows the bytes, which come back if it fails.
  TextBuffer other(encoding, {}, blockSize_);
  other.lead_ = lead_;
  other.leadRanges_ = leadRanges_;
  bytes_.MoveGap(Length());
  other.bytes_ = std::move(bytes_);
  try {
    other.IndexWith(meanwhile);
  } catch (...) {
    bytes_ = std::move(other.bytes_);
    throw;
  }
  *this = std::move(other);
}

void TextBuffer::IndexWith(const std::function<void(std::string_view)>& meanwhile) {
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

std::string TextBuffer::TakeText() {
  std::string text = bytes_.Take();
  shownIndexed_ = false;
  ResetIndexes();
  return text;
}

TextBuffer::Index TextBuffer::BlocksRoom() const {
  // Appends of k bytes each reserve 2 * (7 + k / B) entries (ReserveReplacements)
  // and add at most k / B blocks: filling the spare bytes in any pieces needs
  // no more than one append of them all.
  const Index spare = (bytes_.Capacity() - Length()) / blockSize_;
  return std::max<Index>(1, Length() / blockSize_) + 2 * (9 + spare);  // rounding to whole blocks: 4 more
}

void TextBuffer::BuildIndexes() {
  // Blocks of blockSize_ bytes, the last one taking the rest, with their
  // running totals, in one pass over the contiguous bytes; then the characters.
  const ByteOffset length = Length();
  const Index count = std::max<Index>(1, length / blockSize_);
  std::vector<ByteOffset> starts;
  std::vector<ParagraphIndex> breaks;
  ReserveLarge(starts, BlocksRoom());
  ReserveLarge(breaks, BlocksRoom());
  starts.resize(count + 1);
  breaks.resize(count + 1);
  for (Index i = 0; i < count; ++i) {
    const ByteOffset start = i * blockSize_;
    const ByteOffset end = i + 1 < count ? start + blockSize_ : length;
    starts[i] = start;
    breaks[i + 1] = breaks[i] + CountLineBreaks(start, end);
  }
  starts[count] = length;
  blocks_ = Partitioning<ByteOffset>(std::move(starts));
  breaks_ = Partitioning<ParagraphIndex>(std::move(breaks));
  // The shown characters' flags find boundaries (StretchStart); their totals wait for IndexShown.
  IndexCut(kCounted, true);
  if (Shown() == kShown) IndexCut(kShown, shownIndexed_);
}

void TextBuffer::IndexCut(Cut cut, bool withChars) const {
  // The walk goes from each block's last resynchronising byte to the next one's.
  const Index count = blocks_.Partitions();
  std::vector<CharIndex> chars;
  std::vector<BlockCount> resyncs;
  if (withChars) {
    ReserveLarge(chars, BlocksRoom());
    chars.resize(count + 1);
  }
  ReserveLarge(resyncs, BlocksRoom());
  resyncs.resize(count + 1);
  ByteOffset walked = 0;  // just after the last resynchronising byte so far
  for (Index i = 0; i < count; ++i) {
    const ByteOffset last = LastMarkedIn(cut, blocks_.Start(i), BlockEnd(i));
    if (withChars) chars[i + 1] = chars[i] + (last >= 0 ? CountBetween(cut, walked, last + 1) : 0);
    resyncs[i + 1] = resyncs[i] + (last >= 0 ? 1 : 0);
    if (last >= 0) walked = last + 1;
  }
  if (withChars) chars_[cut] = Partitioning<CharIndex>(std::move(chars));
  marked_[cut] = Partitioning<BlockCount>(std::move(resyncs));
}

void TextBuffer::IndexShown() const {
  if (Indexed(Shown())) return;
  IndexCut(kShown, true);
  shownIndexed_ = true;
}

void TextBuffer::InsertBlock(Index block, ByteOffset start) {
  blocks_.InsertPartition(block, start);
  breaks_.InsertPartition(block, breaks_.Start(block));
  for (int cut = 0; cut < Cuts(); ++cut) {
    if (Indexed(static_cast<Cut>(cut))) chars_[cut].InsertPartition(block, chars_[cut].Start(block));
    marked_[cut].InsertPartition(block, marked_[cut].Start(block));
  }
}

void TextBuffer::RemoveBlock(Index block) {
  blocks_.RemovePartitions(block, 1);
  breaks_.RemovePartitions(block, 1);
  for (int cut = 0; cut < Cuts(); ++cut) {
    if (Indexed(static_cast<Cut>(cut))) chars_[cut].RemovePartitions(block, 1);
    marked_[cut].RemovePartitions(block, 1);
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

void TextBuffer::ReserveBlocks(Index count) {
  blocks_.Reserve(count);
  breaks_.Reserve(count);
  for (int cut = 0; cut < Cuts(); ++cut) {
    if (Indexed(static_cast<Cut>(cut))) chars_[cut].Reserve(count);
    marked_[cut].Reserve(count);
  }
}

void TextBuffer::ReserveReplacements(std::ptrdiff_t count, ByteOffset moved) {
  // A replacement cuts at most the joined block (two blocks' bytes), its
  // neighbour and the new bytes into new blocks; room for twice that keeps
  // the replacements that take them back.
  ReserveBlocks(2 * (7 * count + moved / blockSize_));
}

void TextBuffer::Replace(ByteOffset pos, ByteOffset removed, std::string_view bytes,
                         const std::function<void()>& placed) {
  pos = Clamp(pos);
  removed = std::clamp<ByteOffset>(removed, 0, Length() - pos);
  const ByteOffset inserted = static_cast<ByteOffset>(bytes.size());
  if (removed == 0 && inserted == 0) return;
  // Room first, so that nothing after it allocates.
  bytes_.Reserve(std::max<ByteOffset>(0, inserted - removed), removed == 0 ? pos : -1);
  ReserveReplacements(1, std::max(removed, inserted));
  ReplaceInRoom(pos, removed, bytes, placed);
}

void TextBuffer::TakeBack(ByteOffset pos, ByteOffset removed, std::string_view bytes) {
  pos = Clamp(pos);
  ReplaceInRoom(pos, std::clamp<ByteOffset>(removed, 0, Length() - pos), bytes, {});
}

void TextBuffer::ReplaceInRoom(ByteOffset pos, ByteOffset removed, std::string_view bytes,
                               const std::function<void()>& placed) {
  const ByteOffset inserted = static_cast<ByteOffset>(bytes.size());
  if (removed == 0 && inserted == 0) return;
  bytes_.Delete(pos, removed);
  bytes_.Insert(pos, bytes.data(), inserted);
  if (placed && removed == 0) {
    try {
      placed();
    } catch (...) {
      bytes_.Delete(pos, inserted);
      throw;
    }
  }
  // Join the blocks the removed bytes touched into the one holding pos.
  Index block = blocks_.PartitionFromPosition(pos);
  const Index lastRemoved = removed > 0 ? blocks_.PartitionFromPosition(pos + removed - 1) : block;
  for (Index i = lastRemoved; i > block; --i) RemoveBlock(i);
  blocks_.Shift(block, inserted - removed);
  const Index last = Reblock(block);
  // Whether the byte before pos pairs may have changed with the byte at pos.
  for (Index i = std::min(block, BlockBefore(pos)); i <= last; ++i) RecountBlock(i);
  // The next block of each cut with a resynchronising byte counts from the last one before it.
  for (int cut = 0; cut < Cuts(); ++cut) {
    if (!Indexed(static_cast<Cut>(cut))) continue;
    const Partitioning<BlockCount>& resyncs = marked_[cut];
    const BlockCount before = resyncs.Start(last + 1);
    if (before < resyncs.Start(blocks_.Partitions())) {
      RecountChars(static_cast<Cut>(cut), resyncs.PartitionFromPosition(before));
    }
  }
}

void TextBuffer::MarkBlock(Cut cut, Index block, bool marked) {
  Partitioning<BlockCount>& flags = marked_[cut];
  flags.Shift(block, (marked ? 1 : 0) - (flags.Start(block + 1) - flags.Start(block)));
}

void TextBuffer::RecountBlock(Index block) {
  const ByteOffset start = blocks_.Start(block), end = BlockEnd(block);
  breaks_.Shift(block, CountLineBreaks(start, end) - (breaks_.Start(block + 1) - breaks_.Start(block)));
  for (int c = 0; c < Cuts(); ++c) {
    const Cut cut = static_cast<Cut>(c);
    MarkBlock(cut, block, FirstMarkedIn(cut, start, end) >= 0);
    if (Indexed(cut)) RecountChars(cut, block);
  }
}

void TextBuffer::RecountChars(Cut cut, Index block) {
  ++recounted_;
  const ByteOffset start = blocks_.Start(block), end = BlockEnd(block);
  const ByteOffset first = FirstMarkedIn(cut, start, end);
  CharIndex begun = 0;
  if (first >= 0) {
    // From just after the last resynchronising byte before the block, a stretch up to `first`, then a walk.
    const ByteOffset from = LastMarkedBefore(cut, start) + 1;
    begun = WithCut(cut, [&](const auto& rules) { return StretchAt(rules, from).CountBefore(first + 1); }) +
            CountBetween(cut, first + 1, LastMarkedIn(cut, start, end) + 1);
  }
  Partitioning<CharIndex>& chars = chars_[cut];
  chars.Shift(block, begun - (chars.Start(block + 1) - chars.Start(block)));
}

CharIndex TextBuffer::CountBetween(Cut cut, ByteOffset from, ByteOffset to) const {
  return WithCut(cut, [&](const auto& rules) {
    const ByteOffset length = Length();
    const ByteOffset spanEnd = std::min(to + 3, length);
    if (const char* span = from < spanEnd ? Span(from, spanEnd) : nullptr) {
      // The common case, without the gap test per byte: every byte the walk reads is in the span.
      return encoding::CountCharsFrom(rules, reinterpret_cast<const unsigned char*>(span) - from, from, to, length);
    }
    return encoding::CountCharsFrom(rules, *this, from, to, length);
  });
}

ByteOffset TextBuffer::FirstMarkedIn(Cut cut, ByteOffset from, ByteOffset to) const {
  return WithCut(cut, [&](const auto& rules) -> ByteOffset {
    for (ByteOffset q = from; q < to; ++q) {
      if (encoding::ResyncsAt(rules, *this, q, Length())) return q;
    }
    return -1;
  });
}

ByteOffset TextBuffer::LastMarkedIn(Cut cut, ByteOffset from, ByteOffset to) const {
  return WithCut(cut, [&](const auto& rules) -> ByteOffset {
    for (ByteOffset q = to - 1; q >= from; --q) {
      if (encoding::ResyncsAt(rules, *this, q, Length())) return q;
    }
    return -1;
  });
}

ByteOffset TextBuffer::LastMarkedBefore(Cut cut, ByteOffset pos) const {
  if (pos <= 0) return -1;
  const Index block = BlockBefore(pos);
  if (const ByteOffset q = LastMarkedIn(cut, blocks_.Start(block), pos); q >= 0) return q;
  const Partitioning<BlockCount>& flags = marked_[cut];
  const BlockCount before = flags.Start(block);
  if (before == 0) return -1;
  const Index holder = flags.PartitionFromPosition(before - 1);
  return LastMarkedIn(cut, blocks_.Start(holder), BlockEnd(holder));
}

ByteOffset TextBuffer::FirstMarkedFrom(Cut cut, ByteOffset pos) const {
  if (pos >= Length()) return -1;
  const Index block = blocks_.PartitionFromPosition(pos);
  if (const ByteOffset q = FirstMarkedIn(cut, pos, BlockEnd(block)); q >= 0) return q;
  const Partitioning<BlockCount>& flags = marked_[cut];
  const BlockCount before = flags.Start(block + 1);
  if (before >= flags.Start(blocks_.Partitions())) return -1;
  const Index holder = flags.PartitionFromPosition(before);
  return FirstMarkedIn(cut, blocks_.Start(holder), BlockEnd(holder));
}

CharIndex TextBuffer::Count(Cut cut, ByteOffset limit) const {
  limit = Clamp(limit);
  // Where characters begin after the last resynchronising byte follows from the stretch there.
  const ByteOffset q = LastMarkedBefore(cut, limit);
  const CharIndex inStretch =
      WithCut(cut, [&](const auto& rules) { return StretchAt(rules, q + 1).CountBefore(limit); });
  if (q < 0) return inStretch;
  const Index block = blocks_.PartitionFromPosition(q);
  const ByteOffset last = LastMarkedIn(cut, blocks_.Start(block), BlockEnd(block));
  return chars_[cut].Start(block + 1) - CountBetween(cut, q + 1, last + 1) + inStretch;
}

CharIndex TextBuffer::CountCharacters(ByteOffset limit) const { return Count(kCounted, limit); }

CharIndex TextBuffer::CountShownCharacters(ByteOffset limit) const {
  IndexShown();
  return Count(Shown(), limit);
}

ByteOffset TextBuffer::OffsetOfShownCharacter(CharIndex index) const {
  IndexShown();
  const Cut cut = Shown();
  if (index <= 0) return 0;
  if (index >= Count(cut, Length())) return Length();
  return WithCut(cut, [&](const auto& rules) {
    // The block whose resynchronising bytes end the character's stretch (the
    // last byte of the text always resynchronises).
    const Partitioning<CharIndex>& chars = chars_[cut];
    const Index block = chars.PartitionFromPosition(index);
    const ByteOffset start = blocks_.Start(block);
    const auto stretch = StretchAt(rules, LastMarkedBefore(cut, start) + 1);
    const ByteOffset first = FirstMarkedIn(cut, start, BlockEnd(block));
    CharIndex seen = chars.Start(block);
    const CharIndex inStretch = stretch.CountBefore(first + 1);
    if (index - seen < inStretch) return stretch.StartOf(index - seen);
    seen += inStretch;
    ByteOffset p = first + 1;
    for (; seen < index; ++seen) p += rules.Length(*this, p, Length());
    return p;
  });
}

CharIndex TextBuffer::CountWithReplacement(ByteOffset pos, ByteOffset removed, std::string_view bytes) const {
  pos = Clamp(pos);
  removed = std::clamp<ByteOffset>(removed, 0, Length() - pos);
  const ByteOffset inserted = static_cast<ByteOffset>(bytes.size());
  const ByteOffset delta = inserted - removed;
  const ByteOffset newLength = Length() + delta;
  const ByteOffset tail = pos + inserted;
  // The text the edit would leave, read byte by byte.
  struct NewText {
    const TextBuffer& old;
    std::string_view bytes;
    ByteOffset pos, tail, delta;
    unsigned char operator[](ByteOffset i) const {
      return i < pos ? old[i] : i < tail ? static_cast<unsigned char>(bytes[i - pos]) : old[i - delta];
    }
  } const newText{*this, bytes, pos, tail, delta};
  return WithCut(kCounted, [&](const auto& rules) {
    // Where characters begin is as before up to a character's length before
    // pos: from the last byte that resynchronises before there, the
    // characters of the new text's stretch up to that point.
    const ByteOffset unchanged = std::max<ByteOffset>(0, pos - (encoding::kMaxCharLength - 1));
    const ByteOffset from = LastMarkedBefore(kCounted, unchanged) + 1;
    const auto before = encoding::StretchFrom(rules, newText, from, newLength);
    ByteOffset i = before.Floor(unchanged);
    CharIndex count = CountCharacters(from) + before.CountBefore(i);
    // Walk the new bytes; past them, bytes resynchronise as they did before the edit.
    for (; i < newLength && i < tail; ++count) i += rules.Length(newText, i, newLength);
    if (i >= newLength) return count;
    const ByteOffset q = FirstMarkedFrom(kCounted, i - delta);  // the last byte always resynchronises
    const auto stretch = encoding::StretchFrom(rules, newText, i, newLength);
    return count + stretch.CountBefore(q + delta + 1) + CountCharacters(Length()) - CountCharacters(q + 1);
  });
}

ParagraphIndex TextBuffer::ParagraphFromOffset(ByteOffset pos) const {
  pos = Clamp(pos);
  if (pos == 0) return 0;
  const Index block = BlockBefore(pos);
  return breaks_.Start(block) + CountLineBreaks(blocks_.Start(block), pos);
}

ByteOffset TextBuffer::ParagraphStart(ParagraphIndex paragraph) const {
  paragraph = std::min(paragraph, ParagraphCount() - 1);
  if (paragraph <= 0) return 0;
  const Index block = breaks_.PartitionFromPosition(paragraph - 1);
  ParagraphIndex seen = breaks_.Start(block);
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
  for (int cut = 0; cut < Cuts(); ++cut) {
    if (Indexed(static_cast<Cut>(cut))) checkTotals(chars_[cut]);
    checkTotals(marked_[cut]);
  }
  const std::string text = Range(0, Length());
  for (Index i = 0; i < blocks; ++i) {
    const ByteOffset start = blocks_.Start(i), end = BlockEnd(i);
    const std::string block = "block " + std::to_string(i);
    if ((end <= start && Length() > 0) || end - start > 2 * blockSize_) fail(block + " has a wrong size");
    ParagraphIndex breaks = 0;  // those whose last byte the block holds
    for (ByteOffset q = start; q < end; ++q) {
      breaks += text[q] == '\n' || (text[q] == '\r' && (q + 1 >= Length() || text[q + 1] != '\n'));
    }
    if (breaks_.Start(i + 1) - breaks_.Start(i) != breaks) fail(block + " has a wrong line-break count");
  }
  for (int c = 0; c < Cuts(); ++c) {
    const Cut cut = static_cast<Cut>(c);
    const std::string name = c == kCounted ? "counted" : "shown";
    WithCut(cut, [&](const auto& rules) {
      // Characters begun before each offset, by a plain walk.
      std::vector<CharIndex> charsBefore(text.size() + 1);
      ByteOffset next = 0;  // where the next character begins
      for (ByteOffset p = 0; p < Length(); ++p) {
        const bool begins = p == next;
        if (begins) next += rules.Length(text, p, Length());
        charsBefore[p + 1] = charsBefore[p] + (begins ? 1 : 0);
      }
      CharIndex counted = 0;
      for (Index i = 0; i < blocks; ++i) {
        const std::string block = "block " + std::to_string(i);
        ByteOffset last = -1;
        for (ByteOffset q = blocks_.Start(i); q < BlockEnd(i); ++q) {
          if (encoding::ResyncsAt(rules, text, q, Length())) last = q;
        }
        if (marked_[cut].Start(i + 1) - marked_[cut].Start(i) != (last >= 0 ? 1 : 0)) {
          fail(block + " has a wrong " + name + " resync flag");
        }
        if (last >= 0) counted = charsBefore[last + 1];
        if (Indexed(cut) && chars_[cut].Start(i + 1) != counted) fail(block + " has a wrong " + name + " character total");
      }
    });
  }
}

}  // namespace tekpal
