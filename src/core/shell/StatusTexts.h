#pragma once
// What the counter and status panels 1 and 2 show, as pure functions of the
// numbers the edit model computes. Each is O(digits).
//
// Counter: the document's size in decimal digits, yellow beside " 文字" in
// character mode, aqua beside " バイト" in byte mode; the unit is always lime.
// Panel 1: " %-3d文字目" with the characters before the selection start, or
// " %-3dバイト目" with its byte offset. Panel 2: line (from 1), " 行　",
// column in bytes (from 0), " 列   ".
// Manuscript panel: "原稿 %s 枚  %s 字" with the sheets and the characters
// without line breaks and blanks, or "選択 ..." for a selection; numbers
// grouped by thousands ("2,736"). The box's details: a label and a value a line.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ManuscriptLayout.h"
#include "SheetSize.h"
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

// A number in decimal digits grouped by three with ",".
std::u8string GroupedNumberText(std::int64_t number);

std::u8string ManuscriptPanelText(bool selection, const ManuscriptFigures& figures, SheetSize size);

// "20×20（400字詰め）".
std::u8string SheetSizeName(SheetSize size);

struct ManuscriptDetail {
  std::u8string_view label;
  std::u8string value;
  friend bool operator==(const ManuscriptDetail&, const ManuscriptDetail&) = default;
};
std::vector<ManuscriptDetail> ManuscriptDetails(const ManuscriptFigures& figures, SheetSize size);

}  // namespace tekpal
