#pragma once
// What a character of the document is, whatever its encoding: its Unicode
// code point, or, for bytes that do not decode, a code of their own that
// keeps the bytes (up to three) and their number, so that they show as their
// hex values. Character classes, widths and the display are keyed by it.
#include <cstdint>

namespace tekpal {

using CharCode = char32_t;

constexpr CharCode kUndecodable = 0x80000000;

// The code of `length` (1-3) bytes that do not decode, `bytes` their big-endian value.
constexpr CharCode UndecodableCode(std::uint32_t bytes, int length) {
  return kUndecodable | static_cast<CharCode>(length) << 24 | bytes;
}
constexpr bool IsUndecodable(CharCode code) { return (code & kUndecodable) != 0; }
constexpr int UndecodableLength(CharCode code) { return static_cast<int>(code >> 24 & 0x7F); }
constexpr std::uint32_t UndecodableBytes(CharCode code) { return code & 0xFFFFFF; }

}  // namespace tekpal
