#include "RowWalker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tekpal {
namespace {

struct Walked {
  ByteOffset offset;
  Pixels x, advance;
  CharCode code;
  bool operator==(const Walked&) const = default;
};

// Every step of a walk over `bytes` in Shift_JIS, with advances of 10 for
// ASCII and 20 for the rest.
std::vector<Walked> Walk(const std::string& bytes, ByteOffset from, Pixels tabWidth) {
  const auto advanceOf = [](CharCode code) { return code < 0x80 ? 10 : 20; };
  RowWalker walker(Encoding::kShiftJis, bytes, from, static_cast<ByteOffset>(bytes.size()), tabWidth, advanceOf);
  std::vector<Walked> steps;
  while (!walker.AtEnd()) {
    const RowStep step = walker.Step();
    EXPECT_EQ(walker.Offset(), step.offset + step.length);
    EXPECT_EQ(walker.X(), step.x + step.advance);
    steps.push_back({step.offset, step.x, step.advance, step.code});
  }
  return steps;
}

// "a" + "あ" (82 A0) + tab + "b": a tab runs to the next stop after its x.
TEST(RowWalkerTest, CharactersInOrderAndTabsToTheNextStop) {
  const std::string bytes = "a\x82\xA0\tb";
  EXPECT_EQ(Walk(bytes, 0, 48), (std::vector<Walked>{{0, 0, 10, U'a'}, {1, 10, 20, U'あ'}, {3, 30, 18, U'\t'},
                                                     {4, 48, 10, U'b'}}));
  // From a later start the stops are counted from there.
  EXPECT_EQ(Walk(bytes, 3, 48), (std::vector<Walked>{{3, 0, 48, U'\t'}, {4, 48, 10, U'b'}}));
  // With no tab width a tab takes no room.
  EXPECT_EQ(Walk(bytes, 1, 0), (std::vector<Walked>{{1, 0, 20, U'あ'}, {3, 20, 0, U'\t'}, {4, 20, 10, U'b'}}));
}

}  // namespace
}  // namespace tekpal
