#include "Iso2022Jp.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "CharRules.h"
#include "IconvDecode.h"

namespace tekpal::iso2022jp {
namespace {

// The held text of a whole file, or nothing when it is not ISO-2022-JP.
std::optional<std::string> Held(std::string_view file) {
  Decoder decoder;
  std::string held;
  if (!decoder.Decode(file, &held) || !decoder.Complete()) return std::nullopt;
  return held;
}

std::string Written(std::string_view held) {
  Encoder encoder;
  std::string file;
  encoder.Encode(held, file);
  encoder.Finish(file);
  return file;
}

// Every JIS X 0208 code and half-width kana is held as the EUC-JP character
// glibc reads the same ISO-2022-JP bytes as, and written back as they were.
TEST(Iso2022JpTest, EveryCharacterIsHeldAsGlibcReadsItAndWrittenBack) {
  const encoding::EucJpRules rules;
  int mapped = 0;
  for (int row = 0x21; row <= 0x7E; ++row) {
    for (int column = 0x21; column <= 0x7E; ++column) {
      const std::string file = {'\x1B', '$', 'B', static_cast<char>(row), static_cast<char>(column), '\x1B', '(', 'B'};
      const std::optional<std::string> held = Held(file);
      ASSERT_TRUE(held) << row << " " << column;
      ASSERT_EQ(2u, held->size());
      const char32_t expected = testing::IconvDecode("ISO-2022-JP", file);
      const CharCode code = rules.Code(*held, 0, 2);
      if (expected != testing::kIconvNoChar) {
        ++mapped;
        ASSERT_EQ(static_cast<std::uint32_t>(expected), static_cast<std::uint32_t>(code)) << row << " " << column;
      }
      ASSERT_EQ(file, Written(*held));
    }
  }
  EXPECT_GT(mapped, 6000);
  for (int kana = 0x21; kana <= 0x5F; ++kana) {
    const std::string file = {'\x1B', '(', 'I', static_cast<char>(kana), '\x1B', '(', 'B'};
    const std::optional<std::string> held = Held(file);
    ASSERT_TRUE(held);
    EXPECT_EQ(static_cast<std::uint32_t>(0xFF61 + kana - 0x21), static_cast<std::uint32_t>(rules.Code(*held, 0, 2)));
    EXPECT_EQ(file, Written(*held));
  }
}

// A file read in two pieces, cut anywhere, is held as when read whole, and
// the held text written in two pieces, cut anywhere, as when written whole.
TEST(Iso2022JpTest, PiecesCutAnywhereReadAndWriteAsTheWhole) {
  const std::string file = "a\x1B$B4A;z\x1B(B\r\n\x1B(I6@\x1B$B!!\x1B(B \x1B$@4A\n;z\x1B(Jb";
  const std::optional<std::string> whole = Held(file);
  ASSERT_TRUE(whole);
  EXPECT_EQ("a\xB4\xC1\xBB\xFA\r\n\x8E\xB6\x8E\xC0\xA1\xA1 \xB4\xC1\n\xBB\xFA" "b", *whole);
  const std::string written = Written(*whole);
  for (std::size_t cut = 0; cut <= file.size(); ++cut) {
    Decoder decoder;
    std::string held;
    ASSERT_TRUE(decoder.Decode(std::string_view(file).substr(0, cut), &held)) << cut;
    ASSERT_TRUE(decoder.Decode(std::string_view(file).substr(cut), &held)) << cut;
    EXPECT_TRUE(decoder.Complete());
    EXPECT_EQ(*whole, held) << cut;
  }
  for (std::size_t cut = 0; cut <= whole->size(); ++cut) {
    Encoder encoder;
    std::string out;
    encoder.Encode(std::string_view(*whole).substr(0, cut), out);
    encoder.Encode(std::string_view(*whole).substr(cut), out);
    encoder.Finish(out);
    EXPECT_EQ(written, out) << cut;
  }
}

TEST(Iso2022JpTest, WhatIsNotISO2022JP) {
  const std::string files[] = {
      "\xA4\xA2",          // an 8-bit byte
      "\x1B[0m",           // another escape
      "\x1B$(D",           // JIS X 0212's
      "\x1B$B4\x1B(B",     // half a kanji
      "\x1B$B4\nA\x1B(B",  // a line break inside one
      "\x1B(I`",           // kana out of range
      "\x1B$",             // an escape cut short at the end
      "\x1B$B4",           // half a kanji at the end
  };
  for (const std::string& file : files) EXPECT_FALSE(Held(file)) << ::testing::PrintToString(file);
  Decoder decoder;
  EXPECT_TRUE(decoder.Decode("\x1B(Bab", nullptr));
  EXPECT_FALSE(decoder.Designated());  // ASCII selected alone
  EXPECT_TRUE(decoder.Decode("\x1B(J", nullptr));
  EXPECT_TRUE(decoder.Designated());
}

}  // namespace
}  // namespace tekpal::iso2022jp
