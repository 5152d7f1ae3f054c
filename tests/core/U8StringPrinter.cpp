// The packaged GoogleTest library is built without char8_t, so the printer its
// headers declare for std::u8string is missing from it: interface texts print
// here as the UTF-8 they are.
#include <gtest/gtest.h>

#include <string>

namespace testing::internal {

void PrintU8StringTo(const std::u8string& s, std::ostream* os) { PrintStringTo(std::string(s.begin(), s.end()), os); }

}  // namespace testing::internal
