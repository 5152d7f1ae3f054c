#include "LargeText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tekpal {
namespace {

TEST(LargeTextTest, ResizesLikeStdStringAtEverySize) {
  for (std::size_t size : {0u, 10u, 5u << 20, 9u << 20}) {
    std::string text = "keep\x82";
    ResizeLarge(text, size);
    std::string expected = "keep\x82";
    expected.resize(size);
    EXPECT_EQ(expected, text) << size;
  }
}

TEST(LargeTextTest, VectorsKeepTheirValues) {
  for (std::size_t count : {0u, 3u, 1u << 20}) {
    std::vector<long> values{7, -1, 42};
    ResizeLarge(values, count);
    std::vector<long> expected{7, -1, 42};
    expected.resize(count);
    EXPECT_EQ(expected, values) << count;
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
