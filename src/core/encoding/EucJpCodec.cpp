#include "EucJpCodec.h"

#include <array>
#include <cstdint>

#include "CharRules.h"
#include "EucJpTable.inc"

namespace tekpal {

namespace encoding {

namespace {

constexpr std::uint32_t kNoCode = 0;  // 0x00 is U+0000's own code, never stored

// One- and two-byte codes to UTF-16: the single bytes, kana after 0x8E, JIS X 0208.
std::array<char16_t, 0x10000>* BuildUnits() {
  auto* units = new std::array<char16_t, 0x10000>;
  units->fill(kNoUnit);
  for (unsigned b = 0; b < 0x100; ++b) (*units)[b] = kSingleByte[0][b];
  for (unsigned c = 0; c < 94; ++c) (*units)[0x8EA1 + c] = kKana[0][c];
  for (unsigned r = 0; r < 94; ++r) {
    for (unsigned c = 0; c < 94; ++c) (*units)[(0xA1 + r) << 8 | (0xA1 + c)] = kJis0208[r][c];
  }
  return units;
}

}  // namespace

const char16_t* EucJpUnits() {
  static const auto* units = BuildUnits();
  return units->data();
}

const char16_t* EucJpThreeByteUnits() { return &kJis0212[0][0]; }

}  // namespace encoding

namespace eucjp {

namespace {

// BMP code point to code (one, two or three bytes, big-endian); kNoCode where none.
std::array<std::uint32_t, 0x10000>* BuildEncoder() {
  auto* table = new std::array<std::uint32_t, 0x10000>;
  table->fill(encoding::kNoCode);
  const auto add = [table](char16_t unit, std::uint32_t code) {
    if (unit != encoding::kNoUnit && (*table)[unit] == encoding::kNoCode) (*table)[unit] = code;
  };
  const char16_t* units = encoding::EucJpUnits();
  for (std::uint32_t code = 0; code < 0x10000; ++code) add(units[code], code);
  const char16_t* threeByte = encoding::EucJpThreeByteUnits();
  for (std::uint32_t i = 0; i < 94 * 94; ++i) add(threeByte[i], 0x8FA1A1 + (i / 94 << 8) + i % 94);
  // The best fit for the yen sign and the overline, as code page 932 has it:
  // 5C and 7E show them in Japanese fonts.
  add(u'\u00A5', 0x5C);
  add(u'\u203E', 0x7E);
  return table;
}

}  // namespace

bool Encode(char32_t c, std::string& out) {
  static const auto* encoder = BuildEncoder();
  const std::uint32_t code = c < 0x10000 ? (*encoder)[c] : encoding::kNoCode;
  if (code == encoding::kNoCode) {
    if (c != 0) {
      out += '?';
      return false;
    }
    out += '\0';
    return true;
  }
  if (code > 0xFFFF) out += static_cast<char>(code >> 16);
  if (code > 0xFF) out += static_cast<char>(code >> 8 & 0xFF);
  out += static_cast<char>(code & 0xFF);
  return true;
}

}  // namespace eucjp

}  // namespace tekpal
