#include "SplitVector.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "TestText.h"

namespace tekpal {
namespace {

// The values in order, read through both contiguous parts.
std::string Joined(const SplitVector<char, std::string>& values) {
  return std::string(values.Part1(), values.Part1Length()) +
         std::string(values.Part2(), values.Length() - values.Part1Length());
}

// Random inserts (short and long, so the gap grows both into spare capacity
// and by reallocation), deletions, writes and gap moves, jumping about the
// text, against a plain string: every value, read one by one and through the
// two parts, after every step.
TEST(SplitVectorTest, RandomEditsAgreeWithAPlainString) {
  const unsigned seed = testing::TestSeed();
  SCOPED_TRACE(::testing::Message() << "TEKPAL_SEED=" << seed);
  std::mt19937 rng(seed);
  const auto pick = [&](std::ptrdiff_t low, std::ptrdiff_t high) {
    return std::uniform_int_distribution<std::ptrdiff_t>(low, high)(rng);
  };
  std::string storage = "loaded";
  storage.reserve(300);  // room the gap grows into before any reallocation
  SplitVector<char, std::string> values(std::move(storage));
  std::string plain = "loaded";
  for (int step = 0; step < 3000; ++step) {
    const auto length = static_cast<std::ptrdiff_t>(plain.size());
    const std::ptrdiff_t pos = pick(0, length);
    switch (pick(0, 4)) {
      case 0:
      case 1: {
        const std::string inserted = testing::RandomBytes(rng, pick(0, 9) == 0 ? 400 : 8);
        values.Insert(pos, inserted.data(), static_cast<std::ptrdiff_t>(inserted.size()));
        plain.insert(pos, inserted);
        break;
      }
      case 2: {
        const std::ptrdiff_t count = pick(0, std::min<std::ptrdiff_t>(length - pos, pick(0, 9) == 0 ? length : 20));
        values.Delete(pos, count);
        plain.erase(pos, count);
        break;
      }
      case 3:
        if (pos < length) {
          values.SetValueAt(pos, static_cast<char>('A' + step % 26));
          plain[pos] = static_cast<char>('A' + step % 26);
        }
        break;
      default:
        values.MoveGap(pos);
    }
    ASSERT_NO_THROW(values.Check()) << "step " << step;
    ASSERT_EQ(static_cast<std::ptrdiff_t>(plain.size()), values.Length()) << "step " << step;
    ASSERT_EQ(plain, Joined(values)) << "step " << step;
    for (std::ptrdiff_t i = 0; i < values.Length(); i += 1 + i / 64) ASSERT_EQ(plain[i], values[i]) << i;
  }
  EXPECT_EQ(plain, values.Take());
  EXPECT_EQ(0, values.Length());
}

// Text appended to adopted storage fills its spare capacity before any
// reallocation, however it comes (one value or a run at a time).
TEST(SplitVectorTest, AppendsGoIntoTheAdoptedStoragesSpareCapacity) {
  for (const std::ptrdiff_t run : {1, 7, 100}) {
    std::string storage = "first piece";
    storage.reserve(4096);
    const char* const room = storage.data();
    SplitVector<char, std::string> values(std::move(storage));
    const std::string piece(run, 'x');
    while (values.Length() + run <= 4096) {
      values.Insert(values.Length(), piece.data(), run);
      ASSERT_EQ(room, values.Part1()) << "after " << values.Length() << " values, runs of " << run;
    }
    const std::string taken = values.Take();
    EXPECT_EQ(room, taken.data());
    EXPECT_EQ("first piece" + std::string(taken.size() - 11, 'x'), taken);
  }
}

// Deleting everything keeps the storage for what comes next; values that are
// not bytes move as whole values.
TEST(SplitVectorTest, EmptiedAndRefilledWithWideValues) {
  SplitVector<std::int64_t> values;
  const std::vector<std::int64_t> wide = {1LL << 40, -1, 0, 7};
  values.Insert(0, wide.data(), 4);
  values.Delete(0, values.Length());
  EXPECT_EQ(0, values.Length());
  values.Insert(0, wide.data(), 4);
  values.InsertValue(2, 99);
  EXPECT_NO_THROW(values.Check());
  EXPECT_EQ((std::vector<std::int64_t>{1LL << 40, -1, 99, 0, 7}), values.Take());
}

}  // namespace
}  // namespace tekpal
