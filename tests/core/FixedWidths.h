#pragma once
// Test doubles for the edit model: a measurer with fixed advances and a
// clipboard that is a string.
#include <string>

#include "Clipboard.h"
#include "WidthMeasurer.h"

namespace tekpal::testing {

// One-byte characters are 8 px wide, pairs 16 px, tab stops every 32 px.
class FixedWidths : public WidthMeasurer {
 public:
  Pixels Advance(std::uint16_t code) const override { return code > 0xFF ? 16 : 8; }
  Pixels TabWidth() const override { return 32; }
};

class StringClipboard : public Clipboard {
 public:
  bool HasText() const override { return has_; }
  std::string Text() const override { return text_; }
  void SetText(const std::string& bytes) override {
    text_ = bytes;
    has_ = true;
  }

 private:
  std::string text_;
  bool has_ = false;
};

}  // namespace tekpal::testing
