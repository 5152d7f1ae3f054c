/*
 * Cuts the text into screen lines and converts between offsets and x positions in them. A line
 * ends after a CR LF, at a permitted break once the width is exceeded, or at the end of the text.
 * Its extent depends only on its start and the bytes from there on, so lines_ keeps just the line
 * starts, and Update can stop rewrapping once it meets an old start beyond the edit. Setting a
 * measurer leaves lines_ alone, so Rebuild must follow for the lines to fit the new width.
 */
#include "WrapLayout.h"

#include <algorithm>

#include "CharClass.h"
#include "Cp932.h"

namespace tekpal {

namespace {

constexpr std::int32_t kUnmeasured = -1;

// The code and byte length of the character at boundary `q` < Length().
struct CharAt {
  std::uint16_t code;
  int length;
};

template <class Bytes>
CharAt ReadChar(const Bytes& text, ByteOffset q) {
  const unsigned char b = text[q];
  if (cp932::IsLeadByte(b) && q + 1 < text.Length()) {
    const unsigned char t = text[q + 1];
    // 0x82 0xA0 gives code 0x82A0 and length 2. A lead byte without a trail byte stands alone, so
    // a walk cannot swallow a CR after it.
    if (cp932::IsTrailByte(t)) return {static_cast<std::uint16_t>(b << 8 | t), 2};
  }
  return {b, 1};
}

// The whole text read in one piece.
struct ByteView {
  // Offers the same operator[] and Length() as TextBuffer, so the templates accept either. The
  // bytes are borrowed from the buffer.
  const unsigned char* bytes;
  ByteOffset length;
  unsigned char operator[](ByteOffset pos) const { return bytes[pos]; }
  ByteOffset Length() const { return length; }
};

}  // namespace

WrapLayout::WrapLayout() = default;

// The measurer is kept by pointer and must outlive its use here. With null, width never ends a
// line and every x is 0.
void WrapLayout::SetMeasurer(const WidthMeasurer* measurer, Pixels width) {
  measurer_ = measurer;
  width_ = width;
  // At least 1, because NextTabStop divides by it.
  tabWidth_ = measurer ? std::max<Pixels>(1, measurer->TabWidth()) : 1;
  advances_.assign(measurer ? 0x10000 : 0, kUnmeasured);
}

// Needs a measurer, as the table is empty without one. Raising negative widths to 0 also keeps
// them distinct from kUnmeasured.
Pixels WrapLayout::Advance(std::uint16_t code) const {
  std::int32_t& cached = advances_[code];
  if (cached == kUnmeasured) cached = std::max<Pixels>(0, measurer_->Advance(code));
  return cached;
}

// Always beyond x: with a tab width of 32, 31 gives 32 and 32 gives 64.
Pixels WrapLayout::NextTabStop(Pixels x) const { return (x / tabWidth_ + 1) * tabWidth_; }

WrapLayout::Line WrapLayout::WrapLine(const TextBuffer& text, ByteOffset start) const {
  return WrapLineIn(text, start);
}

template <class Bytes>
WrapLayout::Line WrapLayout::WrapLineIn(const Bytes& text, ByteOffset start) const {
  const ByteOffset n = text.Length();
  const std::uint8_t* traits = CharTraitsTable();
  Pixels x = 0;
  ByteOffset lastBreak = start;
  std::uint8_t previous = 0;
  for (ByteOffset q = start;;) {
    // Reaching the end counts as reading it, hence n + 1: text appended at n must rewrap this
    // line.
    if (q >= n) return {n, n + 1, false};
    if (text[q] == '\r' && q + 1 < n && text[q + 1] == '\n') return {q + 2, q + 2, true};
    const CharAt c = ReadChar(text, q);
    if (measurer_) {
      const std::uint8_t t = traits[c.code];
      const Pixels w = c.code == '\t' ? NextTabStop(x) - x : Advance(c.code);
      if (q > start && CanBreakBetween(previous, t)) lastBreak = q;
      // Without a break to return to, the line is cut before this character. The q > start test
      // keeps at least one character per line, however narrow, so wrapping always advances.
      // readEnd is q + 2 because ReadChar may have looked at the byte after q.
      if (q > start && x + w > width_ && !(t & CharTraits::kHangs)) return {lastBreak > start ? lastBreak : q, q + 2, false};
      x += w;
      previous = t;
    }
    q += c.length;
  }
}

void WrapLayout::Rebuild(TextBuffer& buffer) {
  const std::string_view bytes = buffer.Contiguous();
  const ByteView text{reinterpret_cast<const unsigned char*>(bytes.data()), buffer.Length()};
  lines_ = {};
  lines_.SetStart(1, text.Length());
  for (ByteOffset s = 0;;) {
    const Line line = WrapLineIn(text, s);
    // A final CR LF still opens an empty last line: "ab\r\n" gets starts 0 and 4.
    if (line.end >= text.Length() && !line.paragraphEnd) break;
    lines_.InsertPartition(lines_.Partitions(), line.end);
    s = line.end;
  }
}

// Expects `text` to hold the edit already. Walking back can use the new text, since a line that
// read nothing from pos on wraps the same in both.
void WrapLayout::Update(const TextBuffer& text, ByteOffset pos, ByteOffset removed, ByteOffset inserted) {
  // Line starts inside the removed bytes are gone; those after it move.
  const LineIndex holding = lines_.PartitionFromPosition(pos);
  lines_.RemovePartitions(holding + 1, lines_.PartitionFromPosition(pos + removed) - holding);
  lines_.Shift(holding, inserted - removed);
  LineIndex firstShifted = holding + 1;  // from here on, the old starts after the edit
  // Restart at the first line whose layout read a changed byte.
  LineIndex line = holding;
  while (line > 0 && WrapLine(text, lines_.Start(line - 1)).readEnd > pos) --line;
  for (ByteOffset start = lines_.Start(line);;) {
    const Line wrapped = WrapLine(text, start);
    const bool another = wrapped.end < text.Length() || wrapped.paragraphEnd;
    // Old starts before the new end (or all that remain, at the end of the text) are stale.
    LineIndex stale = line + 1;
    while (stale < Lines() && (!another || lines_.Start(stale) < wrapped.end)) ++stale;
    lines_.RemovePartitions(line + 1, stale - (line + 1));
    firstShifted = std::max(line + 1, firstShifted - (stale - (line + 1)));
    if (!another) return;
    if (line + 1 < Lines() && lines_.Start(line + 1) == wrapped.end) {
      // A match before firstShifted proves nothing, as the changed bytes may still lie ahead.
      if (line + 1 >= firstShifted) return;  // in step with the old lines again
    } else {
      lines_.InsertPartition(line + 1, wrapped.end);
      if (line + 1 <= firstShifted) ++firstShifted;
    }
    ++line;
    start = wrapped.end;
  }
}

LineIndex WrapLayout::LineFromOffset(ByteOffset pos) const { return lines_.PartitionFromPosition(pos); }

ByteOffset WrapLayout::LineStart(LineIndex line) const {
  return lines_.Start(std::clamp<LineIndex>(line, 0, Lines() - 1));
}

ByteOffset WrapLayout::LineEnd(const TextBuffer& text, LineIndex line) const {
  line = std::clamp<LineIndex>(line, 0, Lines() - 1);
  const ByteOffset next = line + 1 < Lines() ? LineStart(line + 1) : text.Length();
  // The first test protects an empty last line, whose preceding CR LF belongs to the line before.
  const bool breakEnds = next - 2 >= LineStart(line) && text[next - 2] == '\r' && text[next - 1] == '\n';
  return breakEnds ? next - 2 : next;
}

Pixels WrapLayout::XFromOffset(const TextBuffer& text, LineIndex line, ByteOffset pos) const {
  const ByteOffset end = std::min(pos, LineEnd(text, line));
  Pixels x = 0;
  for (ByteOffset q = LineStart(line); q < end;) {
    const CharAt c = ReadChar(text, q);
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
    const CharAt c = ReadChar(text, q);
    const Pixels right = !measurer_ ? left : c.code == '\t' ? NextTabStop(left) : left + Advance(c.code);
    // The nearer edge wins: for a character 10 wide at 0, x = 4 gives its start and x = 5 the next
    // boundary.
    if (x < left + (right - left + 1) / 2) return q;
    left = right;
    q += c.length;
  }
  return end;
}

}  // namespace tekpal
