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

}  // namespace tekpal::encoding
