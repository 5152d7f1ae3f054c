/*
 * Holds ResizeLargeText to std::string::resize from a five-byte text: size 0 empties it, larger
 * sizes keep the bytes and append zeros.
 */
#include "LargeText.h"

#include <gtest/gtest.h>

#include <string>

namespace tekpal {
namespace {

TEST(LargeTextTest, ResizesLikeStdStringAtEverySize) {
  for (std::size_t size : {0u, 10u, 5u << 20, 9u << 20}) {
    std::string text = "keep\x82";
    ResizeLargeText(text, size);
    std::string expected = "keep\x82";
    expected.resize(size);
    EXPECT_EQ(expected, text) << size;
  }
}

}  // namespace
}  // namespace tekpal
