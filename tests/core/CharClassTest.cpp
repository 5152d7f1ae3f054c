/*
 * Checks two tables of code page 932 codes: the class ClassOf gives each code, and whether a line
 * may break between two neighbours. A code is a single byte, or a pair with the lead byte in the
 * high half, so 82 A0 is 0x82A0. Each row is checked on its own, so one failure does not hide the
 * next.
 */
#include "CharClass.h"

#include <gtest/gtest.h>

namespace tekpal {
namespace {

TEST(CharClassTest, ClassesOfSingleBytesAndPairs) {
  // A lead byte without its trail is a code of its own: 0x82 is kOther, while 0x82A0 is kHiragana.
  const struct {
    std::uint16_t code;
    CharClass expected;
  } cases[] = {
      {' ', CharClass::kSpace},         {'\t', CharClass::kSpace},       {0x8140, CharClass::kSpace},
      {'a', CharClass::kWord},          {'7', CharClass::kWord},         {'_', CharClass::kWord},
      {0x8260, CharClass::kWord},       {0x824F, CharClass::kWord},      {0x839F, CharClass::kWord},
      {',', CharClass::kPunctuation},   {0x8142, CharClass::kPunctuation}, {0xA1, CharClass::kPunctuation},
      {0x82A0, CharClass::kHiragana},   {0x8154, CharClass::kHiragana},  {0x8341, CharClass::kKatakana},
      {0x815B, CharClass::kKatakana},   {0xB1, CharClass::kKatakana},    {0x889F, CharClass::kKanji},
      {0xEAA4, CharClass::kKanji},      {0x8158, CharClass::kKanji},     {0xFB40, CharClass::kKanji},
      {0x00, CharClass::kOther},        {0x80, CharClass::kOther},       {0xA0, CharClass::kOther},
      {0xFD, CharClass::kOther},        {0x82, CharClass::kOther},       {0xF040, CharClass::kOther},
  };
  for (const auto& c : cases) EXPECT_EQ(ClassOf(c.code), c.expected) << std::hex << c.code;
}

TEST(CharClassTest, LineBreakOpportunities) {
  // Indexed directly by code, so it has to reach at least 0x8341, the highest code looked up
  // below.
  const std::uint8_t* t = CharTraitsTable();
  // Order matters: a break is allowed between ' ' and 'a' but not between 'a' and ' '.
  const struct {
    std::uint16_t before, after;
    bool canBreak;
  } cases[] = {
      {0x82A0, 0x82A2, true},   // あ|い
      {'a', 0x82A0, true},      // a|あ
      {0x82A0, 'a', true},      // あ|a
      {'a', 'b', false},        // inside a word
      {'a', '.', false},        // Latin punctuation stays with its word
      {' ', 'a', true},         // after a space
      {'a', ' ', false},        // spaces stay with the word before them
      {' ', ' ', false},
      {0x82A0, 0x8142, false},  // 。 never begins a line
      {0x82A0, 0x82E1, false},  // small ゃ
      {0x8341, 0x815B, false},  // ー
      {0x82A0, 0x8176, false},  // 」
      {0x8175, 0x82A0, false},  // 「 never ends a line
      {0xB1, 0xB2, true},       // half-width katakana
      {0xB1, 0xB0, false},      // half-width ｰ
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CanBreakBetween(t[c.before], t[c.after]), c.canBreak) << std::hex << c.before << " " << c.after;
  }
}

}  // namespace
}  // namespace tekpal
