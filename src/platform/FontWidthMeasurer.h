#pragma once
// How the edit area's font draws each character, and how wide: the advances
// the wrap layout measures with (and so the caret, hit-testing and selection)
// are the ones painting places glyphs by.
//
// A character is drawn in one of four ways, decided once per code and cached:
//   kGlyph        a glyph of the primary font, drawn in a glyph run;
//   kText         a character the primary font lacks, drawn as text so that
//                 Qt's font fallback finds it; its advance measured the same way;
//   kPlaceholder  bytes that do not decode (a small box with the bytes in hex),
//                 or a control character (C0 other than tab, and DEL: its code in hex);
//   kTab          nothing; the layout places it at the next tab stop.
// Widths are whole pixels, at least one (each advance rounded once, here), so
// positions add up exactly. A glyph's advance is read from the font's metrics
// (HarfBuzzFont.h), the one Qt gives it under the vertical hinting the edit
// area's font asks for, without Qt's loading of each glyph's outline: a text
// of a few thousand distinct kanji is measured in a millisecond, not 50. Advance and Look cost O(1) after a code's first use.
//
// For vertical text the advance is the room along the column: a full-width
// character (the East Asian wide ranges, and above U+2000 whatever the font
// draws at least three quarters of an em wide) stands upright in a cell of
// one em, drawn with its vertical form (VerticalGlyphs) where the font has
// one; every other character lies turned a quarter clockwise and takes its
// usual advance. The painter turns the rows; the layout sees only advances.
#include <QFont>
#include <QRawFont>
#include <QString>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "HarfBuzzFont.h"
#include "VerticalGlyphs.h"
#include "WidthMeasurer.h"

namespace tekpal {

class FontWidthMeasurer : public WidthMeasurer {
 public:
  // A tab stop every three times the font's pixel size (48 at the designed 16).
  static constexpr int kTabStopEms = 3;

  enum class Kind : std::uint8_t { kUnknown, kGlyph, kText, kPlaceholder, kTab };
  struct Look {
    Kind kind = Kind::kUnknown;
    quint32 glyph = 0;  // kGlyph: index in RawFont()
    Pixels advance = 0;
    bool upright = false;  // vertical text: stands upright in its cell
    Pixels across = 0;     // upright: the glyph's own width, across the column
  };

  FontWidthMeasurer(const QFont& font, bool vertical = false);
  ~FontWidthMeasurer() override;
  FontWidthMeasurer(FontWidthMeasurer&&) noexcept;
  FontWidthMeasurer& operator=(FontWidthMeasurer&&) noexcept;

  Pixels Advance(CharCode code) const override;
  Pixels TabWidth() const override;

  const Look& LookOf(CharCode code) const;
  // The character's text (kText) or the placeholder's label (kPlaceholder).
  QString TextOf(CharCode code) const;
  static QString PlaceholderLabel(CharCode code);

  const QFont& Font() const { return font_; }
  const QFont& PlaceholderFont() const { return placeholderFont_; }
  const QRawFont& RawFont() const { return rawFont_; }
  int LineHeight() const { return lineHeight_; }
  int Ascent() const { return ascent_; }
  bool Vertical() const { return verticalGlyphs_ != nullptr; }
  // The em, and the baseline's depth in it: where an upright glyph sits in its cell.
  int Em() const { return em_; }
  qreal EmAscent() const { return emAscent_; }

 private:
  Look Measure(CharCode code) const;
  Look Upright(CharCode code, Look look) const;

  QFont font_;
  QFont placeholderFont_;
  QRawFont rawFont_;
  std::unique_ptr<HarfBuzzFont> metrics_;  // rawFont_'s advances
  int lineHeight_;
  int ascent_;
  Pixels tabWidth_;
  int em_;
  qreal emAscent_;
  std::unique_ptr<VerticalGlyphs> verticalGlyphs_;  // vertical text only
  mutable std::vector<Look> looks_;  // by BMP code point, filled on first use
  mutable std::unordered_map<CharCode, Look> outerLooks_;  // other codes
};

}  // namespace tekpal
