#pragma once
// What the counter and status panels 1 and 2 show, as pure functions of the
// numbers the edit model computes. Each is O(digits).
//
// Counter: the document's size in decimal digits, yellow beside " 文字" in
// character mode, aqua beside " バイト" in byte mode; the unit is always lime.
// Panel 1: " %-3d文字目" with the characters before the selection start, or
// " %-3dバイト目" with its byte offset. Panel 2: line (from 1), " 行　",
// column in bytes (from 0), " 列   ".
#include <cstdint>
#include <string>
#include <string_view>

#include "TextTypes.h"

namespace tekpal {

struct Rgb {
  std::uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const Rgb&) const = default;
};

inline constexpr Rgb kCharsValueColour = {255, 255, 0};  // yellow
inline constexpr Rgb kBytesValueColour = {0, 255, 255};  // aqua
inline constexpr Rgb kUnitColour = {0, 255, 0};          // lime, in both modes

struct CounterTexts {
  std::u8string value;
  Rgb valueColour;
  std::u8string_view unit;
};

// `size` is the document's length in the unit of the mode: characters by the
// counting rule when `countInChars`, else bytes.
CounterTexts CounterFor(bool countInChars, std::int64_t size);

// `offset` is the selection start in the unit of the mode.
std::u8string OffsetPanelText(bool countInChars, std::int64_t offset);

// `line` is the display line holding the selection start, counted from 0;
// `column` its byte distance from that line's start.
std::u8string LinePanelText(RowIndex line, ByteOffset column);

}  // namespace tekpal
