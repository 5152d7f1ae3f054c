#include "EucJpCodec.h"

#include <gtest/gtest.h>

#include <string>

#include "CharRules.h"
#include "IconvDecode.h"

namespace tekpal::eucjp {
namespace {

// Every code of every form decodes as glibc decodes it, and every character
// decoded encodes to a code that decodes to it again.
TEST(EucJpCodecTest, EveryCodeDecodesAsGlibcAndRoundTrips) {
  std::vector<std::string> codes;
  for (int b = 0; b < 0x100; ++b) {
    if (b != 0x8E && b != 0x8F && !(b >= 0xA1 && b <= 0xFE)) codes.push_back(std::string(1, static_cast<char>(b)));
  }
  for (int b = 0xA1; b <= 0xFE; ++b) {
    if (b <= 0xDF) codes.push_back({'\x8E', static_cast<char>(b)});
    for (int c = 0xA1; c <= 0xFE; ++c) {
      codes.push_back({static_cast<char>(b), static_cast<char>(c)});
      codes.push_back({'\x8F', static_cast<char>(b), static_cast<char>(c)});
    }
  }
  const encoding::EucJpRules rules;
  int mapped = 0;
  for (const std::string& code : codes) {
    const auto length = static_cast<ByteOffset>(code.size());
    ASSERT_EQ(rules.Length(code, 0, length), length) << code;
    const CharCode c = rules.Code(code, 0, static_cast<int>(length));
    const char32_t expected = testing::IconvDecode("EUC-JP", code);
    if (expected == testing::kIconvNoChar) {
      ASSERT_TRUE(IsUndecodable(c)) << code;
      continue;
    }
    ++mapped;
    ASSERT_EQ(static_cast<std::uint32_t>(c), static_cast<std::uint32_t>(expected)) << code;
    std::string encoded;
    ASSERT_TRUE(Encode(c, encoded)) << code;
    ASSERT_EQ(static_cast<std::uint32_t>(rules.Code(encoded, 0, rules.Length(encoded, 0, std::ssize(encoded)))),
              static_cast<std::uint32_t>(c))
        << code;
  }
  EXPECT_GT(mapped, 12000);  // guards against an empty table or a host without EUC-JP
}

}  // namespace
}  // namespace tekpal::eucjp
