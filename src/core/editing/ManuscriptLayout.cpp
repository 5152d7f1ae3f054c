#include "ManuscriptLayout.h"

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

ParagraphFigures LayOutParagraph(std::string_view text, Encoding encoding, int cells) {
  return LayOutParagraph(text, encoding, cells, [](CharCode, CellTraits, CellPlace) {});
}

ManuscriptFigures CountManuscript(std::string_view text, Encoding encoding, int cells) {
  ManuscriptFigures figures;
  figures.lineBreaks =
      ForEachParagraph(text, [&](std::string_view paragraph) { figures.Add(LayOutParagraph(paragraph, encoding, cells)); });
  return figures;
}

}  // namespace tekpal
