#pragma once
// Vertical glyph forms: the glyph a font draws for a character set upright
// in vertical writing, from the font's OpenType 'vert' and 'vrt2'
// substitutions (punctuation, brackets, long vowel marks, dashes, small kana
// and the like), read through HarfBuzz, which Qt does not ask for. Shared by
// everything that writes vertically (manuscript printing, the edit area).
//
// HarfBuzz reads the font's tables through the QRawFont, so any font Qt
// finds serves. Costs: construction O(1); GlyphFor shapes a character once
// and then answers from a cache, O(1).
#include <QRawFont>
#include <unordered_map>

#include "HarfBuzzFont.h"

namespace tekpal {

class VerticalGlyphs {
 public:
  explicit VerticalGlyphs(const QRawFont& font);
  VerticalGlyphs(const VerticalGlyphs&) = delete;
  VerticalGlyphs& operator=(const VerticalGlyphs&) = delete;

  // The glyph of `code` in vertical writing: its vertical form where the font
  // has one, else its usual glyph; 0 when the font has no glyph for it.
  quint32 GlyphFor(char32_t code) const;
  // Whether the font has a vertical form of `code` (its glyph differs).
  bool HasVerticalForm(char32_t code) const;

 private:
  QRawFont font_;
  HarfBuzzFont hbFont_;
  mutable std::unordered_map<char32_t, quint32> glyphs_;
};

}  // namespace tekpal
