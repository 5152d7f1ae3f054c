#include "CharWalk.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace tekpal::encoding {
namespace {

// Bytes drawn from `alphabet`, so that the classes a step tells apart come in
// runs and at every position of its 64 bytes.
std::string RandomBytes(std::mt19937& rng, const std::vector<unsigned char>& alphabet, std::size_t size) {
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::string bytes(size, '\0');
  for (char& b : bytes) b = static_cast<char>(alphabet[pick(rng)]);
  return bytes;
}

std::vector<unsigned char> AllBytes() {
  std::vector<unsigned char> all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<unsigned char>(b));
  return all;
}

// From many character starts to many limits, the count equals a walk one
// character at a time.
template <class Rules>
void ExpectWalksAgree(const Rules& rules, const std::vector<std::vector<unsigned char>>& alphabets) {
  std::mt19937 rng(26);
  for (const auto& alphabet : alphabets) {
    for (int round = 0; round < 40; ++round) {
      const std::string bytes = RandomBytes(rng, alphabet, 700);
      const auto* text = reinterpret_cast<const unsigned char*>(bytes.data());
      const auto size = static_cast<ByteOffset>(bytes.size());
      std::vector<ByteOffset> starts{0};
      while (starts.back() < size) starts.push_back(starts.back() + rules.Length(text, starts.back(), size));
      for (std::size_t s = 0; s < starts.size(); s += 7) {
        for (ByteOffset limit = starts[s]; limit <= size; limit += 1 + limit % 61) {
          CharIndex expected = 0;
          for (std::size_t i = s; i < starts.size() && starts[i] < limit; ++i) ++expected;
          ASSERT_EQ(CountCharsFrom(rules, text, starts[s], limit, size), expected)
              << "from " << starts[s] << " to " << limit << " of " << testing::PrintToString(bytes);
        }
      }
    }
  }
}

TEST(CharWalkTest, ShiftJisCountsAsTheWalk) {
  ExpectWalksAgree(ShiftJisRules{}, {AllBytes(),
                                     {0x88, 0x82, 0xE0, 0xFC, 0x41, 0x7F, 0xA0},  // runs of leads, good and bad trails
                                     {0x82, 0x82, 0x82, 0x0A, 0x0D, 0x40}});
}

// Lead sets of every form a locale gives: Shift_JIS's two ranges, one range,
// none, and more ranges than a step reads.
TEST(CharWalkTest, CountingRuleCountsAsTheWalk) {
  const auto leadsIn = [](std::initializer_list<std::pair<int, int>> ranges) {
    std::array<bool, 256> leads{};
    for (const auto& [first, last] : ranges) {
      for (int b = first; b <= last; ++b) leads[b] = true;
    }
    return leads;
  };
  const std::vector<std::vector<unsigned char>> alphabets{AllBytes(), {0x88, 0x9F, 0xE0, 0x00, 0x41, 0xFD, 0xA0}};
  for (const auto& leads : {leadsIn({{0x81, 0x9F}, {0xE0, 0xFC}}), leadsIn({{0x81, 0xFE}}), leadsIn({}),
                            leadsIn({{0x81, 0x9F}, {0xA1, 0xA1}, {0xE0, 0xFC}})}) {
    ExpectWalksAgree(CountedRules{leads.data(), LeadRangesOf(leads.data())}, alphabets);
  }
  EXPECT_EQ(LeadRangesOf(leadsIn({{0x81, 0x9F}, {0xE0, 0xFC}}).data()).count, 2);
  EXPECT_EQ(LeadRangesOf(leadsIn({{0x81, 0x9F}, {0xA1, 0xA1}, {0xE0, 0xFC}}).data()).count, -1);
}

TEST(CharWalkTest, EucJpCountsAsTheWalk) {
  ExpectWalksAgree(EucJpRules{}, {AllBytes(),
                                  {0xA4, 0xA1, 0xFE, 0xA0, 0xFF, 0x41, 0x0A},
                                  {0xA4, 0xA4, 0xA4, 0xA4, 0x8E, 0x8F, 0xB1, 0xE0}});
}

TEST(CharWalkTest, Utf8CountsAsTheWalk) {
  ExpectWalksAgree(Utf8Rules{}, {AllBytes(),
                                 {0xE3, 0x81, 0x82, 0xBF, 0x41, 0x0A},
                                 {0xC3, 0xA9, 0xE3, 0x81, 0x82, 0xE3, 0x81, 0x82, 0x61, 0xEF, 0xBD, 0x9E},
                                 {0xE3, 0x81, 0x82, 0xE0, 0xED, 0xA0, 0xF0, 0x9F, 0x98, 0xC0, 0x80}});
}

// Well-formed text, where the long steps apply, with one flaw put at many
// places: a dropped byte, a byte that stands alone, a lead that asks for
// other bytes after it. The counts still agree.
TEST(CharWalkTest, FlawsInWellFormedText) {
  std::mt19937 rng(28);
  std::string sjis, eucjp, utf8;
  for (int i = 0; i < 400; ++i) {
    const int kind = static_cast<int>(rng() % 4);
    sjis += kind == 0 ? "a" : kind == 1 ? "\x82\xA0" : kind == 2 ? "\x88\x9F" : "\x83\x5C";
    eucjp += kind == 0 ? "a" : kind == 1 ? "\xA4\xA2" : "\xB0\xA1";
    utf8 += kind == 0 ? "a" : kind == 1 ? "\xC3\xA9" : "\xE3\x81\x82";
  }
  const auto check = [](const auto& rules, const std::string& bytes) {
    const auto* text = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto size = static_cast<ByteOffset>(bytes.size());
    CharIndex expected = 0;
    for (ByteOffset p = 0; p < size; ++expected) p += rules.Length(text, p, size);
    ASSERT_EQ(CountCharsFrom(rules, text, 0, size, size), expected) << testing::PrintToString(bytes);
  };
  const std::string flaws[] = {"", "\x80", "\xBF", "\x8E", "\x8F\xA1", "\xE0\x80", "\xED\xA0\x80",
                               "\xF0\x9F\x98\x80", "\xC0\xAF", "\xE3\x81", "\x00", "\x7F", "\xFF"};
  for (const std::string& flaw : flaws) {
    for (std::size_t at = 0; at < 200; ++at) {
      check(ShiftJisRules{}, std::string(sjis).insert(at, flaw));
      check(EucJpRules{}, std::string(eucjp).insert(at, flaw));
      check(Utf8Rules{}, std::string(utf8).insert(at, flaw));
      check(Utf8Rules{}, std::string(utf8).erase(at, 1));
    }
  }
}

}  // namespace
}  // namespace tekpal::encoding
