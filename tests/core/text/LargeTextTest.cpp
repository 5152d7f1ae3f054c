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

}  // namespace
}  // namespace tekpal
