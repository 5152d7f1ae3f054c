/*
 * Checks the per-encoding character rules on short byte strings: where a caret may stop, which
 * code and length a character has, and which bytes a code point becomes. Each test runs a table of
 * cases through the encoding functions, so a new case is usually one more row. The caret table is
 * used most heavily: its stops are compared with a forward walk, a backward walk and a query at
 * each byte offset, the boundary query running on both a plain string and a TextBuffer.
 */
#include "CharRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CharBoundaries.h"
#include "Codec.h"
#include "TestText.h"
#include "TextBuffer.h"

namespace tekpal::encoding {
namespace {

using namespace std::string_literals;

// Whole vectors are compared, so the stops must be ascending, begin with 0 and end with the byte
// count.
struct Case {
  const char* name;
  Encoding encoding;
  std::string bytes;
  std::vector<ByteOffset> stops;  // every caret stop, the end included
};

// Pairing runs from the left, so the parity of a run decides what follows it: 88 88 88 41 splits
// as 88 88 | 88 41 with stops 0, 2, 4, while one more 88 leaves 41 on its own with stops 0, 2, 4,
// 5. Some literals are split in two because a hex escape takes in every hex digit after it:
// "\xA0b" would be read as one escape.
const Case kCases[] = {
    {"Shift_JIS pair between ASCII", Encoding::kShiftJis, "a\x82\xA0" "b", {0, 1, 3, 4}},
    {"Shift_JIS odd run of lead bytes", Encoding::kShiftJis, "\x88\x88\x88\x41", {0, 2, 4}},
    {"Shift_JIS even run of lead bytes", Encoding::kShiftJis, "\x88\x88\x88\x88\x41", {0, 2, 4, 5}},
    {"Shift_JIS bytes that are never lead bytes", Encoding::kShiftJis, "\x80\xA0\xFD\xFE\xFF", {0, 1, 2, 3, 4, 5}},
    {"Shift_JIS lead byte at the end", Encoding::kShiftJis, "a\x82", {0, 1, 2}},
    {"Shift_JIS bad trails", Encoding::kShiftJis, "\x82\x7F\x82\x0A\x82\xFD", {0, 1, 2, 3, 4, 5, 6}},
    {"Shift_JIS trail bytes that look like ASCII", Encoding::kShiftJis, "\x83\x5C\x83\x40", {0, 2, 4}},
    {"Shift_JIS CR LF is one stop", Encoding::kShiftJis, "\x82\xA0\r\nx", {0, 2, 4, 5}},
    {"EUC-JP pairs", Encoding::kEucJp, "\xA4\xA2\xA4\xA4", {0, 2, 4}},
    {"EUC-JP odd run", Encoding::kEucJp, "\xA4\xA4\xA4\x41", {0, 2, 3, 4}},
    {"EUC-JP kana after 8E, and 8E without one", Encoding::kEucJp, "\x8E\xB1\x8E\xE0", {0, 2, 3, 4}},
    {"EUC-JP three bytes after 8F, and 8F short of them", Encoding::kEucJp, "\x8F\xB0\xA1\x41\x8F\xA1\x41",
     {0, 3, 4, 5, 6, 7}},
    {"EUC-JP pairs after a three-byte character", Encoding::kEucJp, "\x8F\xA1\xA1\xA1\xA1\xA1", {0, 3, 5, 6}},
    {"EUC-JP bytes that stand alone", Encoding::kEucJp, "\x80\xA0\xFF\x8E", {0, 1, 2, 3, 4}},
    {"EUC-JP CR LF", Encoding::kEucJp, "\xA4\xA2\r\n\xA4", {0, 2, 4, 5}},
    {"UTF-8 sequences of every length", Encoding::kUtf8, "a\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80", {0, 1, 3, 6, 10}},
    {"UTF-8 overlong forms", Encoding::kUtf8, "\xC0\xAF\xE0\x80\xAF\xF0\x8F\xBF\xBF", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    {"UTF-8 surrogates", Encoding::kUtf8, "\xED\xA0\x80\xED\x9F\xBF", {0, 1, 2, 3, 6}},
    {"UTF-8 past U+10FFFF", Encoding::kUtf8, "\xF4\x90\x80\x80\xF4\x8F\xBF\xBF", {0, 1, 2, 3, 4, 8}},
    {"UTF-8 truncated", Encoding::kUtf8, "\xE3\x81" "a\xF0\x9F\x98", {0, 1, 2, 3, 4, 5, 6}},
    {"UTF-8 stray continuation bytes", Encoding::kUtf8, "\x80\x80\xBF\xFF\xFE", {0, 1, 2, 3, 4, 5}},
    {"UTF-8 CR LF", Encoding::kUtf8, "\xE3\x81\x82\r\n", {0, 3, 5}},
};

// Walked forwards and backwards, through a string and through the text
// buffer's index (tiny blocks), every case gives its stops.
TEST(CharRulesTest, CaretStopsForwardsAndBackwards) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string_view text = c.bytes;
    std::vector<ByteOffset> forwards{0};
    // Ends only if each step moves forward; a step that returned its own position would loop here
    // without end.
    while (forwards.back() < static_cast<ByteOffset>(text.size())) {
      forwards.push_back(NextCaretStop(c.encoding, text, forwards.back()));
    }
    EXPECT_EQ(forwards, c.stops);
    std::vector<ByteOffset> backwards{static_cast<ByteOffset>(text.size())};
    while (backwards.back() > 0) backwards.push_back(PreviousCaretStop(c.encoding, text, backwards.back()));
    // The backward walk collects its stops from the end down, hence the reversal before comparing.
    EXPECT_EQ(std::vector<ByteOffset>(backwards.rbegin(), backwards.rend()), c.stops);
    TextBuffer buffer(c.encoding, testing::Cp932LeadBytes(), 2);
    buffer.SetText(c.bytes);
    // Offsets inside characters are asked for too, so a boundary reported in the middle of a pair
    // fails as surely as a missing one.
    for (ByteOffset pos = 0; pos <= static_cast<ByteOffset>(text.size()); ++pos) {
      const bool stop = std::find(c.stops.begin(), c.stops.end(), pos) != c.stops.end();
      // CR and LF are two characters but one caret stop. In 82 A0 0D 0A 78, offset 3 is a
      // character boundary and yet no stop.
      const bool insideCrLf = pos > 0 && text[pos - 1] == '\r' && text[pos] == '\n';
      EXPECT_EQ(IsCharBoundary(c.encoding, text, pos), stop || insideCrLf) << "at " << pos;
      EXPECT_EQ(IsCharBoundary(c.encoding, buffer, pos), stop || insideCrLf) << "at " << pos << " by the index";
      // Only a caret stop is left where it is; between CR and LF the position must move, although
      // a boundary lies there.
      EXPECT_EQ(MoveOutsideCharacter(c.encoding, text, pos, true) == pos, stop) << "at " << pos;
    }
  }
}

// Bytes that do not decode still get a code of their own, built from their value, first byte
// highest, and their count: 85 40 gives 0x8540 with length 2.
TEST(CharRulesTest, CodesOfCharactersAndOfBytesThatDoNotDecode) {
  const struct {
    Encoding encoding;
    std::string bytes;
    CharCode code;
  } cases[] = {
      {Encoding::kShiftJis, "\x82\xA0", U'あ'},
      {Encoding::kShiftJis, "\xB1", U'ｱ'},
      {Encoding::kShiftJis, "\x5C", U'\\'},
      {Encoding::kShiftJis, "\x80", UndecodableCode(0x80, 1)},
      {Encoding::kShiftJis, "\x85\x40", UndecodableCode(0x8540, 2)},
      {Encoding::kEucJp, "\xA4\xA2", U'あ'},
      {Encoding::kEucJp, "\x8E\xB1", U'ｱ'},
      {Encoding::kEucJp, "\x8F\xB0\xA1", U'丂'},
      {Encoding::kEucJp, "\xA9\xA1", UndecodableCode(0xA9A1, 2)},
      {Encoding::kEucJp, "\xFF", UndecodableCode(0xFF, 1)},
      {Encoding::kUtf8, "\xE3\x81\x82", U'あ'},
      {Encoding::kUtf8, "\xF0\x9F\x98\x80", U'\U0001F600'},
      {Encoding::kUtf8, "\xC3\xA9", U'é'},
      {Encoding::kUtf8, "\xC0", UndecodableCode(0xC0, 1)},
  };
  for (const auto& c : cases) {
    const Character character = CharacterAt(c.encoding, std::string_view(c.bytes), 0);
    EXPECT_EQ(static_cast<std::uint32_t>(character.code), static_cast<std::uint32_t>(c.code)) << c.bytes;
    // The length must cover all the bytes, so each case holds exactly one character.
    EXPECT_EQ(character.length, static_cast<int>(c.bytes.size())) << c.bytes;
  }
}

// Encoding is not always the reverse of decoding: the yen sign becomes 5C in Shift_JIS, which
// reads back as a backslash. The NUL row needs the s suffix, since a plain "\0" would make an
// empty string.
TEST(CharRulesTest, EncodingCodePoints) {
  const struct {
    char32_t c;
    std::string shiftJis, eucJp, utf8, iso2022Jp;  // "?": the encoding cannot hold it (ISO-2022-JP as held)
  } cases[] = {
      {U'a', "a", "a", "a", "a"},
      {U'あ', "\x82\xA0", "\xA4\xA2", "\xE3\x81\x82", "\xA4\xA2"},
      {U'ｱ', "\xB1", "\x8E\xB1", "\xEF\xBD\xB1", "\x8E\xB1"},
      {U'丂', "?", "\x8F\xB0\xA1", "\xE4\xB8\x82", "?"},  // JIS X 0212
      {U'\u00A5', "\x5C", "\x5C", "\xC2\xA5", "\x5C"},  // the best fit of the yen sign
      {U'\u203E', "\x7E", "\x7E", "\xE2\x80\xBE", "\x7E"},  // and of the overline
      {U'\x1B', "\x1B", "\x1B", "\x1B", "?"},
      {U'\u0085', "?", "\x85", "\xC2\x85", "?"},  // a C1 control
      {U'\U0001F600', "?", "?", "\xF0\x9F\x98\x80", "?"},
      {char32_t{0xD800}, "?", "?", "?", "?"},
      {char32_t{0x110000}, "?", "?", "?", "?"},
      {U'\0', "\0"s, "\0"s, "\0"s, "\0"s},
  };
  for (const auto& c : cases) {
    // The index is cast to Encoding below, so this order must follow the enum's values.
    const std::string* expected[] = {&c.shiftJis, &c.eucJp, &c.utf8, &c.iso2022Jp};
    for (int e = 0; e < 4; ++e) {
      // EncodeChar appends to its output, so each call starts with an empty string.
      std::string out;
      const bool held = EncodeChar(static_cast<Encoding>(e), c.c, out);
      EXPECT_EQ(out, *expected[e]) << std::hex << static_cast<std::uint32_t>(c.c) << " in encoding " << e;
      // "?" doubles as the mark for a character that is not held, so a row for the question mark
      // itself would not fit this table.
      EXPECT_EQ(held, *expected[e] != "?") << std::hex << static_cast<std::uint32_t>(c.c) << " in encoding " << e;
    }
  }
}

}  // namespace
}  // namespace tekpal::encoding
