#include "WrapLayout.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <utility>

#include "CharBoundaries.h"
#include "CharClass.h"
#include "LargeText.h"

namespace tekpal {

namespace {

constexpr std::int32_t kUnmeasured = -1;

// CanBreakBetween for every pair of traits, indexed by before << 8 | after:
// one read in the wrap loop in place of branches that follow the text.
constexpr auto kBreaks = [] {
  std::array<bool, 0x10000> table{};
  for (int i = 0; i < 0x10000; ++i) table[i] = CanBreakBetween(static_cast<std::uint8_t>(i >> 8), static_cast<std::uint8_t>(i));
  return table;
}();

// The line that the line break at q ends (text[q] is CR or LF): a CR LF ends
// it after the LF. Whether a CR is one of a pair depends on the byte after it,
// so the layout read that byte too (the end of the text, after a final CR).
template <class Bytes>
WrapLayout::Line EndedByBreakAt(const Bytes& text, ByteOffset q) {
  if (text[q] == '\n') return {q + 1, q + 1, true};
  return {q + 1 < text.Length() && text[q + 1] == '\n' ? q + 2 : q + 1, q + 2, true};
}

// The whole text read in one piece.
struct ByteView {
  const unsigned char* bytes;
  ByteOffset length;
  unsigned char operator[](ByteOffset pos) const { return bytes[pos]; }
  ByteOffset Length() const { return length; }
  std::size_t size() const { return static_cast<std::size_t>(length); }
};

}  // namespace

WrapLayout::WrapLayout() = default;

void WrapLayout::SetMeasurer(const WidthMeasurer* measurer, Pixels width) {
  measurer_ = measurer;
  width_ = width;
  tabWidth_ = measurer ? std::max<Pixels>(1, measurer->TabWidth()) : 1;
  advances_.assign(measurer ? 0x10000 : 0, kUnmeasured);
  outerAdvances_.clear();
  keyed_.clear();
}

std::int32_t* WrapLayout::KeyedFor(Encoding encoding, std::uint32_t keys) const {
  if (keyedEncoding_ != encoding || keyed_.size() != keys) {
    keyed_.assign(keys, kUnmeasured);
    keyedEncoding_ = encoding;
  }
  return keyed_.data();
}

Pixels WrapLayout::Advance(CharCode code) const {
  std::int32_t& cached = code < 0x10000 ? advances_[code] : outerAdvances_.try_emplace(code, kUnmeasured).first->second;
  if (cached == kUnmeasured) cached = std::max<Pixels>(0, measurer_->Advance(code));
  return cached;
}

Pixels WrapLayout::NextTabStop(Pixels x) const { return tekpal::NextTabStop(x, tabWidth_); }

WrapLayout::Line WrapLayout::WrapLine(const TextBuffer& text, ByteOffset start) const {
  if (!measurer_) {
    // A paragraph a line: its end found through the buffer's line-break index
    // rather than a scan of a paragraph that may be long.
    const LineIndex next = text.ParagraphFromOffset(start) + 1;
    if (next >= text.ParagraphCount()) return {text.Length(), text.Length() + 1, false};
    const ByteOffset end = text.ParagraphStart(next);
    return {end, text[end - 1] == '\r' ? end + 1 : end, true};  // after a lone CR, the byte after it was read
  }
  return WrapLineIn(text.TextEncoding(), text, start);
}

template <class Bytes>
WrapLayout::Line WrapLayout::WrapLineIn(Encoding encoding, const Bytes& text, ByteOffset start) const {
  return encoding::WithRules(encoding, [&](const auto& rules) {
    return WrapLineBy(rules, KeyedFor(encoding, rules.kKeys), text, start);
  });
}

template <class Rules, class Bytes>
std::int32_t WrapLayout::MeasureKeyed(const Bytes& text, ByteOffset q, int length, Pixels x) const {
  const Rules rules;
  const unsigned char b = text[q];
  const CharCode code = b < 0x80 ? CharCode{b} : rules.Code(text, q, length);
  // The entry holds advances up to 2^23 - 1: a wider character is wider than
  // any line, so it lays out the same.
  constexpr Pixels kWidest = (1 << 23) - 1;
  const Pixels w = std::min(kWidest, code == '\t' ? NextTabStop(x) - x : Advance(code));
  const std::int32_t entry = w << 8 | TraitsOf(code);
  const std::uint32_t key = b < 0x80 ? b : rules.Key(text, q, length);
  if (key < Rules::kKeys && code != '\t') keyed_[key] = entry;
  return entry;
}

template <class Rules, class Bytes>
WrapLayout::Line WrapLayout::WrapLineBy(const Rules& rules, const std::int32_t* keyed, const Bytes& text,
                                        ByteOffset start) const {
  const ByteOffset n = text.Length();
  if (!measurer_) {
    // CR and LF are never part of a longer character, so a byte scan finds the
    // same line break as a walk by characters.
    for (ByteOffset q = start; q < n; ++q) {
      if (text[q] <= '\r' && (text[q] == '\n' || text[q] == '\r')) return EndedByBreakAt(text, q);
    }
    return {n, n + 1, false};
  }
  // The hot loop of a load: the common character costs one read keyed by its
  // bytes, a read of the break table and branches that rarely change their way.
  const Pixels width = width_;
  Pixels x = 0;
  ByteOffset lastBreak = start;
  std::uint8_t previous = 0;
  for (ByteOffset q = start;;) {
    if (q >= n) return {n, n + 1, false};
    const unsigned char b = text[q];
    std::uint32_t key = b;
    int length = 1;
    if (b >= 0x80) {  // ASCII is one character in every encoding
      length = rules.Length(text, q, n);
      key = rules.Key(text, q, length);
    }
    std::int32_t entry = key < Rules::kKeys ? keyed[key] : kUnmeasured;
    if (entry < 0) [[unlikely]] {
      // CR and LF are never in keyed_: a line break costs the common character no test.
      if (b == '\n' || b == '\r') return EndedByBreakAt(text, q);
      entry = MeasureKeyed<Rules>(text, q, length, x);
    }
    const auto t = static_cast<std::uint8_t>(entry);
    const Pixels w = entry >> 8;
    lastBreak = kBreaks[previous << 8 | t] ? q : lastBreak;  // at q == start it changes nothing
    if (x + w > width) [[unlikely]] {  // one test for the common character, that fits
      if (q > start && !(t & CharTraits::kHangs)) return {lastBreak > start ? lastBreak : q, q + Rules::kMaxLength, false};
    }
    x += w;
    previous = t;
    q += length;
  }
}

void WrapLayout::Rebuild(std::string_view bytes, Encoding encoding) {
  const ByteView text{reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<ByteOffset>(bytes.size())};
  if (decltype(lines_)::FitsNarrow(text.Length())) {
    lines_ = decltype(lines_)(GatherStarts<std::uint32_t>(text, encoding));
  } else {
    lines_ = decltype(lines_)(GatherStarts<ByteOffset>(text, encoding));
  }
  changed_ = {};
  wrappedBytes_ += text.Length();
}

template <class Start, class Bytes>
std::vector<Start> WrapLayout::GatherStarts(const Bytes& text, Encoding encoding) const {
  // The starts are gathered in one vector, sized from the lines of a first
  // stretch of text with a little to spare (the partitioning's first gap), and
  // adopted whole: no second copy of a few million starts. A text denser
  // further on grows it by an eighth at a time, not by doubling it.
  constexpr ByteOffset kSampleBytes = ByteOffset{1} << 20;
  std::vector<Start> starts{0};
  bool sized = false;
  encoding::WithRules(encoding, [&](const auto& rules) {
    const std::int32_t* keyed = measurer_ ? KeyedFor(encoding, rules.kKeys) : nullptr;
    for (ByteOffset s = 0;;) {
      const Line line = WrapLineBy(rules, keyed, text, s);
      if (line.end >= text.Length() && !line.paragraphEnd) break;
      if (sized && starts.size() == starts.capacity()) [[unlikely]] ReserveLarge(starts, starts.size() + starts.size() / 8 + 1024);
      starts.push_back(static_cast<Start>(line.end));
      s = line.end;
      if (!sized && s >= kSampleBytes) {
        sized = true;
        const double perByte = static_cast<double>(starts.size()) / static_cast<double>(s);
        ReserveLarge(starts, static_cast<std::size_t>(perByte * static_cast<double>(text.Length()) * 1.03) + 1024);
      }
    }
  });
  starts.push_back(static_cast<Start>(text.Length()));
  return starts;
}

void WrapLayout::Update(const TextBuffer& text, ByteOffset pos, ByteOffset removed, ByteOffset inserted) {
  Shift(pos, removed, inserted);
  Settle(text);
}

void WrapLayout::Shift(ByteOffset pos, ByteOffset removed, ByteOffset inserted) {
  // Line starts inside the removed bytes are gone; those after it move.
  const LineIndex holding = lines_.PartitionFromPosition(pos);
  lines_.RemovePartitions(holding + 1, lines_.PartitionFromPosition(pos + removed) - holding);
  lines_.Shift(holding, inserted - removed);
  changed_.Add(pos, removed, inserted);
}

void WrapLayout::Settle(const TextBuffer& text) {
  if (!changed_.any) return;
  // Kept until the end: a Settle cut short by an exception is done again whole.
  const ChangedRange changed = changed_;
  // Restart at the first line whose layout read a changed byte.
  LineIndex line = lines_.PartitionFromPosition(changed.from);
  while (line > 0 && WrapLine(text, lines_.Start(line - 1)).readEnd > changed.from) --line;
  for (ByteOffset start = lines_.Start(line);;) {
    const Line wrapped = WrapLine(text, start);
    wrappedBytes_ += wrapped.end - start;
    const bool another = wrapped.end < text.Length() || wrapped.paragraphEnd;
    // Old starts before the new end (or all that remain, at the end of the text) are stale.
    LineIndex stale = line + 1;
    while (stale < Lines() && (!another || lines_.Start(stale) < wrapped.end)) ++stale;
    lines_.RemovePartitions(line + 1, stale - (line + 1));
    // At the end, or on an old line after every change: in step again.
    const bool inStep = line + 1 < Lines() && lines_.Start(line + 1) == wrapped.end;
    if (!another || (inStep && wrapped.end > changed.to)) {
      changed_ = {};
      return;
    }
    if (!inStep) {
      lines_.InsertPartition(line + 1, wrapped.end);
    }
    ++line;
    start = wrapped.end;
  }
}

void WrapLayout::Check(const TextBuffer& text) const {
  lines_.Check();
  const auto fail = [](const std::string& what) { throw std::logic_error("WrapLayout: " + what); };
  if (lines_.Start(0) != 0 || lines_.Start(Lines()) != text.Length()) fail("the starts do not span the text");
  for (LineIndex line = 1; line < Lines(); ++line) {
    if (lines_.Start(line) <= lines_.Start(line - 1)) {
      fail("line " + std::to_string(line) + " starts no later than the one before");
    }
  }
  if (!Settled()) return;
  LineIndex line = 0;
  for (ByteOffset s = 0;;) {
    const Line wrapped = WrapLine(text, s);
    if (wrapped.end >= text.Length() && !wrapped.paragraphEnd) break;
    if (++line >= Lines() || lines_.Start(line) != wrapped.end) {
      fail("line " + std::to_string(line) + " differs from a fresh wrap");
    }
    s = wrapped.end;
  }
  if (line + 1 != Lines()) fail("more lines than a fresh wrap");
}

LineIndex WrapLayout::LineFromOffset(ByteOffset pos) const { return lines_.PartitionFromPosition(pos); }

ByteOffset WrapLayout::LineStart(LineIndex line) const {
  return lines_.Start(std::clamp<LineIndex>(line, 0, Lines() - 1));
}

ByteOffset WrapLayout::LineEnd(const TextBuffer& text, LineIndex line) const {
  line = std::clamp<LineIndex>(line, 0, Lines() - 1);
  const ByteOffset start = LineStart(line);
  ByteOffset end = line + 1 < Lines() ? LineStart(line + 1) : text.Length();
  // Only a paragraph's last line ends in a line break.
  if (end > start && text[end - 1] == '\n') --end;
  if (end > start && text[end - 1] == '\r') --end;
  return end;
}

Pixels WrapLayout::XFromOffset(const TextBuffer& text, LineIndex line, ByteOffset pos) const {
  const ByteOffset end = std::min(pos, LineEnd(text, line));
  Pixels x = 0;
  for (ByteOffset q = LineStart(line); q < end;) {
    const encoding::Character c = encoding::CharacterAt(text.TextEncoding(), text, q);
    if (measurer_) x = c.code == '\t' ? NextTabStop(x) : x + Advance(c.code);
    q += c.length;
  }
  return x;
}

ByteOffset WrapLayout::OffsetFromX(const TextBuffer& text, LineIndex line, Pixels x) const {
  const ByteOffset end = LineEnd(text, line);
  Pixels left = 0;
  ByteOffset q = LineStart(line);
  while (q < end) {
    const encoding::Character c = encoding::CharacterAt(text.TextEncoding(), text, q);
    const Pixels right = !measurer_ ? left : c.code == '\t' ? NextTabStop(left) : left + Advance(c.code);
    if (x < left + (right - left + 1) / 2) return q;
    left = right;
    q += c.length;
  }
  return end;
}

}  // namespace tekpal
