// Replays every input kept for the fuzzers, seeds and the inputs of faults
// found, through the same checks, in the ordinary test build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "FuzzChecks.h"

namespace tekpal::fuzz {
namespace {

namespace fs = std::filesystem;

TEST(FuzzCorpusTest, EveryKeptInputPassesItsCheck) {
  for (const FuzzCheck& check : kFuzzChecks) {
    const fs::path corpus = fs::path(TEKPAL_FIXTURES) / "fuzz" / check.name;
    ASSERT_TRUE(fs::is_directory(corpus)) << corpus;
    int inputs = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(corpus)) {
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string input{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      EXPECT_EQ("", check.run(input)) << entry.path();
      ++inputs;
    }
    EXPECT_GT(inputs, 0) << "no seed in " << corpus;
  }
}

}  // namespace
}  // namespace tekpal::fuzz
