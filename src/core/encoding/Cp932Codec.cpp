#include "Cp932Codec.h"

#include <array>

#include "CharRules.h"
#include "Cp932Table.inc"

namespace tekpal::cp932 {

namespace {

using encoding::ShiftJisRules;

constexpr std::uint16_t kNoCode = 0xFFFF;  // 0xFF is never a lead byte

constexpr int LeadIndex(unsigned lead) {
  return lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + (0x9F - 0x81 + 1);
}
constexpr int TrailIndex(unsigned trail) {
  return trail <= 0x7E ? trail - 0x40 : trail - 0x80 + (0x7E - 0x40 + 1);
}

// Code points that Linux programs produce for characters the code page keeps
// under other code points; Windows encodes them to these codes. Last, its
// best fit for the yen sign and the overline, which 5C and 7E show in
// Japanese fonts.
constexpr struct {
  char16_t unit;
  std::uint16_t code;
} kJisStyle[] = {
    {u'\u301C', 0x8160}, {u'\u2016', 0x8161}, {u'\u2212', 0x817C}, {u'\u00A2', 0x8191},
    {u'\u00A3', 0x8192}, {u'\u00AC', 0x81CA}, {u'\u2014', 0x815C}, {u'\u00A5', 0x5C},
    {u'\u203E', 0x7E},
};

using EncodeTable = std::array<std::uint16_t, 0x10000>;

// Unicode to code, from the decode table. Where several codes decode to one
// character the first code wins, except that the NEC-selected IBM extensions
// (leads 0xED, 0xEE) yield to every other code: Windows writes the IBM
// extension FA40-FC4B for those characters.
EncodeTable BuildEncodeTable() {
  EncodeTable table;
  table.fill(kNoCode);
  auto add = [&table](char16_t unit, std::uint16_t code) {
    if (unit != kUnmappedUnit && table[unit] == kNoCode) table[unit] = code;
  };
  for (unsigned b = 0; b < 256; ++b) add(kSingleByte[0][b], static_cast<std::uint16_t>(b));
  for (bool necSelected : {false, true}) {
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
      if (!ShiftJisRules::IsLeadByte(lead) || necSelected != (lead == 0xED || lead == 0xEE)) continue;
      for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
        if (ShiftJisRules::IsTrailByte(trail)) add(kDoubleByte[LeadIndex(lead)][TrailIndex(trail)], lead << 8 | trail);
      }
    }
  }
  for (const auto& extra : kJisStyle) add(extra.unit, extra.code);
  return table;
}

const EncodeTable& Encoder() {
  static const EncodeTable table = BuildEncodeTable();
  return table;
}

}  // namespace

char32_t Decode(std::uint16_t code) {
  char16_t unit = kUnmappedUnit;
  if (code <= 0xFF) {
    unit = kSingleByte[0][code];
  } else if (const unsigned lead = code >> 8, trail = code & 0xFF; ShiftJisRules::IsLeadByte(lead) && ShiftJisRules::IsTrailByte(trail)) {
    unit = kDoubleByte[LeadIndex(lead)][TrailIndex(trail)];
  }
  return unit == kUnmappedUnit ? kNoChar : unit;
}

bool Encode(char32_t c, std::string& out) {
  const std::uint16_t code = c < 0x10000 ? Encoder()[c] : kNoCode;
  if (code == kNoCode) {
    out += '?';
    return false;
  }
  if (code > 0xFF) out += static_cast<char>(code >> 8);
  out += static_cast<char>(code & 0xFF);
  return true;
}

std::string Encode(std::u32string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char32_t c : text) Encode(c, out);
  return out;
}

}  // namespace tekpal::cp932

namespace tekpal::encoding {

const char16_t* ShiftJisUnits() {
  static const auto* units = [] {
    auto* built = new std::array<char16_t, 0x10000>;
    for (unsigned code = 0; code < 0x10000; ++code) {
      const char32_t c = cp932::Decode(static_cast<std::uint16_t>(code));
      (*built)[code] = c == cp932::kNoChar ? kNoUnit : static_cast<char16_t>(c);
    }
    return built;
  }();
  return units->data();
}

}  // namespace tekpal::encoding
