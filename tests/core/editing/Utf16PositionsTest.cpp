// UTF-16 positions of document bytes as an input method is told them: a
// table of (bytes, encoding, offset) → units and back, in every encoding,
// and a seeded check of both directions at every position of random bytes
// against the character cuts of ReferenceChars.h.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ReferenceChars.h"
#include "TestText.h"
#include "Utf16Positions.h"

namespace tekpal {
namespace {

using enum Encoding;

TEST(Utf16PositionsTest, OffsetsAndUnitsOfCharacters) {
  const struct {
    const char* name;
    Encoding encoding;
    std::string bytes;
    ByteOffset offset;
    std::ptrdiff_t units;  // before `offset`, and the units that give `offset` back
  } cases[] = {
      {"ASCII", kShiftJis, "abc", 2, 2},
      {"a double-byte character is one unit", kShiftJis, "\x82\xA0\x82\xA2x", 4, 2},
      {"half-width katakana", kShiftJis, "\xB1\xB2", 1, 1},
      {"a CR LF is two units", kShiftJis, "a\r\nb", 3, 3},
      {"a pair that does not decode is one unit", kShiftJis, "\x85\x40z", 2, 1},
      {"a lead byte at the end", kShiftJis, "a\x82", 2, 2},
      {"EUC-JP kanji", kEucJp, "\xB4\xC1\xBB\xFA", 2, 1},
      {"EUC-JP half-width katakana", kEucJp, "\x8E\xB1\x8E\xB2", 4, 2},
      {"EUC-JP three-byte character", kEucJp, "\x8F\xB0\xA1z", 3, 1},
      {"UTF-8 kana", kUtf8, "\xE3\x81\x82\xE3\x81\x84", 3, 1},
      {"UTF-8 beyond the BMP is two units", kUtf8, "\xF0\x9F\x98\x80z", 4, 2},
      {"UTF-8 bytes outside a sequence are one each", kUtf8, "\xE3\x81z", 2, 2},
      {"UTF-8 LF", kUtf8, "\n\n", 1, 1},
      {"an empty text", kUtf8, "", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf16FromOffset(c.bytes, c.encoding, c.offset), c.units);
    EXPECT_EQ(OffsetFromUtf16(c.bytes, c.encoding, c.units), c.offset);
  }
}

TEST(Utf16PositionsTest, PositionsOffCharacterBoundaries) {
  const std::string kana = "\x82\xA0\x82\xA2";    // Shift_JIS あい
  const std::string emoji = "\xF0\x9F\x98\x80z";  // UTF-8 😀z
  // Inside a character: the bytes cut off before the offset each read as one.
  EXPECT_EQ(Utf16FromOffset(kana, kShiftJis, 3), 2);
  EXPECT_EQ(Utf16FromOffset(emoji, kUtf8, 2), 2);
  // Inside a surrogate pair: after the pair.
  EXPECT_EQ(OffsetFromUtf16(emoji, kUtf8, 1), 4);
  // Beyond either end: clamped.
  EXPECT_EQ(Utf16FromOffset(kana, kShiftJis, -1), 0);
  EXPECT_EQ(Utf16FromOffset(kana, kShiftJis, 99), 2);
  EXPECT_EQ(OffsetFromUtf16(kana, kShiftJis, -1), 0);
  EXPECT_EQ(OffsetFromUtf16(kana, kShiftJis, 99), 4);
}

// A character's units by the oracle: only UTF-8's four-byte sequences lie beyond the BMP.
std::ptrdiff_t ReferenceUnits(std::string_view text, Encoding encoding) {
  std::ptrdiff_t units = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const int length = testing::ReferenceLength(text, pos, encoding);
    units += length == 4 ? 2 : 1;
    pos += static_cast<std::size_t>(length);
  }
  return units;
}

TEST(Utf16PositionsTest, EveryPositionOfRandomTextMatchesTheReference) {
  std::mt19937 rng(testing::TestSeed());
  for (int round = 0; round < 300; ++round) {
    std::string text = testing::RandomBytes(rng, 24);
    if (round % 3 == 0) text += "\xF0\x9F\x98\x80";  // surrogate pairs among the random bytes
    for (const Encoding encoding : testing::kEncodings) {
      SCOPED_TRACE(::testing::Message() << "seed " << testing::TestSeed() << ", round " << round << ", encoding "
                                        << static_cast<int>(encoding));
      for (ByteOffset offset = 0; offset <= static_cast<ByteOffset>(text.size()); ++offset) {
        ASSERT_EQ(Utf16FromOffset(text, encoding, offset),
                  ReferenceUnits(std::string_view(text).substr(0, static_cast<std::size_t>(offset)), encoding));
      }
      std::vector<ByteOffset> ends = testing::ReferenceStarts(text, encoding);
      ends.push_back(static_cast<ByteOffset>(text.size()));
      ends.erase(ends.begin());  // the first boundary with `units` before it, for units 1 onwards
      std::ptrdiff_t units = 1;
      for (const ByteOffset end : ends) {
        for (const std::ptrdiff_t reached = ReferenceUnits(std::string_view(text).substr(0, end), encoding);
             units <= reached; ++units) {
          ASSERT_EQ(OffsetFromUtf16(text, encoding, units), end) << "units " << units;
        }
      }
    }
  }
}

}  // namespace
}  // namespace tekpal
