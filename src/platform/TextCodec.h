#pragma once
// The one crossing between document bytes (code page 932) and Qt's UTF-16
// text. Painting, the clipboard, input methods and the dialogs all convert
// through this pair, so every place shows and takes text the same way.
//
// FromDocumentBytes splits the bytes into the edit area's characters (Cp932.h)
// and decodes each with the project's own table; a character with no mapping
// becomes U+FFFD. Characters beyond the BMP come out as surrogate pairs.
// ToDocumentBytes encodes each code point (a surrogate pair as one); a
// character the code page cannot hold, and a lone surrogate, become "?".
// Both are O(length) and never fail.
#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

#include "Cp932.h"

namespace tekpal {

QString FromDocumentBytes(std::string_view bytes);
std::string ToDocumentBytes(const QString& text);

// The character starting at boundary `pos` < size of `bytes` (any byte source
// Cp932.h reads): its code (one byte, or lead << 8 | trail for a double-byte
// character, as cp932::Decode and WidthMeasurer take it) and its length. O(1).
struct Character {
  std::uint16_t code;
  int length;
};
template <class Bytes>
Character CharacterAt(const Bytes& bytes, ByteOffset pos) {
  const auto lead = static_cast<unsigned char>(bytes[pos]);
  if (cp932::CharLength(bytes, pos) == 1) return {lead, 1};
  return {static_cast<std::uint16_t>(lead << 8 | static_cast<unsigned char>(bytes[pos + 1])), 2};
}

}  // namespace tekpal
