/*
 * Compares FindBytes with the standard string search on many small random inputs, then pins down
 * matches at the edges of a text. Both must return the first position, or npos when there is none.
 */
#include "ByteSearch.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "TestText.h"

namespace tekpal {
namespace {

// Against std::string_view::find: haystacks of every length around the
// 16-byte steps, needles cut from the haystack or random, over few bytes so
// that partial matches abound.
TEST(ByteSearchTest, AgreesWithPlainFind) {
  std::mt19937 rng(testing::TestSeed());
  // Some bytes lie above 0x7F, which are negative where char is signed.
  const std::string alphabet = "ab\x82\xA0\x83";
  std::uniform_int_distribution<std::size_t> letter(0, alphabet.size() - 1);
  for (int round = 0; round < 20000; ++round) {
    std::string haystack(std::uniform_int_distribution<std::size_t>(0, 70)(rng), '\0');
    for (char& c : haystack) c = alphabet[letter(rng)];
    std::string needle;
    // Even rounds cut the needle from the haystack, so a match exists. substr shortens a cut that
    // runs past the end, and an empty haystack gets a random needle instead.
    if (round % 2 == 0 && !haystack.empty()) {
      const std::size_t at = std::uniform_int_distribution<std::size_t>(0, haystack.size() - 1)(rng);
      needle = haystack.substr(at, std::uniform_int_distribution<std::size_t>(1, 20)(rng));
    } else {
      needle.resize(std::uniform_int_distribution<std::size_t>(1, 6)(rng));
      for (char& c : needle) c = alphabet[letter(rng)];
    }
    ASSERT_EQ(FindBytes(haystack, needle), std::string_view(haystack).find(needle))
        << "seed " << testing::TestSeed() << " round " << round;
  }
}

// The text has 44 bytes, so the first needle ends exactly at its end. An empty needle is found at
// 0.
TEST(ByteSearchTest, EdgesOfTheHaystack) {
  const std::string text = std::string(40, 'x') + "\x82\xB5\x82\xDC";
  EXPECT_EQ(FindBytes(text, "\x82\xB5\x82\xDC"), 40u);
  EXPECT_EQ(FindBytes(text, "x\x82"), 39u);
  EXPECT_EQ(FindBytes(text, text), 0u);
  EXPECT_EQ(FindBytes(text, text + "y"), std::string_view::npos);
  EXPECT_EQ(FindBytes(text, ""), 0u);
}

}  // namespace
}  // namespace tekpal
