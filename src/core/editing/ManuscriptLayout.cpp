/*
 * Builds the lookup table of cell traits, sums paragraph figures into a text's, and lays out text
 * by running one ManuscriptCounter from offset 0 to the end. The counter hands its sink each
 * paragraph a line break ends. The one still under way is read from Figures() afterwards.
 */
#include "ManuscriptLayout.h"

#include "ManuscriptCounter.h"

#include <algorithm>
#include <array>
#include <vector>

namespace tekpal {

namespace {

constexpr std::array<CharCode, 21> kClosingMarks = {
    0x3001, 0x3002, 0xFF0C, 0xFF0E, 0x300D, 0x300F, 0xFF09, 0x3015, 0xFF3D, 0xFF5D, 0x3009,
    0x300B, 0x3011, 0xFF64, 0xFF61, u',',   u'.',   0xFF63, u')',   u']',   u'}',
};

bool IsHalfWidth(CharCode code) {
  return code < 0x80 || code == 0xA5 || code == 0x203E || (code >= 0xFF61 && code <= 0xFFDC) ||
         (code >= 0xFFE8 && code <= 0xFFEE);
}

}  // namespace

// Built once, even when several threads ask first together, and kept until exit. Bits add up:
// U+0020 is half-width and blank, 1 + 4 = 5; U+FF64 is half-width and closing, 1 + 2 = 3.
const std::uint8_t* CellTraitsTable() {
  static const std::vector<std::uint8_t> table = [] {
    std::vector<std::uint8_t> bits(0x10000);
    for (CharCode code = 0; code < 0x10000; ++code) {
      const bool closing = std::ranges::find(kClosingMarks, code) != kClosingMarks.end();
      const bool blank = code == u' ' || code == 0x3000 || code == u'\t';
      bits[code] = static_cast<std::uint8_t>(IsHalfWidth(code) | closing << 1 | blank << 2);
    }
    return bits;
  }();
  return table.data();
}

// Leaves lineBreaks alone, since a text's last paragraph may have none.
void ManuscriptFigures::Add(const ParagraphFigures& paragraph) {
  characters += paragraph.characters;
  blanks += paragraph.blanks;
  fullWidth += paragraph.fullWidth;
  rows += paragraph.rows;
  ++paragraphs;
}

ManuscriptFigures& ManuscriptFigures::operator+=(const ManuscriptFigures& other) {
  characters += other.characters;
  blanks += other.blanks;
  fullWidth += other.fullWidth;
  paragraphs += other.paragraphs;
  lineBreaks += other.lineBreaks;
  rows += other.rows;
  return *this;
}

namespace {

// Adds up the paragraphs a counter finishes.
struct Totals final : ParagraphSink {
  void Paragraph(const ParagraphFigures& figures, std::size_t) override {
    whole.Add(figures);
    ++whole.lineBreaks;
  }
  ManuscriptFigures whole;
};

// Finishes no paragraph: the text has no line break.
struct NoBreaks final : ParagraphSink {
  void Paragraph(const ParagraphFigures&, std::size_t) override {}
};

}  // namespace

// With a line break in `text`, only the figures after the last one would return, as the sink drops
// the rest.
ParagraphFigures LayOutParagraph(std::string_view text, Encoding encoding, int cells) {
  ManuscriptCounter counter(encoding, cells);
  NoBreaks none;
  counter.Count(text, 0, text.size(), none);
  return counter.Figures();
}

ManuscriptFigures CountManuscript(std::string_view text, Encoding encoding, int cells) {
  ManuscriptCounter counter(encoding, cells);
  Totals totals;
  counter.Count(text, 0, text.size(), totals);
  // After a final break the counter's empty paragraph would add a row: "a\n" gives one paragraph,
  // "a\nb" two.
  if (!text.empty() && text.back() != '\n' && text.back() != '\r') totals.whole.Add(counter.Figures());  // the last paragraph
  return totals.whole;
}

}  // namespace tekpal
