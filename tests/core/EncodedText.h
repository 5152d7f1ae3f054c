#pragma once
// Test helper: a UTF-8 text in an Encoding, by glibc's converters (independent
// of the editor's codecs).
#include <iconv.h>

#include <string>

#include "TextFormat.h"

namespace tekpal::testing {

inline std::string Encoded(const std::string& utf8, Encoding encoding) {
  if (encoding == Encoding::kUtf8) return utf8;
  iconv_t cd = iconv_open(encoding == Encoding::kShiftJis ? "CP932" : "EUC-JP", "UTF-8");
  std::string in = utf8, out(utf8.size() * 2, '\0');
  char* inPtr = in.data();
  char* outPtr = out.data();
  std::size_t inLeft = in.size(), outLeft = out.size();
  iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace tekpal::testing
