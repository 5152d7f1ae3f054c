#pragma once
// Positions in the UTF-16 text that input methods are told (a row's
// surrounding text, its cursor and anchor, a replacement around the cursor),
// and the document bytes they stand for.
//
// The bytes are cut into the Encoding's characters (CharRules.h) and each is
// decoded as the view decodes it: a code point beyond the BMP is two UTF-16
// units (a surrogate pair), every other character one, bytes that do not
// decode one (U+FFFD), and each byte of a line break one.
//
// Both directions walk the characters before the position: O(bytes before it).
#include <cstddef>
#include <string_view>

#include "CharCode.h"
#include "TextFormat.h"
#include "TextTypes.h"

namespace tekpal {

// UTF-16 units of one character's code: 2 for a surrogate pair, else 1.
constexpr int Utf16Length(CharCode code) { return !IsUndecodable(code) && code > 0xFFFF ? 2 : 1; }

// The UTF-16 units that bytes[0, offset) decode to; offset is clamped to 0..size.
// An offset inside a character counts the cut-off bytes as bytes that do not decode.
std::ptrdiff_t Utf16FromOffset(std::string_view bytes, Encoding encoding, ByteOffset offset);

// The first character boundary with at least `units` UTF-16 units before it
// (inside a surrogate pair: after the pair); the size when the text decodes to fewer.
ByteOffset OffsetFromUtf16(std::string_view bytes, Encoding encoding, std::ptrdiff_t units);

}  // namespace tekpal
