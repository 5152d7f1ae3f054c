#include "Partitioning.h"

#include "CompactStarts.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "TestText.h"

namespace tekpal {
namespace {

// Random inserts, removals, shifts and sets against a plain vector of starts
// (`plain`: the starts, then the end), jumping about so that the pending shift
// is applied, stepped back and moved.
template <class Starts>
void ExpectLazyShiftMatchesPlainStarts(Starts partitioning, std::vector<std::int64_t> plain) {
  const unsigned seed = testing::TestSeed();
  SCOPED_TRACE(::testing::Message() << "TEKPAL_SEED=" << seed);
  std::mt19937 rng(seed);
  for (int step = 0; step < 5000; ++step) {
    const auto partitions = static_cast<std::ptrdiff_t>(plain.size()) - 1;
    const std::ptrdiff_t p = std::uniform_int_distribution<std::ptrdiff_t>(0, partitions - 1)(rng);
    switch (std::uniform_int_distribution<int>(0, 3)(rng)) {
      case 0: {  // split partition p
        partitioning.InsertPartition(p + 1, plain[p]);
        plain.insert(plain.begin() + p + 1, plain[p]);
        break;
      }
      case 1:
        if (p > 0) {
          const std::ptrdiff_t count = std::min<std::ptrdiff_t>(partitions - p, 1 + step % 3);
          partitioning.RemovePartitions(p, count);
          plain.erase(plain.begin() + p, plain.begin() + p + count);
        }
        break;
      case 2: {
        const std::int64_t delta = std::uniform_int_distribution<int>(0, 9)(rng) - std::min<std::int64_t>(3, plain[p + 1] - plain[p]);
        partitioning.Shift(p, delta);
        for (std::size_t i = p + 1; i < plain.size(); ++i) plain[i] += delta;
        break;
      }
      default:
        if constexpr (requires { partitioning.SetStart(p, 0); }) {  // CompactStarts has none
          if (p > 0 && plain[p] < plain[p + 1]) {
            partitioning.SetStart(p, plain[p] + 1);
            ++plain[p];
          }
        }
    }
    ASSERT_NO_THROW(partitioning.Check()) << "step " << step;
    ASSERT_EQ(partitioning.Partitions(), static_cast<std::ptrdiff_t>(plain.size()) - 1) << "step " << step;
    for (std::size_t i = 0; i < plain.size(); ++i) ASSERT_EQ(partitioning.Start(i), plain[i]) << "step " << step;
    for (std::int64_t pos = plain.front(); pos <= plain.back(); ++pos) {
      const auto expected = std::upper_bound(plain.begin(), plain.end() - 1, pos) - plain.begin() - 1;
      ASSERT_EQ(partitioning.PartitionFromPosition(pos), std::max<std::ptrdiff_t>(0, expected)) << "step " << step;
    }
  }
}

TEST(PartitioningTest, LazyShiftMatchesPlainStarts) {
  ExpectLazyShiftMatchesPlainStarts(Partitioning<std::int64_t>(), {0, 0});
}

// Starts held in 8 bits while the end stays under 256, then in 64: the shifts
// grow the end well past 256 and the starts stay right on both sides.
TEST(PartitioningTest, CompactStartsMatchPlainStartsAcrossTheirWidening) {
  ExpectLazyShiftMatchesPlainStarts(CompactStarts<std::uint8_t>(), {0, 0});
  const std::vector<std::uint8_t> narrow{0, 3, 3, 250};
  ExpectLazyShiftMatchesPlainStarts(CompactStarts<std::uint8_t>(std::vector(narrow)), {0, 3, 3, 250});
}

// A pending shift stepped back over starts smaller than itself leaves them
// held below zero: narrow ones wrap around, and read back modulo their range
// they are right.
TEST(PartitioningTest, NarrowStartsStayRightWhenALargerShiftIsSteppedBackOverThem) {
  std::vector<std::uint32_t> starts;
  for (std::uint32_t i = 0; i <= 30; ++i) starts.push_back(10 * i);
  Partitioning<std::int64_t, std::uint32_t> narrow(std::move(starts));
  narrow.Shift(20, 1000);
  narrow.Shift(18, -5);  // steps the shift back over partitions 19 and 20
  EXPECT_EQ(narrow.Start(18), 180);
  EXPECT_EQ(narrow.Start(19), 185);
  EXPECT_EQ(narrow.Start(20), 195);
  EXPECT_EQ(narrow.Start(21), 1205);
  EXPECT_NO_THROW(narrow.Check());
}

// Adopted starts, empty partitions among them, behave as ones built step by step.
TEST(PartitioningTest, AdoptedStartsMatchPlainStarts) {
  const std::vector<std::int64_t> starts{0, 3, 3, 7, 12, 12};
  ExpectLazyShiftMatchesPlainStarts(Partitioning<std::int64_t>(std::vector(starts)), starts);
}

}  // namespace
}  // namespace tekpal
