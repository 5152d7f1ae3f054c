#include "ConvertEncoding.h"

#include <gtest/gtest.h>

namespace tekpal {
namespace {

TEST(ConvertEncodingTest, EveryCharacterTheTargetHoldsIsKept) {
  // The half-width ｱ takes one byte here, two in EUC-JP and three in UTF-8, so offsets differ
  // between the three texts.
  const std::string shiftJis = "\x93\xFA\x96\x7B\x8C\xEA \xB1\r\n\x82\xA0";  // 日本語 ｱ CR LF あ
  const std::string eucJp = "\xC6\xFC\xCB\xDC\xB8\xEC \x8E\xB1\r\n\xA4\xA2";
  const std::string utf8 = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xEF\xBD\xB1\r\n\xE3\x81\x82";
  // The index is cast to Encoding below, so this order must match its values.
  const std::string* texts[] = {&shiftJis, &eucJp, &utf8};
  for (int from = 0; from < 3; ++from) {
    for (int to = 0; to < 3; ++to) {
      const ConvertedText converted = ConvertEncoding(*texts[from], static_cast<Encoding>(from), static_cast<Encoding>(to));
      EXPECT_EQ(converted.bytes, *texts[to]) << from << " to " << to;
      EXPECT_EQ(converted.unrepresentable, 0);
      EXPECT_EQ(converted.firstUnrepresentable, -1);
    }
  }
}

// Characters the target cannot hold and bytes that do not decode become "?",
// counted; the first one's offset is in the original text.
TEST(ConvertEncodingTest, WhatCannotBeHeldBecomesAQuestionMark) {
  const struct {
    std::string text;
    Encoding from, to;
    std::string bytes;
    std::int64_t count;
    ByteOffset first;
  } cases[] = {
      {"a\xE4\xB8\x82" "b\xF0\x9F\x98\x80", Encoding::kUtf8, Encoding::kShiftJis, "a?b?", 2, 1},  // 丂 and an emoji
      {"a\xE4\xB8\x82" "b", Encoding::kUtf8, Encoding::kEucJp, "a\x8F\xB0\xA1" "b", 0, -1},
      {"\x8F\xB0\xA1x", Encoding::kEucJp, Encoding::kShiftJis, "?x", 1, 0},
      {"ab\x80\x82\xA0\x82", Encoding::kShiftJis, Encoding::kUtf8, "ab?\xE3\x81\x82?", 2, 2},
      {"\xC0\xAFz", Encoding::kUtf8, Encoding::kEucJp, "??z", 2, 0},
      // ISO-2022-JP holds no JIS X 0212, no ESC and no C1 control.
      {"a\xE4\xB8\x82\x1B\xC2\x85\xE6\xBC\xA2", Encoding::kUtf8, Encoding::kIso2022Jp, "a???\xB4\xC1", 3, 1},
      {"\x1B\x8F\xB0\xA1\xA4\xA2", Encoding::kEucJp, Encoding::kIso2022Jp, "??\xA4\xA2", 2, 0},
      {"\xB4\xC1\xAD\xA1", Encoding::kIso2022Jp, Encoding::kShiftJis, "\x8A\xBF?", 1, 2},
      // Held as EUC-JP: every byte stays, also a pair that does not decode.
      {"\xB4\xC1\xAD\xA1", Encoding::kIso2022Jp, Encoding::kEucJp, "\xB4\xC1\xAD\xA1", 0, -1},
  };
  for (const auto& c : cases) {
    const ConvertedText converted = ConvertEncoding(c.text, c.from, c.to);
    EXPECT_EQ(converted.bytes, c.bytes) << c.text;
    EXPECT_EQ(converted.unrepresentable, c.count) << c.text;
    EXPECT_EQ(converted.firstUnrepresentable, c.first) << c.text;
  }
}

TEST(ConvertEncodingTest, TheSameEncodingKeepsEveryByte) {
  // None of these bytes decodes as Shift_JIS, yet they stay and are not counted as lost.
  const std::string bytes = "\x80\xFF\x82";
  const ConvertedText converted = ConvertEncoding(bytes, Encoding::kShiftJis, Encoding::kShiftJis);
  EXPECT_EQ(converted.bytes, bytes);
  EXPECT_EQ(converted.unrepresentable, 0);
}

}  // namespace
}  // namespace tekpal
