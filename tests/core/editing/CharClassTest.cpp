#include "CharClass.h"

#include <gtest/gtest.h>

namespace tekpal {
namespace {

TEST(CharClassTest, ClassesOfSingleBytesAndPairs) {
  const struct {
    CharCode code;
    CharClass expected;
  } cases[] = {
      {' ', CharClass::kSpace},        {'\t', CharClass::kSpace},       {U'\u3000', CharClass::kSpace},
      {'a', CharClass::kWord},         {'7', CharClass::kWord},         {'_', CharClass::kWord},
      {U'Ａ', CharClass::kWord},       {U'０', CharClass::kWord},       {U'Α', CharClass::kWord},
      {U'é', CharClass::kWord},        {U'ж', CharClass::kWord},        {',', CharClass::kPunctuation},
      {U'、', CharClass::kPunctuation}, {U'｡', CharClass::kPunctuation}, {U'§', CharClass::kPunctuation},
      {U'あ', CharClass::kHiragana},   {U'ゝ', CharClass::kHiragana},   {U'ア', CharClass::kKatakana},
      {U'ー', CharClass::kKatakana},   {U'ｱ', CharClass::kKatakana},    {U'亜', CharClass::kKanji},
      {U'\u582F', CharClass::kKanji}, {U'々', CharClass::kKanji},      {U'\uFA11', CharClass::kKanji},
      {U'\U00020B9F', CharClass::kKanji},  // 𠮟, beyond the BMP
      {0x00, CharClass::kOther},       {0x85, CharClass::kOther},       {U'\uE000', CharClass::kOther},
      {U'\U0001F600', CharClass::kOther},  {UndecodableCode(0x80, 1), CharClass::kOther},
      {UndecodableCode(0x8540, 2), CharClass::kOther},
  };
  for (const auto& c : cases) EXPECT_EQ(ClassOf(c.code), c.expected) << std::hex << static_cast<std::uint32_t>(c.code);
}

TEST(CharClassTest, LineBreakOpportunities) {
  const struct {
    CharCode before, after;
    bool canBreak;
  } cases[] = {
      {U'あ', U'い', true},
      {'a', U'あ', true},
      {U'あ', 'a', true},
      {'a', 'b', false},                   // inside a word
      {U'é', U'è', false},                 // inside a Latin word beyond ASCII
      {'a', '.', false},                   // Latin punctuation stays with its word
      {' ', 'a', true},                    // after a space
      {'a', ' ', false},                   // spaces stay with the word before them
      {' ', ' ', false},
      {U'あ', U'。', false},               // never begins a line
      {U'あ', U'ゃ', false},               // small kana
      {U'ア', U'ー', false},
      {U'あ', U'」', false},
      {U'「', U'あ', false},               // never ends a line
      {U'ｱ', U'ｲ', true},                 // half-width katakana
      {U'ｱ', U'ｰ', false},                // half-width ｰ
      {U'\U00020B9F', U'あ', true},       // an ideograph beyond the BMP
      {UndecodableCode(0x8540, 2), 'a', true},  // an unmapped pair breaks as a Japanese character
      {UndecodableCode(0x80, 1), 'a', false},   // a lone byte does not
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CanBreakBetween(TraitsOf(c.before), TraitsOf(c.after)), c.canBreak)
        << std::hex << static_cast<std::uint32_t>(c.before) << " " << static_cast<std::uint32_t>(c.after);
  }
}

}  // namespace
}  // namespace tekpal
