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

namespace {

constexpr std::uint8_t kHalfBit = 1;
constexpr std::uint8_t kPairBit = 8;  // two bytes that do not decode: two half-width characters

// The traits of each key of an encoding's rules (CharRules.h) that one or two
// bytes give, and kPairBit for a pair that does not decode: counting then
// needs no decoding.
template <class Rules>
std::vector<std::uint8_t> KeyTraits(const Rules& rules) {
  std::vector<std::uint8_t> bits(Rules::kKeys);
  for (std::uint32_t key = 0; key < Rules::kKeys; ++key) {
    const std::array<unsigned char, 2> bytes = {static_cast<unsigned char>(key >> 8), static_cast<unsigned char>(key)};
    const int length = key < 0x100 ? 1 : 2;
    const CharCode code = rules.Code(bytes.data() + 2 - length, 0, length);
    bits[key] = IsUndecodable(code) ? (length == 2 ? kPairBit | kHalfBit : kHalfBit) : CellTraitsTable()[code];
  }
  return bits;
}

const std::uint8_t* KeyTraitsTable(Encoding encoding) {
  static const std::vector<std::uint8_t> shiftJis = KeyTraits(encoding::ShiftJisRules{});
  static const std::vector<std::uint8_t> eucJp = KeyTraits(encoding::EucJpRules{});
  switch (encoding) {
    case Encoding::kShiftJis:
      return shiftJis.data();
    case Encoding::kEucJp:
    case Encoding::kIso2022Jp:  // held as EUC-JP bytes
      return eucJp.data();
    case Encoding::kUtf8:
      break;
  }
  return CellTraitsTable();  // UTF-8's keys are the code points
}

// The same figures as LayOutParagraph with a visit, found from each
// character's key where it has one, for the characters beginning in [from, to).
// The filler and figures are the caller's, kept in locals meanwhile: the
// text's bytes may alias anything.
template <class Rules>
std::size_t CountParagraph(const Rules& rules, const std::uint8_t* keyTraits, std::string_view text, std::size_t from,
                           std::size_t to, RowFiller& rowFiller, ParagraphFigures& counted) {
  ParagraphFigures figures = counted;
  RowFiller filler = rowFiller;
  const auto place = [&](std::uint8_t bits) {
    const CellTraits traits{(bits & kHalfBit) != 0, (bits & 2) != 0, (bits & 4) != 0};
    ++figures.characters;
    figures.blanks += traits.blank;
    figures.fullWidth += !traits.half;
    filler.Add(traits);
  };
  const auto size = static_cast<ByteOffset>(text.size());
  auto pos = static_cast<ByteOffset>(from);
  while (pos < static_cast<ByteOffset>(to)) {
    const int length = rules.Length(text, pos, size);
    const std::uint32_t key = rules.Key(text, pos, length);
    if (key < Rules::kKeys) {
      const std::uint8_t bits = keyTraits[key];
      place(bits);
      if (bits & kPairBit) place(kHalfBit);
    } else if (const CharCode code = rules.Code(text, pos, length); IsUndecodable(code)) {
      for (int i = 0; i < length; ++i) place(kHalfBit);
    } else {
      place(code < 0x10000 ? CellTraitsTable()[code] : 0);
    }
    pos += length;
  }
  counted = figures;
  rowFiller = filler;
  return static_cast<std::size_t>(pos);
}

}  // namespace

ParagraphCounter::ParagraphCounter(Encoding encoding, int cells)
    : encoding_(encoding), keyTraits_(KeyTraitsTable(encoding)), filler_(cells) {}

std::size_t ParagraphCounter::Count(std::string_view paragraph, std::size_t from, std::size_t to) {
  return encoding::WithRules(encoding_, [&](const auto& rules) {
    return CountParagraph(rules, keyTraits_, paragraph, from, to, filler_, figures_);
  });
}

ParagraphFigures ParagraphCounter::Figures() const {
  ParagraphFigures figures = figures_;
  figures.rows = filler_.Rows();
  return figures;
}

ParagraphFigures LayOutParagraph(std::string_view text, Encoding encoding, int cells) {
  const std::uint8_t* keyTraits = KeyTraitsTable(encoding);
  return encoding::WithRules(encoding, [&](const auto& rules) {
    RowFiller filler(cells);
    ParagraphFigures figures;
    CountParagraph(rules, keyTraits, text, 0, text.size(), filler, figures);
    figures.rows = filler.Rows();
    return figures;
  });
}

ManuscriptFigures CountManuscript(std::string_view text, Encoding encoding, int cells) {
  ManuscriptFigures figures;
  figures.lineBreaks =
      ForEachParagraph(text, [&](std::string_view paragraph) { figures.Add(LayOutParagraph(paragraph, encoding, cells)); });
  return figures;
}

}  // namespace tekpal
