#pragma once
// Test doubles for the edit model: a measurer with fixed advances and a
// clipboard that is a string.
#include <string>

#include "CharCode.h"
#include "Clipboard.h"
#include "WidthMeasurer.h"

namespace tekpal::testing {

// Drawn at full width by a Japanese font: beyond Latin-1 but the half-width
// katakana, and undecodable byte pairs and triples.
constexpr bool IsFullWidth(CharCode code) {
  if (IsUndecodable(code)) return UndecodableLength(code) > 1;
  return code > 0xFF && !(code >= 0xFF61 && code <= 0xFF9F);
}

// Half-width characters are 8 px wide, full-width ones 16 px, tab stops every 32 px.
class FixedWidths : public WidthMeasurer {
 public:
  Pixels Advance(CharCode code) const override { return IsFullWidth(code) ? 16 : 8; }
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
