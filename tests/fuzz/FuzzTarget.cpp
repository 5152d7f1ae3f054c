// A libFuzzer target for every check of FuzzChecks.h; the environment variable
// TEKPAL_FUZZ_TARGET names the check to run (tools/fuzz.sh sets it).
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "FuzzChecks.h"

namespace {

const tekpal::fuzz::FuzzCheck& ChosenCheck() {
  const char* name = std::getenv("TEKPAL_FUZZ_TARGET");
  for (const tekpal::fuzz::FuzzCheck& check : tekpal::fuzz::kFuzzChecks) {
    if (name != nullptr && check.name == name) return check;
  }
  std::fprintf(stderr, "TEKPAL_FUZZ_TARGET must name one of:");
  for (const tekpal::fuzz::FuzzCheck& check : tekpal::fuzz::kFuzzChecks) {
    std::fprintf(stderr, " %.*s", static_cast<int>(check.name.size()), check.name.data());
  }
  std::fprintf(stderr, "\n");
  std::exit(2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const tekpal::fuzz::FuzzCheck& check = ChosenCheck();
  const std::string failure = check.run({reinterpret_cast<const char*>(data), size});
  if (!failure.empty()) {
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(check.name.size()), check.name.data(), failure.c_str());
    std::abort();
  }
  return 0;
}
