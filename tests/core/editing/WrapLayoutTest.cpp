// The wrap rule as a table: a text and a width give the characters each
// screen row starts with, the same in every encoding. Half-width characters
// are 8 px, full-width ones 16 px, tab stops every 32 px (FixedWidths).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditModel.h"
#include "EncodedText.h"
#include "FixedWidths.h"
#include "ReferenceChars.h"
#include "TestText.h"
#include "WrapLayout.h"

namespace tekpal {
namespace {

TEST(WrapRulesTest, RowsStartWhereTheRuleBreaks) {
  const struct {
    const char* name;
    std::string text;
    Pixels width;
    std::vector<CharIndex> rows;  // the character each row starts with
  } cases[] = {
      {"between any two Japanese characters", "あいうえお", 40, {0, 2, 4}},
      {"a closing mark never begins a row", "あい。う", 40, {0, 1, 3}},
      {"an opening bracket never ends a row", "あ「いう", 40, {0, 1, 3}},
      {"small kana stay with the one before", "あいっう", 40, {0, 1, 3}},
      {"blanks hang past the edge", "abc   def", 40, {0, 6}},
      {"a word moves to the next row whole", "ab cdefg", 40, {0, 3}},
      {"tabs advance to tab stops and hang", "a\tb\tc", 40, {0, 4}},
      {"a word wider than the row is cut", "abcdefghij", 40, {0, 5}},
      {"a line break ends a row", "ab\r\ncd", 200, {0, 4}},
      {"half-width katakana are half as wide", "ｱｲｳｴｵｶ", 40, {0, 5}},
      {"a Latin word after Japanese text", "あいword", 40, {0, 2}},
      {"every row holds a character", "あい", 8, {0, 1}},
  };
  testing::FixedWidths widths;
  for (const auto& c : cases) {
    for (const Encoding encoding : testing::kEncodings) {
      SCOPED_TRACE(::testing::Message() << c.name << ", encoding " << static_cast<int>(encoding));
      const std::string text = testing::Encoded(c.text, encoding);
      EditModel model(testing::Cp932LeadBytes());
      model.SetText(text, encoding, LineBreak::kCrLf, &widths, c.width);
      const std::vector<ByteOffset> starts = testing::ReferenceStarts(text, encoding);
      std::vector<CharIndex> rows;
      for (RowIndex line = 0; line < model.LineTextRowCount(); ++line) {
        rows.push_back(std::lower_bound(starts.begin(), starts.end(), model.RowStart(line)) - starts.begin());
      }
      EXPECT_EQ(rows, c.rows);
    }
  }
}

// A layout that wraps a text of another encoding reads its characters anew:
// the Shift_JIS byte 0xC0 is the half-width katakana ﾀ, between which rows may
// break, and in UTF-8 the key of the Latin letter À (U+00C0).
TEST(WrapRulesTest, ALayoutReusedForAnotherEncodingForgetsTheFirstOnesCharacters) {
  testing::FixedWidths widths;
  WrapLayout layout;
  layout.SetMeasurer(&widths, 40);
  layout.Rebuild(testing::Encoded("ﾀﾀﾀﾀﾀﾀ", Encoding::kShiftJis), Encoding::kShiftJis);
  layout.Rebuild("ab ÀÀÀÀ", Encoding::kUtf8);
  ASSERT_EQ(layout.RowCount(), 2);
  EXPECT_EQ(layout.RowStart(1), 3);  // the word moves to the next row whole
}

}  // namespace
}  // namespace tekpal
