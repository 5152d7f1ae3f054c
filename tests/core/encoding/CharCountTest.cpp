#include <gtest/gtest.h>

#include <string>

#include "CharCount.h"
#include "Locale.h"

namespace tekpal {
namespace {

TEST(CharCountTest, CountingRule) {
  const LeadByteSet cp932 = LeadBytesOf(932);
  const LeadByteSet off;
  struct Case {
    std::string text;
    ByteOffset limit;
    bool doubleByte;
    CharIndex expected;
  };
  const Case cases[] = {
      {"", 0, true, 0},
      {"", 5, true, 0},
      {"AB\r\nC", 5, true, 5},               // a line break is two characters
      {"\x82\xA0\x82\xA2\x41", 1, true, 1},  // a pair is counted whole from its lead byte
      {"\x82\xA0\x82\xA2\x41", 2, true, 1},
      {"\x82\xA0\x82\xA2\x41", 3, true, 2},
      {"\x82\xA0\x82\xA2\x41", 4, true, 2},
      {"\x82\xA0\x82\xA2\x41", 5, true, 3},
      {"\x82\xA0\x82\xA2\x41", 99, true, 3},  // limit beyond the text
      {"\x82\xA0\x82\xA2\x41", 0, true, 0},
      {"\x82\xA0\x82\xA2\x41", -3, true, 0},
      {"\xB1\xB2", 2, true, 2},                 // half-width katakana are single bytes
      {"A\x82", 2, true, 2},                    // a lead byte at the end stands alone
      {"\x82\r\n", 3, true, 2},                 // a lead byte takes the CR as its second byte
      {std::string("\x82\0A", 3), 3, true, 3},  // but never a NUL
      {"\x82\x82\x82", 3, true, 2},             // lead bytes pair from the left
      {"\x82\xA0\x41", 3, false, 3},            // double-byte mode off: every byte is a character
      {"AB\r\n\x82\xA0\x43", 7, true, 6},
      {"AB\r\n\x82\xA0\x43", 6, true, 5},  // the caret after the pair
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, CountCharacters(c.text, c.limit, c.doubleByte ? cp932 : off))
        << testing::PrintToString(c.text) << " limit " << c.limit;
  }
}

}  // namespace
}  // namespace tekpal
