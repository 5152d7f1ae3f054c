#pragma once
// Test helpers: a text's manuscript figures by the plain per-character
// layout, paragraph by paragraph (LayOutParagraph with a visit), which is
// what the counting must give; and by the counter in parts.
#include <algorithm>
#include <string_view>

#include "ManuscriptCounter.h"
#include "ManuscriptLayout.h"

namespace tekpal::testing {

inline ManuscriptFigures PlacedFigures(std::string_view text, Encoding encoding, int cells) {
  ManuscriptFigures figures;
  figures.lineBreaks = ForEachParagraph(text, [&](std::string_view paragraph) {
    ParagraphFigures placed;
    RowIndex rows = 1;
    LayOutParagraph(paragraph, encoding, cells, [&](CharCode, CellTraits traits, CellPlace place) {
      ++placed.characters;
      placed.blanks += traits.blank;
      placed.fullWidth += !traits.half;
      rows = place.row + 1;
    });
    placed.rows = rows;
    figures.Add(placed);
  });
  return figures;
}

// The same figures from a ManuscriptCounter given the text in parts, each as
// long as `nextPart()` says (one byte or more).
template <class NextPart>
ManuscriptFigures CountedInParts(std::string_view text, Encoding encoding, int cells, NextPart nextPart) {
  struct Gather final : ParagraphSink {
    void Paragraph(const ParagraphFigures& figures, std::size_t) override {
      whole.Add(figures);
      ++whole.lineBreaks;
    }
    ManuscriptFigures whole;
  } gather;
  ManuscriptCounter counter(encoding, cells);
  for (std::size_t pos = 0; pos < text.size();) {
    pos = counter.Count(text, pos, std::min(text.size(), pos + static_cast<std::size_t>(nextPart())), gather);
  }
  if (!text.empty() && text.back() != '\n' && text.back() != '\r') gather.whole.Add(counter.Figures());
  return gather.whole;
}

}  // namespace tekpal::testing
