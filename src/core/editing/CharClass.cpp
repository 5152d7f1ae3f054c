#include "CharClass.h"

#include <array>

namespace tekpal {

namespace {

using Table = std::array<std::uint8_t, 0x10000>;

struct Range {
  char32_t first;
  char32_t last;
  CharClass charClass;
  bool breakAround;  // a character of the Japanese character sets
};

constexpr auto P = CharClass::kPunctuation;
constexpr auto W = CharClass::kWord;

// By code point; later ranges override earlier ones. Every code point from
// U+0250 on that no range names is kOther with break opportunities around it.
constexpr Range kRanges[] = {
    {0x00A0, 0x00A0, CharClass::kSpace, false},
    {0x00A1, 0x00BF, P, false},
    {0x00C0, 0x024F, W, false},                   // Latin letters
    {0x00D7, 0x00D7, P, false},
    {0x00F7, 0x00F7, P, false},
    {0x0250, 0x036F, W, false},                   // IPA, modifiers, combining marks
    {0x0370, 0x04FF, W, true},                    // Greek, Cyrillic
    {0x2000, 0x2BFF, P, true},                    // punctuation, symbols, arrows, box drawing
    {0x2000, 0x200B, CharClass::kSpace, false},   // Western spaces
    {0x2E80, 0x33FF, P, true},                    // CJK symbols, enclosed and compatibility forms
    {0x3000, 0x3000, CharClass::kSpace, true},
    {0x3003, 0x3003, CharClass::kKanji, true},    // 〃
    {0x3005, 0x3007, CharClass::kKanji, true},    // 々〆〇
    {0x3041, 0x3098, CharClass::kHiragana, true},
    {0x309D, 0x309F, CharClass::kHiragana, true},  // ゝゞ
    {0x30A1, 0x30FA, CharClass::kKatakana, true},
    {0x30FC, 0x30FF, CharClass::kKatakana, true},  // ーヽヾ
    {0x3400, 0x4DBF, CharClass::kKanji, true},
    {0x4E00, 0x9FFF, CharClass::kKanji, true},
    {0xF900, 0xFAFF, CharClass::kKanji, true},
    {0xFF01, 0xFF65, P, true},                    // full-width forms, half-width ｡｢｣､･
    {0xFF10, 0xFF19, W, true},                    // ０-９
    {0xFF21, 0xFF3A, W, true},                    // Ａ-Ｚ
    {0xFF41, 0xFF5A, W, true},                    // ａ-ｚ
    {0xFF66, 0xFF9F, CharClass::kKatakana, true},  // half-width
    {0xFFE0, 0xFFEE, P, true},
};

// Latin-1 symbols of the Japanese character sets: § ¨ ° ± ´ ¶ × ÷.
constexpr char16_t kJapaneseLatin1[] = {u'\u00A7', u'\u00A8', u'\u00B0', u'\u00B1', u'\u00B4', u'\u00B6', u'\u00D7', u'\u00F7'};

// Closing punctuation, small kana, iteration and long-vowel marks.
constexpr char16_t kNoLineStart[] = {
    u'、', u'。', u'，', u'．', u'・', u'：', u'；', u'？', u'！', u'゛', u'゜', u'ヽ', u'ヾ', u'ゝ', u'ゞ', u'々',
    u'ー', u'‐', u'～', u'…', u'‥', u'’', u'”', u'）', u'〕', u'］', u'｝', u'〉', u'》', u'」', u'』', u'】',
    u'°', u'′', u'″', u'℃', u'％', u'ぁ', u'ぃ', u'ぅ', u'ぇ', u'ぉ', u'っ', u'ゃ', u'ゅ', u'ょ', u'ゎ', u'ァ',
    u'ィ', u'ゥ', u'ェ', u'ォ', u'ッ', u'ャ', u'ュ', u'ョ', u'ヮ', u'ヵ', u'ヶ', u'｡', u'｣', u'､', u'･', u'ｧ',
    u'ｨ', u'ｩ', u'ｪ', u'ｫ', u'ｬ', u'ｭ', u'ｮ', u'ｯ', u'ｰ', u'ﾞ', u'ﾟ', u')', u']', u'}', u',', u'.',
    u':', u';', u'!', u'?', u'%'};

// Opening brackets and quotes.
constexpr char16_t kNoLineEnd[] = {u'‘', u'“', u'（', u'〔', u'［', u'｛', u'〈', u'《', u'「', u'『', u'【', u'｢',
                                   u'(', u'[', u'{'};

constexpr std::uint8_t Bits(CharClass c) { return static_cast<std::uint8_t>(c); }

CharClass AsciiClass(unsigned b) {
  if (b == ' ' || b == '\t') return CharClass::kSpace;
  if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '_') return CharClass::kWord;
  if (b > 0x20 && b < 0x7F) return CharClass::kPunctuation;
  return CharClass::kOther;
}

Table BuildTable() {
  Table table{};
  for (unsigned c = 0; c < 0x100; ++c) table[c] = Bits(AsciiClass(c));
  for (unsigned c = 0x100; c < 0x10000; ++c) table[c] = Bits(CharClass::kOther) | CharTraits::kBreakAround;
  for (const Range& r : kRanges) {
    for (char32_t c = r.first; c <= r.last; ++c) table[c] = Bits(r.charClass) | (r.breakAround ? CharTraits::kBreakAround : 0);
  }
  for (char16_t c : kJapaneseLatin1) table[c] = Bits(CharClass::kPunctuation) | CharTraits::kBreakAround;
  table[' '] |= CharTraits::kHangs;
  table['\t'] |= CharTraits::kHangs;
  for (char16_t c : kNoLineStart) table[c] |= CharTraits::kNoLineStart;
  for (char16_t c : kNoLineEnd) table[c] |= CharTraits::kNoLineEnd;
  return table;
}

}  // namespace

const std::uint8_t* CharTraitsTable() {
  static const Table table = BuildTable();
  return table.data();
}

std::uint8_t OuterTraits(CharCode code) {
  if (IsUndecodable(code)) {
    return Bits(CharClass::kOther) | (UndecodableLength(code) > 1 ? CharTraits::kBreakAround : 0);
  }
  const bool ideograph = code >= 0x20000 && code <= 0x3FFFF;
  return Bits(ideograph ? CharClass::kKanji : CharClass::kOther) | CharTraits::kBreakAround;
}

}  // namespace tekpal
