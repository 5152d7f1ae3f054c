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
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, ScanUtf8(c.bytes)) << ::testing::PrintToString(c.bytes);
    // The same after and before runs of ASCII that the scan passes in blocks.
    for (const std::size_t run : {std::size_t{15}, std::size_t{16}, std::size_t{17}, std::size_t{40}}) {
      const std::string ascii(run, 'a');
      EXPECT_EQ(c.expected, ScanUtf8(ascii + c.bytes + ascii)) << run << ::testing::PrintToString(c.bytes);
      // Followed by a character that is not ASCII.
      const Utf8Scan withKana = c.expected == Utf8Scan::kInvalid ? Utf8Scan::kInvalid : Utf8Scan::kValid;
      EXPECT_EQ(withKana, ScanUtf8(ascii + c.bytes + "\xE3\x81\x82" + ascii)) << run;
    }
  }
}

}  // namespace
}  // namespace tekpal
