#include "Utf8Scan.h"

#include <gtest/gtest.h>

#include <string>

namespace tekpal {
namespace {

TEST(Utf8ScanTest, WellFormedSequences) {
  const struct {
    std::string bytes;
    Utf8Scan expected;
  } cases[] = {
      {"", Utf8Scan::kAscii},
      {std::string("\0\x7F", 2), Utf8Scan::kAscii},
      {"\xC2\x80", Utf8Scan::kValid},
      {"\xDF\xBF", Utf8Scan::kValid},
      {"\xE0\xA0\x80", Utf8Scan::kValid},
      {"\xED\x9F\xBF", Utf8Scan::kValid},      // U+D7FF
      {"\xEE\x80\x80", Utf8Scan::kValid},      // U+E000
      {"\xEF\xBF\xBF", Utf8Scan::kValid},
      {"\xF0\x90\x80\x80", Utf8Scan::kValid},
      {"\xF4\x8F\xBF\xBF", Utf8Scan::kValid},  // U+10FFFF
      {"\x80", Utf8Scan::kInvalid},            // a lone continuation byte
      {"\xC0\x80", Utf8Scan::kInvalid},        // overlong
      {"\xC1\xBF", Utf8Scan::kInvalid},
      {"\xE0\x9F\xBF", Utf8Scan::kInvalid},
      {"\xF0\x8F\xBF\xBF", Utf8Scan::kInvalid},
      {"\xED\xA0\x80", Utf8Scan::kInvalid},    // surrogates
      {"\xED\xBF\xBF", Utf8Scan::kInvalid},
      {"\xF4\x90\x80\x80", Utf8Scan::kInvalid},  // beyond U+10FFFF
      {"\xF5\x80\x80\x80", Utf8Scan::kInvalid},
      {"\xFF", Utf8Scan::kInvalid},
      {"\xE6\x97", Utf8Scan::kInvalid},        // cut short
      {"\xE6\x97" "a", Utf8Scan::kInvalid},
      {"\xF0\x9F\x98", Utf8Scan::kInvalid},
      {"\xC2\xC2\x80", Utf8Scan::kInvalid},
  };
  for (const auto scan : {ScanUtf8, ScanUtf8Scalar}) {
    for (const auto& c : cases) {
      EXPECT_EQ(c.expected, scan(c.bytes)) << ::testing::PrintToString(c.bytes);
      // The same at every place in and across the blocks the scan reads, and
      // beyond its first kilobyte.
      for (const std::size_t run : {1, 13, 14, 15, 16, 17, 31, 1100}) {
        const std::string ascii(run, 'a');
        EXPECT_EQ(c.expected, scan(ascii + c.bytes)) << run << ::testing::PrintToString(c.bytes);
        EXPECT_EQ(c.expected, scan(ascii + c.bytes + ascii)) << run << ::testing::PrintToString(c.bytes);
        // Among characters that are not ASCII.
        const Utf8Scan withKana = c.expected == Utf8Scan::kInvalid ? Utf8Scan::kInvalid : Utf8Scan::kValid;
        const std::string kana = "\xE3\x81\x82";
        EXPECT_EQ(withKana, scan(ascii + kana + c.bytes + kana + ascii)) << run << ::testing::PrintToString(c.bytes);
      }
    }
  }
}

TEST(Utf8ScanTest, TheBlockScanAgreesWithTheCharacterScan) {
  // Every string of three bytes whose first is a lead byte (and so every
  // two-byte one), with the fourth bytes that matter after a lead byte of
  // four, placed across the boundary of two 16-byte blocks.
  std::string text(14, 'a');
  text += "xyz";
  for (int first = 0xC0; first <= 0xFF; ++first) {
    for (int second = 0; second <= 0xFF; ++second) {
      for (int third = 0; third <= 0xFF; ++third) {
        text[14] = static_cast<char>(first);
        text[15] = static_cast<char>(second);
        text[16] = static_cast<char>(third);
        for (const int fourth : {0x7F, 0x80, 0xBF, 0xC0}) {  // the fourth byte matters after F0-F7 only
          text[17] = static_cast<char>(fourth);
          ASSERT_EQ(ScanUtf8Scalar(text), ScanUtf8(text)) << first << " " << second << " " << third << " " << fourth;
          if (first < 0xF0) break;
        }
      }
    }
  }
}

}  // namespace
}  // namespace tekpal
