#pragma once
// Unicode text into a document's encoding: typing, input methods, other
// programs' clipboard text, the find fields, conversions. O(1) per character.
// (Decoding is CharRules.h's Code.)
#include <string>

#include "TextFormat.h"

namespace tekpal::encoding {

// Appends the bytes of code point `c` in `encoding`, or "?" when the encoding
// cannot hold it (a surrogate or a value past U+10FFFF neither); answers
// whether it could.
bool EncodeChar(Encoding encoding, char32_t c, std::string& out);

// The UTF-8 form of code point `c`, which is no surrogate and at most
// U+10FFFF: its length, and its bytes written at `out` (answers their end).
constexpr int Utf8Length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }
inline char* EncodeUtf8(char32_t c, char* out) {
  const auto put = [&out](char32_t byte) { *out++ = static_cast<char>(byte); };
  const int length = Utf8Length(c);
  if (length == 1) {
    put(c);
    return out;
  }
  // The lead byte's marker bits, then six bits of `c` per byte, highest first.
  constexpr unsigned char kLeads[] = {0, 0, 0xC0, 0xE0, 0xF0};
  put(kLeads[length] | c >> (6 * (length - 1)));
  for (int shift = 6 * (length - 2); shift >= 0; shift -= 6) put(0x80 | (c >> shift & 0x3F));
  return out;
}

}  // namespace tekpal::encoding
