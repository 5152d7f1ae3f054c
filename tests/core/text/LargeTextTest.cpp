#include "LargeText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tekpal {
namespace {

TEST(LargeTextTest, ReservesAtLeastWhatIsAskedKeepingTheContent) {
  for (std::size_t count : {0u, 10u, 5u << 20, 9u << 20}) {
    std::string text = "keep\x82";
    ReserveLarge(text, count);
    EXPECT_EQ("keep\x82", text) << count;
    EXPECT_GE(text.capacity(), count) << count;
    std::vector<long> values{7, -1, 42};
    ReserveLarge(values, count);
    EXPECT_EQ((std::vector<long>{7, -1, 42}), values) << count;
    EXPECT_GE(values.capacity(), count) << count;
  }
}

// Faulting memory in changes none of its bytes: those written already, the
// fresh ones after them, nor anything beside it.
TEST(LargeTextTest, FaultingInChangesNothing) {
  std::string text;
  ReserveLarge(text, 8u << 20);
  text.assign(3u << 20, 'x');
  FaultIn(text.data() + 1000, (6u << 20) - 1000);  // from inside the text to past its end
  EXPECT_EQ(std::string(3u << 20, 'x'), text);
  text.append(2u << 20, 'y');
  EXPECT_EQ(std::string(3u << 20, 'x') + std::string(2u << 20, 'y'), text);
}

}  // namespace
}  // namespace tekpal
