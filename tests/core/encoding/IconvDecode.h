#pragma once
// Test helper: glibc's iconv as an independent judge of what a code means, to
// hold the checked-in decode tables against the host's iconv.
#include <iconv.h>

#include <string>

namespace tekpal::testing {

constexpr char32_t kIconvNoChar = 0xFFFFFFFF;

// The character `bytes` decode to in `charset` when they are exactly one whole
// character, else kIconvNoChar.
inline char32_t IconvDecode(const char* charset, const std::string& bytes) {
  iconv_t cd = iconv_open("UTF-32LE", charset);
  std::string in = bytes;
  char32_t out[2] = {};
  char* inPtr = in.data();
  char* outPtr = reinterpret_cast<char*>(out);
  std::size_t inLeft = in.size(), outLeft = sizeof out;
  const bool ok = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1) && inLeft == 0 &&
                  outLeft == sizeof(char32_t);
  iconv_close(cd);
  return ok ? out[0] : kIconvNoChar;
}

}  // namespace tekpal::testing
