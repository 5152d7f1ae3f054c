/*
 * Runs NormalizeLineBreaks over a table of texts and compares each result with the expected CR LF
 * form.
 */
#include "LineBreaks.h"

#include <gtest/gtest.h>

#include <string>

namespace tekpal {
namespace {

TEST(LineBreaksTest, EveryBreakBecomesCrLf) {
  struct Case {
    std::string in, out;
  };
  // A CR directly before an LF counts with it as one break, so "a\r\r\nb" holds two breaks, not
  // three. In the long rows a break falls on byte 15 or 16, counted from 0, or a CR LF spans both.
  const Case cases[] = {
      {"", ""},
      {"no breaks", "no breaks"},
      {"a\r\nb\r\n", "a\r\nb\r\n"},
      {"a\rb", "a\r\nb"},
      {"a\nb", "a\r\nb"},
      {"a\r\r\nb", "a\r\n\r\nb"},
      {"a\n\rb", "a\r\n\r\nb"},
      {"a\r", "a\r\n"},
      {"\n", "\r\n"},
      {"\r\r", "\r\n\r\n"},
      {"\n\n\r\n\r", "\r\n\r\n\r\n\r\n"},
      {std::string("\x82\n\0\r", 4), std::string("\x82\r\n\0\r\n", 6)},  // every other byte stays
      // Pairs and lone breaks where the text is read sixteen bytes at a time.
      {"123456789012345\r\n890123456", "123456789012345\r\n890123456"},
      {"123456789012345\r890123456789012\n", "123456789012345\r\n890123456789012\r\n"},
      {"1234567890123456\n012345678901234\r", "1234567890123456\r\n012345678901234\r\n"},
      {"\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\n", "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"},
  };
  for (const Case& c : cases) {
    // Copied because the call changes its argument in place.
    std::string text = c.in;
    NormalizeLineBreaks(text);
    EXPECT_EQ(c.out, text) << ::testing::PrintToString(c.in);
  }
}

}  // namespace
}  // namespace tekpal
