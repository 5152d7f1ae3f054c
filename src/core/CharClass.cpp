/*
 * Classifies every code from 0 to 0xFFFF for word selection and line breaking, one byte per code.
 * Codes below 0x100 are single bytes and the rest are double-byte pairs. Each entry joins a
 * CharClass with CharTraits flags. The table is built in layers on the first call of
 * CharTraitsTable(), and after that a lookup is a plain array access.
 */
#include "CharClass.h"

#include <array>
#include <initializer_list>

namespace tekpal {

namespace {

using Table = std::array<std::uint8_t, 0x10000>;

// Both ends are included.
struct Range {
  std::uint16_t first;
  std::uint16_t last;
  CharClass charClass;
};

// Double-byte ranges by row of the code page; later rows override earlier ones.
constexpr Range kDoubleByteRanges[] = {
    {0x8141, 0x84BE, CharClass::kPunctuation},  // symbols, box drawing
    {0x8740, 0x879C, CharClass::kPunctuation},  // circled numbers, units
    {0xFA40, 0xFA5B, CharClass::kPunctuation},  // roman numerals, symbols
    {0xEEEF, 0xEEFC, CharClass::kPunctuation},
    {0x889F, 0x9FFC, CharClass::kKanji},
    {0xE040, 0xEAA4, CharClass::kKanji},
    {0xED40, 0xEEEC, CharClass::kKanji},
    {0xFA5C, 0xFC4B, CharClass::kKanji},
    {0x8156, 0x815A, CharClass::kKanji},  // 〃仝々〆〇
    {0x8152, 0x8153, CharClass::kKatakana},  // ヽヾ
    {0x8154, 0x8155, CharClass::kHiragana},  // ゝゞ
    {0x815B, 0x815B, CharClass::kKatakana},  // ー
    {0x8140, 0x8140, CharClass::kSpace},
    {0x824F, 0x8258, CharClass::kWord},  // ０-９
    {0x8260, 0x8279, CharClass::kWord},  // Ａ-Ｚ
    {0x8281, 0x829A, CharClass::kWord},  // ａ-ｚ
    {0x829F, 0x82F1, CharClass::kHiragana},
    {0x8340, 0x8396, CharClass::kKatakana},
    {0x839F, 0x83D6, CharClass::kWord},  // Greek
    {0x8440, 0x8491, CharClass::kWord},  // Cyrillic
};

// Closing punctuation, small kana, iteration and long-vowel marks.
constexpr std::uint16_t kNoLineStart[] = {
    0x8141, 0x8142, 0x8143, 0x8144, 0x8145, 0x8146, 0x8147, 0x8148, 0x8149, 0x814A, 0x814B, 0x8152,
    0x8153, 0x8154, 0x8155, 0x8158, 0x815B, 0x815D, 0x8160, 0x8163, 0x8164, 0x8166, 0x8168, 0x816A,
    0x816C, 0x816E, 0x8170, 0x8172, 0x8174, 0x8176, 0x8178, 0x817A, 0x818B, 0x818C, 0x818D, 0x818E,
    0x8193, 0x829F, 0x82A1, 0x82A3, 0x82A5, 0x82A7, 0x82C1, 0x82E1, 0x82E3, 0x82E5, 0x82EC, 0x8340,
    0x8342, 0x8344, 0x8346, 0x8348, 0x8362, 0x8383, 0x8385, 0x8387, 0x838E, 0x8395, 0x8396,
    // half-width ｡｣､･ｧ-ｯｰﾞﾟ and ASCII closing punctuation
    0xA1, 0xA3, 0xA4, 0xA5, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF, 0xB0, 0xDE, 0xDF,
    ')', ']', '}', ',', '.', ':', ';', '!', '?', '%'};

// Opening brackets and quotes: ‘“（〔［｛〈《「『【, half-width ｢, ASCII.
constexpr std::uint16_t kNoLineEnd[] = {0x8165, 0x8167, 0x8169, 0x816B, 0x816D, 0x816F, 0x8171,
                                        0x8173, 0x8175, 0x8177, 0x8179, 0xA2, '(', '[', '{'};

constexpr std::uint8_t Bits(CharClass c) { return static_cast<std::uint8_t>(c); }

// Control codes, 0x7F to 0xA0 and 0xE0 upwards fall through to kOther; lead bytes are among them,
// since their class comes from the whole pair.
CharClass SingleByteClass(unsigned b) {
  if (b == ' ' || b == '\t') return CharClass::kSpace;
  if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '_') return CharClass::kWord;
  // Letters, digits and the underscore are gone by now, so this takes the remaining visible ASCII.
  if (b > 0x20 && b < 0x7F) return CharClass::kPunctuation;
  if (b >= 0xA1 && b <= 0xA5) return CharClass::kPunctuation;  // ｡｢｣､･
  if (b >= 0xA6 && b <= 0xDF) return CharClass::kKatakana;
  return CharClass::kOther;
}

// The order of the steps matters: classes are assigned with =, which wipes an entry, and flags are
// then added with |=. Code 0x815B starts as kOther, becomes kPunctuation through the first range
// and kKatakana through its own later row, and finally gains kNoLineStart.
Table BuildTable() {
  Table table{};
  for (unsigned b = 0; b < 0x100; ++b) {
    table[b] = Bits(SingleByteClass(b));
    // Half-width kana and their punctuation allow breaks around them like the double-byte
    // characters.
    if (b >= 0xA1 && b <= 0xDF) table[b] |= CharTraits::kBreakAround;
  }
  // Only the ASCII space and the tab hang; the double-byte space 0x8140 gets kSpace without this
  // flag.
  table[' '] |= CharTraits::kHangs;
  table['\t'] |= CharTraits::kHangs;
  // Every pair is a Japanese character for breaking; unassigned pairs stay kOther.
  for (unsigned code = 0x100; code < 0x10000; ++code) table[code] = Bits(CharClass::kOther) | CharTraits::kBreakAround;
  for (const Range& r : kDoubleByteRanges) {
    // The counter is wider than the 16-bit bounds, so it can step past `last` without wrapping.
    for (unsigned code = r.first; code <= r.last; ++code) table[code] = Bits(r.charClass) | CharTraits::kBreakAround;
  }
  for (std::uint16_t code : kNoLineStart) table[code] |= CharTraits::kNoLineStart;
  for (std::uint16_t code : kNoLineEnd) table[code] |= CharTraits::kNoLineEnd;
  return table;
}

}  // namespace

// Built once, even when threads make the first call together. The pointer stays valid until the
// program ends, and an index must be below 0x10000.
const std::uint8_t* CharTraitsTable() {
  static const Table table = BuildTable();
  return table.data();
}

}  // namespace tekpal
