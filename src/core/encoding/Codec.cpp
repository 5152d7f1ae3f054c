/*
 * Hands one code point to the chosen encoding's encoder, with UTF-8 handled here.
 */
#include "Codec.h"

#include "Cp932Codec.h"
#include "EucJpCodec.h"
#include "Iso2022Jp.h"

namespace tekpal::encoding {

namespace {

bool AppendUtf8(char32_t c, std::string& out) {
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
    out += '?';
    return false;
  }
  // Room for the longest form, four bytes; EncodeUtf8 answers the end it reached, so U+3042
  // appends three.
  char bytes[Utf8Length(0x10FFFF)];
  out.append(bytes, EncodeUtf8(c, bytes));
  return true;
}

}  // namespace

bool EncodeChar(Encoding encoding, char32_t c, std::string& out) {
  switch (encoding) {
    case Encoding::kEucJp:
      return eucjp::Encode(c, out);
    case Encoding::kIso2022Jp:
      return iso2022jp::Encode(c, out);
    case Encoding::kUtf8:
      return AppendUtf8(c, out);
    // Breaks to the final return, which a value outside the enumerators also reaches.
    case Encoding::kShiftJis:
      break;
  }
  return cp932::Encode(c, out);
}

}  // namespace tekpal::encoding
