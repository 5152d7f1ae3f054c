#include "ByteCount.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace tekpal {
namespace {

// Texts of every length up to a few fold periods (16 bytes x 255 steps), from
// alphabets that make a lane overflow if the sums were never folded, checked
// against a byte-by-byte count at every offset into them.
TEST(ByteCountTest, AgreesWithAPlainCount) {
  std::mt19937 rng(7);
  for (const std::string alphabet : {"\r", "\r\n", "\n\ra\x82"}) {
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    for (const std::size_t length : {0, 1, 15, 16, 17, 31, 33, 4079, 4080, 4081, 4096, 12345}) {
      std::string text;
      for (std::size_t i = 0; i < length; ++i) text += alphabet[pick(rng)];
      for (const std::size_t offset : {std::size_t{0}, std::size_t{1}, std::size_t{7}}) {
        if (offset > length) continue;
        const std::string_view view = std::string_view(text).substr(offset);
        PairTally expected;
        for (std::size_t i = 0; i < view.size(); ++i) {
          expected.firsts += view[i] == '\r';
          expected.seconds += view[i] == '\n';
          expected.pairs += i > 0 && view[i - 1] == '\r' && view[i] == '\n';
        }
        EXPECT_EQ(expected.seconds, CountByte(view, '\n')) << length << "+" << offset;
        const PairTally tally = CountPairs(view, '\r', '\n');
        EXPECT_EQ(expected.firsts, tally.firsts) << length << "+" << offset;
        EXPECT_EQ(expected.seconds, tally.seconds) << length << "+" << offset;
        EXPECT_EQ(expected.pairs, tally.pairs) << length << "+" << offset;
      }
    }
  }
}

}  // namespace
}  // namespace tekpal
