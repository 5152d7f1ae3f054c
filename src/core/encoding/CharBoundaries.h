#pragma once
// Character boundaries and caret stops of a document in any Encoding.
//
// A caret stop is a character boundary that is not between the CR and LF of
// a CR LF: no caret or selection end falls inside a character or a CR LF.
//
// Whether a position is a boundary follows from the last byte before it that
// resynchronises (CharRules.h), so each function costs O(bytes back to that
// byte): a few bytes in UTF-8 or in Latin text, a whole line of Japanese text
// in Shift_JIS or EUC-JP; unless the byte source finds that byte itself
// (`StretchStart(pos)`: just after the last byte before pos that
// resynchronises in `encoding`, as the text buffer does through its index).
//
// `Bytes` is any random-access byte source with `size()` and
// `operator[](ByteOffset)` (a gap buffer, a string view).
#include <algorithm>

#include "CharRules.h"

namespace tekpal::encoding {

template <class Bytes>
ByteOffset SizeOf(const Bytes& text) {
  return static_cast<ByteOffset>(text.size());
}

// Just after the last byte before pos that resynchronises, not before `known`
// (a character start <= pos).
template <class Rules, class Bytes>
ByteOffset StretchStart(const Rules& rules, const Bytes& text, ByteOffset pos, ByteOffset known = 0) {
  if constexpr (requires { text.StretchStart(pos); }) {
    return std::max(known, text.StretchStart(pos));
  } else {
    const ByteOffset size = SizeOf(text);
    ByteOffset q = pos - 1;
    while (q >= known && !ResyncsAt(rules, text, q, size)) --q;
    return q + 1;
  }
}

// The last character start at or before pos (0 <= pos <= size).
template <class Rules, class Bytes>
ByteOffset CharFloor(const Rules& rules, const Bytes& text, ByteOffset pos, ByteOffset known = 0) {
  const ByteOffset size = SizeOf(text);
  if (pos <= 0 || pos >= size) return pos;
  return StretchFrom(rules, text, StretchStart(rules, text, pos, known), size).Floor(pos);
}

// True when `pos` (0 <= pos <= size) is not inside a character.
template <class Bytes>
bool IsCharBoundary(Encoding encoding, const Bytes& text, ByteOffset pos) {
  return WithRules(encoding, [&](const auto& rules) { return CharFloor(rules, text, pos) == pos; });
}

// IsCharBoundary, given that `known` <= pos is a boundary: the walk back
// stops there, so a scan that checks positions in increasing order, each
// from the last one found, costs O(bytes scanned) in all.
template <class Bytes>
bool IsCharBoundaryAfter(Encoding encoding, const Bytes& text, ByteOffset known, ByteOffset pos) {
  return WithRules(encoding, [&](const auto& rules) { return CharFloor(rules, text, pos, known) == pos; });
}

// The start of the character that holds the byte at `pos` (pos itself at a boundary).
template <class Bytes>
ByteOffset CharStart(Encoding encoding, const Bytes& text, ByteOffset pos) {
  return WithRules(encoding, [&](const auto& rules) { return CharFloor(rules, text, pos); });
}

// Byte length of the character that starts at boundary `pos` < size.
template <class Bytes>
int CharLength(Encoding encoding, const Bytes& text, ByteOffset pos) {
  return WithRules(encoding, [&](const auto& rules) { return rules.Length(text, pos, SizeOf(text)); });
}

// The character starting at boundary `pos` < size: its code and length.
struct Character {
  CharCode code;
  int length;
};
template <class Bytes>
Character CharacterAt(Encoding encoding, const Bytes& text, ByteOffset pos) {
  return WithRules(encoding, [&](const auto& rules) {
    const int length = rules.Length(text, pos, SizeOf(text));
    return Character{rules.Code(text, pos, length), length};
  });
}

// The caret stop after boundary `pos` < size: the next character, CR LF as one.
template <class Bytes>
ByteOffset NextCaretStop(Encoding encoding, const Bytes& text, ByteOffset pos) {
  const ByteOffset size = SizeOf(text);
  if (pos >= size) return size;
  if (text[pos] == '\r' && pos + 1 < size && text[pos + 1] == '\n') return pos + 2;
  return pos + CharLength(encoding, text, pos);
}

// The caret stop before boundary `pos` > 0: the previous character, CR LF as one.
template <class Bytes>
ByteOffset PreviousCaretStop(Encoding encoding, const Bytes& text, ByteOffset pos) {
  if (pos <= 0) return 0;
  if (pos >= 2 && text[pos - 1] == '\n' && text[pos - 2] == '\r') return pos - 2;
  return WithRules(encoding, [&](const auto& rules) { return CharFloor(rules, text, pos - 1); });
}

// Moves `pos` out of a character or a CR LF pair: to the character's end when
// `forward` is true, else to its start. Clamps to 0..size.
template <class Bytes>
ByteOffset MoveOutsideCharacter(Encoding encoding, const Bytes& text, ByteOffset pos, bool forward) {
  const ByteOffset size = SizeOf(text);
  if (pos <= 0) return 0;
  if (pos >= size) return size;
  if (text[pos - 1] == '\r' && text[pos] == '\n') return forward ? pos + 1 : pos - 1;
  return WithRules(encoding, [&](const auto& rules) {
    const ByteOffset floor = CharFloor(rules, text, pos);
    return floor == pos || !forward ? floor : floor + rules.Length(text, floor, size);
  });
}

// Just after the first byte at or after pos that resynchronises (size when
// none): where characters begin from there on does not depend on the bytes
// before pos. O(bytes walked).
template <class Bytes>
ByteOffset ResyncAfter(Encoding encoding, const Bytes& text, ByteOffset pos) {
  return WithRules(encoding, [&](const auto& rules) {
    const ByteOffset size = SizeOf(text);
    while (pos < size && !ResyncsAt(rules, text, pos, size)) ++pos;
    return std::min(pos + 1, size);
  });
}

}  // namespace tekpal::encoding
