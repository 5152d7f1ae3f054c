#pragma once
// How wide a character is drawn, asked by the wrap layout. The edit area
// implements it with its font's advances; tests use fixed widths.
#include <cstdint>

#include "CharCode.h"
#include "TextTypes.h"

namespace tekpal {

class WidthMeasurer {
 public:
  virtual ~WidthMeasurer() = default;
  // Advance of the character `code` (CharCode.h). Tabs are not asked: the
  // layout places them at tab stops. Called once per distinct code; the
  // layout caches the answers.
  virtual Pixels Advance(CharCode code) const = 0;
  // Distance between tab stops.
  virtual Pixels TabWidth() const = 0;
};

// Where a tab that starts at `x` ends: the next tab stop after it, stops
// every `tabWidth` (> 0) pixels. The one rule for the layout and the drawing.
constexpr Pixels NextTabStop(Pixels x, Pixels tabWidth) { return (x / tabWidth + 1) * tabWidth; }

}  // namespace tekpal
