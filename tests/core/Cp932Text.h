#pragma once
// Test helper: a UTF-8 text (document bytes or interface text) as the code page 932 bytes the program writes for it.
#include <iconv.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "Cp932Codec.h"
#include "UiText.h"

namespace tekpal::testing {

inline std::string ToCp932(std::string_view utf8) {
  iconv_t cd = iconv_open("UTF-32LE", "UTF-8");
  std::string in(utf8);
  std::u32string wide(utf8.size(), U'\0');
  char* inPtr = in.data();
  char* outPtr = reinterpret_cast<char*>(wide.data());
  std::size_t inLeft = in.size(), outLeft = wide.size() * sizeof(char32_t);
  iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  wide.resize(wide.size() - outLeft / sizeof(char32_t));
  return cp932::Encode(wide);
}

// An interface text as the code page 932 bytes it is shown in.
inline std::string ToCp932(std::u8string_view text) { return ToCp932(BytesOf(text)); }

// True when every character of `text` has a code page 932 form (none of them became "?").
inline bool EncodesWhole(std::u8string_view text) {
  return std::ranges::count(text, u8'?') == std::ranges::count(ToCp932(text), '?');
}

}  // namespace tekpal::testing
