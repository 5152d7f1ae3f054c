#include "LineBreakStyle.h"

#include <gtest/gtest.h>

namespace tekpal {
namespace {

TEST(LineBreakStyleTest, TheMostCommonLineBreak) {
  const struct {
    std::string text;
    LineBreak whenNone;
    LineBreak expected;
  } cases[] = {
      {"", LineBreak::kCr, LineBreak::kCr},
      {"no line break", LineBreak::kCrLf, LineBreak::kCrLf},
      {"a\n", LineBreak::kCrLf, LineBreak::kLf},
      {"a\r\nb\nc\n", LineBreak::kCrLf, LineBreak::kLf},
      {"a\r\nb\n", LineBreak::kLf, LineBreak::kCrLf},        // a tie: CR LF
      {"\r\r\n", LineBreak::kLf, LineBreak::kCrLf},          // a tie: CR LF
      {"\n\r", LineBreak::kCrLf, LineBreak::kLf},            // a tie without CR LF: LF
      {"\r\r\n\r", LineBreak::kLf, LineBreak::kCr},
      {"\n\r\n\r\n\r\n\n\n\n", LineBreak::kLf, LineBreak::kLf},
      // Past the 16-byte blocks of the count, and a pair split between two blocks.
      {std::string(15, 'x') + "\r\n" + std::string(40, '\r') + "\n\n", LineBreak::kLf, LineBreak::kCr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NameOf(c.expected).name, NameOf(MostCommonLineBreak(c.text, c.whenNone)).name)
        << ::testing::PrintToString(c.text);
    // Counted as the text arrives in two pieces, a CR LF split between them too.
    const std::string_view whole = c.text;
    for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
      LineBreakCounter counter;
      counter.Add(whole.substr(0, cut));
      counter.Add(whole.substr(cut));
      EXPECT_EQ(NameOf(c.expected).name, NameOf(counter.MostCommon(c.whenNone)).name)
          << cut << ::testing::PrintToString(c.text);
    }
  }
}

TEST(LineBreakStyleTest, ConvertingMakesEveryLineBreakOneStyle) {
  const struct {
    std::string text;
    std::string crLf, lf, cr;
  } cases[] = {
      {"", "", "", ""},
      {"abc", "abc", "abc", "abc"},
      {"a\r\nb\rc\nd", "a\r\nb\r\nc\r\nd", "a\nb\nc\nd", "a\rb\rc\rd"},
      {"\r\r\n\n\r", "\r\n\r\n\r\n\r\n", "\n\n\n\n", "\r\r\r\r"},
      {"\n\r", "\r\n\r\n", "\n\n", "\r\r"},
      {"\x82\xA0\r\n\x8E\xB1\n\xE6\x97\xA5\r", "\x82\xA0\r\n\x8E\xB1\r\n\xE6\x97\xA5\r\n",
       "\x82\xA0\n\x8E\xB1\n\xE6\x97\xA5\n", "\x82\xA0\r\x8E\xB1\r\xE6\x97\xA5\r"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.crLf, ConvertLineBreaks(c.text, LineBreak::kCrLf)) << ::testing::PrintToString(c.text);
    EXPECT_EQ(c.lf, ConvertLineBreaks(c.text, LineBreak::kLf)) << ::testing::PrintToString(c.text);
    EXPECT_EQ(c.cr, ConvertLineBreaks(c.text, LineBreak::kCr)) << ::testing::PrintToString(c.text);
  }
}

}  // namespace
}  // namespace tekpal
