#pragma once
// EUC-JP to Unicode and back, by glibc's "EUC-JP" tables: JIS X 0201 kana
// after 0x8E, JIS X 0208 in two bytes 0xA1-0xFE, JIS X 0212 after 0x8F.
// Decoding is CharRules.h's EucJpRules::Code. A code point with several codes
// encodes to the shortest, the first in code order among those; the yen sign
// U+00A5 and the overline U+203E, which it has no code for, to 5C and 7E, their
// best fit. O(1) per character.
#include <string>

namespace tekpal::eucjp {

// Appends the bytes of `c`, or "?" (and answers false) when EUC-JP cannot hold it.
bool Encode(char32_t c, std::string& out);

}  // namespace tekpal::eucjp
