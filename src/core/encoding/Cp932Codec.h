#pragma once
// Code page 932 to Unicode and back, for showing the document and for taking
// Unicode text in (typing, input methods, other programs' clipboard, the find
// fields). The document itself is never decoded and re-encoded.
//
// The decode table is glibc's CP932, which agrees with Windows on every code;
// Unicode code points that Linux programs produce for a few characters the
// code page keeps elsewhere (U+301C, U+2016, U+2212, U+00A2, U+00A3, U+00AC,
// U+2014) encode as Windows encodes them, and so do the yen sign U+00A5 and the
// overline U+203E (to 5C and 7E, its best fit). All operations are O(1) per character.
#include <cstdint>
#include <string>
#include <string_view>

namespace tekpal::cp932 {

constexpr char32_t kNoChar = 0xFFFFFFFF;

// Unicode code point of a character: `code` is one byte (0x00-0xFF) or two
// (lead << 8 | trail). kNoChar for bytes with no mapping (a lone lead byte,
// 0x80, 0xA0, 0xFD-0xFF, an unmapped pair).
char32_t Decode(std::uint16_t code);

// Appends the bytes of `c`, or "?" (and answers false) when the code page cannot hold it.
bool Encode(char32_t c, std::string& out);
std::string Encode(std::u32string_view text);

}  // namespace tekpal::cp932
