#pragma once
// The sizes of manuscript paper (原稿用紙) a writer can choose: cells per row
// and rows per sheet, 20 × 20 (the 400字詰め sheet) first and the default.
#include <array>

namespace tekpal {

struct SheetSize {
  int cells = 20;  // per row
  int rows = 20;   // per sheet
  friend bool operator==(const SheetSize&, const SheetSize&) = default;
};

inline constexpr std::array kSheetSizes = std::to_array<SheetSize>({{20, 20}, {20, 10}, {40, 40}, {40, 30}});
inline constexpr SheetSize kDefaultSheetSize = kSheetSizes[0];

}  // namespace tekpal
