#include "Codec.h"

#include "Cp932Codec.h"
#include "EucJpCodec.h"

namespace tekpal::encoding {

namespace {

bool EncodeUtf8(char32_t c, std::string& out) {
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
    out += '?';
    return false;
  }
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return true;
}

}  // namespace

bool EncodeChar(Encoding encoding, char32_t c, std::string& out) {
  switch (encoding) {
    case Encoding::kEucJp:
      return eucjp::Encode(c, out);
    case Encoding::kUtf8:
      return EncodeUtf8(c, out);
    case Encoding::kShiftJis:
      break;
  }
  return cp932::Encode(c, out);
}

}  // namespace tekpal::encoding
