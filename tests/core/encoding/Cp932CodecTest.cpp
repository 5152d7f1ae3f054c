#include "Cp932Codec.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "CharRules.h"
#include "IconvDecode.h"

namespace tekpal::cp932 {
namespace {

std::uint16_t CodeOf(const std::string& bytes) {
  const auto first = static_cast<unsigned char>(bytes[0]);
  return static_cast<std::uint16_t>(bytes.size() == 2 ? first << 8 | static_cast<unsigned char>(bytes[1])
                                                      : first);
}

// glibc's own CP932 encoder, an independent judge of which code a character gets.
std::string IconvEncode(char32_t c) {
  iconv_t cd = iconv_open("CP932", "UTF-32LE");
  char in[4] = {char(c & 0xFF), char(c >> 8 & 0xFF), char(c >> 16 & 0xFF), char(c >> 24)};
  char out[8];
  char* inPtr = in;
  char* outPtr = out;
  std::size_t inLeft = sizeof in, outLeft = sizeof out;
  const bool ok = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1);
  iconv_close(cd);
  return ok ? std::string(out, outPtr) : "?";
}

// Every one- and two-byte code decodes as glibc decodes it, and every character
// decoded encodes as glibc encodes it, to a code that decodes to it again.
TEST(Cp932CodecTest, EveryCodeDecodesAndEncodesAsGlibcDoes) {
  int mapped = 0;
  for (unsigned code = 0; code <= 0xFFFF; ++code) {
    if (code > 0xFF && !(encoding::ShiftJisRules::IsLeadByte(code >> 8) && encoding::ShiftJisRules::IsTrailByte(code & 0xFF))) continue;
    const std::string bytes = code > 0xFF ? std::string{char(code >> 8), char(code & 0xFF)} : std::string(1, char(code));
    const char32_t expected = testing::IconvDecode("CP932", bytes);
    const char32_t c = Decode(static_cast<std::uint16_t>(code));
    ASSERT_EQ(expected == testing::kIconvNoChar ? kNoChar : expected, c) << std::hex << "code " << code;
    if (c == kNoChar) continue;
    ++mapped;
    std::string encoded;
    Encode(c, encoded);
    ASSERT_EQ(IconvEncode(c), encoded) << std::hex << "code " << code;
    ASSERT_EQ(c, Decode(CodeOf(encoded))) << std::hex << "code " << code;
  }
  EXPECT_GT(mapped, 9000);  // guards against an empty table or a host without CP932
}

TEST(Cp932CodecTest, DuplicatesEncodeToTheCodeWindowsWrites) {
  struct Case {
    std::uint16_t code;   // a code that decodes to the character
    std::string written;  // what the character encodes to
  };
  const Case cases[] = {
      {0xED40, "\xFA\x5C"},  // NEC-selected IBM extension yields to the IBM extension
      {0xEEEF, "\xFA\x40"},  // small roman numeral one
      {0xFA4A, "\x87\x54"},  // roman numeral one: NEC row 13 before the IBM extension
      {0xEEF9, "\x81\xCA"},  // not sign: JIS X 0208 first
      {0x8790, "\x81\xE0"},  // approximately equal: JIS X 0208 before NEC row 13
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.written, Encode(std::u32string(1, Decode(c.code)))) << std::hex << c.code;
  }
}

TEST(Cp932CodecTest, JisStyleCodePointsEncodeAsWindows) {
  EXPECT_EQ("\x81\x60\x81\x61\x81\x7C\x81\x91\x81\x92\x81\xCA\x81\x5C",
            Encode(U"\u301C\u2016\u2212\u00A2\u00A3\u00AC\u2014"));
  EXPECT_EQ("C:\\x~", Encode(U"C:\u00A5x\u203E"));  // best fit: yen sign and overline
}

TEST(Cp932CodecTest, HandPickedCharacters) {
  EXPECT_EQ(U'あ', Decode(0x82A0));
  EXPECT_EQ(U'表', Decode(0x955C));
  EXPECT_EQ(U'ｱ', Decode(0xB1));
  EXPECT_EQ(U'\uFF5E', Decode(0x8160));
  EXPECT_EQ(U'\\', Decode(0x5C));
  EXPECT_EQ(U'~', Decode(0x7E));
  EXPECT_EQ(U'\u001A', Decode(0x1A));
  EXPECT_EQ(U'\u007F', Decode(0x7F));
  EXPECT_EQ(U'\uE000', Decode(0xF040));  // user-defined area, first and last
  EXPECT_EQ(U'\uE757', Decode(0xF9FC));
  EXPECT_EQ("\x82\xA0\x95\x5C\xB1\x81\x60", Encode(U"あ表ｱ\uFF5E"));
}

TEST(Cp932CodecTest, UndecodableCodes) {
  for (std::uint16_t code : {0x80, 0xA0, 0xFD, 0xFE, 0xFF, 0x81, 0x9F, 0xE0, 0xFC, 0x85A0, 0x8240, 0xEB40}) {
    EXPECT_EQ(kNoChar, Decode(code)) << std::hex << code;
  }
  // Not a pair at all: the second byte is no trail byte.
  for (std::uint16_t code : {0x8200, 0x827F, 0x82FD, 0x4141, 0xFD40}) {
    EXPECT_EQ(kNoChar, Decode(code)) << std::hex << code;
  }
}

TEST(Cp932CodecTest, CharactersWithoutACodeBecomeQuestionMarks) {
  EXPECT_EQ("a?b??", Encode(U"a\u00E9b\U0001F600\uFFFF"));
  std::string out = "x";
  Encode(char32_t{0xD800}, out);
  EXPECT_EQ("x?", out);
}

}  // namespace
}  // namespace tekpal::cp932
