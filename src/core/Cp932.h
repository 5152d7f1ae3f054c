#pragma once
// Code page 932 byte classes and the edit area's character boundaries.
//
// A character of the edit area is a lead byte (0x81-0x9F, 0xE0-0xFC) followed by
// a trail byte (0x40-0x7E, 0x80-0xFC), or any other single byte. The document's
// line break CR LF is one unit as well: no caret or selection end falls between
// its two bytes. Every rule about where a character starts lives here.
//
// Resynchronising: the position after any byte that is not a lead byte is always
// a character boundary (that byte was either a one-byte character or the second
// byte of a pair). So whether a position splits a pair follows from the parity
// of the run of lead bytes just before it. Each function below costs O(length
// of that run): a few bytes in real text, the whole run in a file made of lead
// bytes only; unless the byte source finds the run's start itself
// (LeadRunStart, as the text buffer does through its index in O(log n)).
//
// `Bytes` is any random-access byte source with `size()` and
// `operator[](ByteOffset) -> unsigned char` (a gap buffer, a string view).
#include "TextTypes.h"

namespace tekpal::cp932 {

constexpr bool IsLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
constexpr bool IsTrailByte(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// True when `pos` (0 <= pos <= size) is not inside a double-byte character.
template <class Bytes>
bool IsCharBoundary(const Bytes& text, ByteOffset pos) {
  if (pos <= 0 || pos >= static_cast<ByteOffset>(text.size())) return true;
  ByteOffset runStart = pos;
  if constexpr (requires { text.LeadRunStart(pos); }) {
    runStart = text.LeadRunStart(pos);
  } else {
    while (runStart > 0 && IsLeadByte(text[runStart - 1])) --runStart;
  }
  // Bytes runStart..pos-1 are lead bytes and pair up from runStart; an odd run
  // leaves its last lead byte at pos-1, which pairs with pos if pos is a trail.
  return (pos - runStart) % 2 == 0 || !IsTrailByte(text[pos]);
}

// IsCharBoundary, given that `known` <= pos is a boundary: the walk back
// stops there, so a scan that checks positions in increasing order, each
// from the last one found, costs O(bytes scanned) in all.
template <class Bytes>
bool IsCharBoundaryAfter(const Bytes& text, ByteOffset known, ByteOffset pos) {
  if (pos <= 0 || pos >= static_cast<ByteOffset>(text.size())) return true;
  ByteOffset runStart = pos;
  while (runStart > known && IsLeadByte(text[runStart - 1])) --runStart;
  return (pos - runStart) % 2 == 0 || !IsTrailByte(text[pos]);
}

// Byte length (1 or 2) of the character that starts at boundary `pos` < size.
template <class Bytes>
int CharLength(const Bytes& text, ByteOffset pos) {
  return (IsLeadByte(text[pos]) && pos + 1 < static_cast<ByteOffset>(text.size()) && IsTrailByte(text[pos + 1]))
             ? 2
             : 1;
}

// The caret stop after boundary `pos` < size: the next character, CR LF as one.
template <class Bytes>
ByteOffset NextCaretStop(const Bytes& text, ByteOffset pos) {
  const ByteOffset size = static_cast<ByteOffset>(text.size());
  if (pos >= size) return size;
  if (text[pos] == '\r' && pos + 1 < size && text[pos + 1] == '\n') return pos + 2;
  return pos + CharLength(text, pos);
}

// The caret stop before boundary `pos` > 0: the previous character, CR LF as one.
template <class Bytes>
ByteOffset PreviousCaretStop(const Bytes& text, ByteOffset pos) {
  if (pos <= 0) return 0;
  if (pos >= 2 && text[pos - 1] == '\n' && text[pos - 2] == '\r') return pos - 2;
  return IsCharBoundary(text, pos - 1) ? pos - 1 : pos - 2;
}

// Moves `pos` out of a double-byte character or a CR LF pair, towards the end
// when `forward` is true, else towards the start. Clamps to 0..size.
template <class Bytes>
ByteOffset MoveOutsideCharacter(const Bytes& text, ByteOffset pos, bool forward) {
  const ByteOffset size = static_cast<ByteOffset>(text.size());
  if (pos <= 0) return 0;
  if (pos >= size) return size;
  if (text[pos - 1] == '\r' && text[pos] == '\n') return forward ? pos + 1 : pos - 1;
  if (IsCharBoundary(text, pos)) return pos;
  return forward ? pos + 1 : pos - 1;
}

}  // namespace tekpal::cp932
