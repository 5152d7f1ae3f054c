#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "EncodedText.h"
#include "ManuscriptLayout.h"
#include "TestText.h"

namespace tekpal {
namespace {

constexpr Encoding kEncodings[] = {Encoding::kShiftJis, Encoding::kEucJp, Encoding::kIso2022Jp, Encoding::kUtf8};
constexpr std::string_view kLineBreakStyles[] = {"\r\n", "\n", "\r"};

std::string WithLineBreaks(std::string text, std::string_view lineBreak) {
  std::string out;
  for (char c : text) {
    if (c == '\n') {
      out += lineBreak;
    } else {
      out += c;
    }
  }
  return out;
}

struct Case {
  const char* text;  // UTF-8, "\n" for a line break of each style
  int cells;
  RowIndex rows;
  ParagraphIndex paragraphs;
  CharIndex judged;
  CharIndex halfWidth;
};

// Four cells a row keep the rows readable; the rules are the same at any width.
const Case kCases[] = {
    {"", 4, 0, 0, 0, 0},
    {"あいう", 4, 1, 1, 3, 0},
    {"あいうえ", 4, 1, 1, 4, 0},          // full at its last cell
    {"あいうえお", 4, 2, 1, 5, 0},
    {"あいうえ。", 4, 1, 1, 5, 0},        // a closing mark hangs in the full row
    {"あいうえ。」", 4, 1, 1, 6, 0},      // and a run of two
    {"あいうえ。」』", 4, 2, 1, 7, 0},    // a third begins the next row
    {"あいうえ、お", 4, 2, 1, 6, 0},      // what follows a hanging mark begins the next row
    {"あいう。え", 4, 2, 1, 5, 0},        // a mark inside the row takes its cell
    {"あいうえ）〕］｝〉》】", 4, 2, 1, 11, 0},  // two hang, four fill the next row, one hangs there
    {"あいうえ，．", 4, 1, 1, 6, 0},
    {"あいうえ.", 4, 1, 1, 5, 1},         // half-width marks hang too
    {"あいうえ｡､", 4, 1, 1, 6, 2},
    {"あいうえ)]}", 4, 2, 1, 7, 3},
    {"あいうab", 4, 1, 1, 5, 2},          // two half-width characters share the last cell
    {"あいうabc", 4, 2, 1, 6, 3},         // the third begins the next row
    {"あいうaい", 4, 2, 1, 5, 1},         // a lone half-width character keeps its cell
    {"あいうa.", 4, 1, 1, 5, 2},          // a half-width mark fills the half cell left
    {"あいうab.", 4, 1, 1, 6, 3},         // or hangs past the full row
    {"abcdefgh", 4, 1, 1, 8, 8},
    {"abcdefghi", 4, 2, 1, 9, 9},
    {"ｱｲｳｴｵｶｷｸｹ", 4, 2, 1, 9, 9},       // half-width kana share cells as ASCII does
    {"」あ", 4, 1, 1, 2, 0},              // a paragraph may begin with a mark
    {"あいうえ\n。", 4, 2, 2, 5, 0},      // a mark after a line break begins its paragraph's row
    {"あ\n\nい", 4, 3, 3, 2, 0},          // an empty paragraph takes a row
    {"あ\n", 4, 1, 1, 1, 0},              // the empty end after a final line break is none
    {"\n", 4, 1, 1, 0, 0},
    {"\n\n", 4, 2, 2, 0, 0},
    {"　あいう", 4, 1, 1, 3, 0},          // a leading 全角スペース is an ordinary character
    {"　あいうえ", 4, 2, 1, 4, 0},
    {"a b\tc　d", 4, 2, 1, 4, 6},         // blanks take cells but are not counted
    // The three-line dialogue of 34 characters: 3 rows of a 20 × 20 sheet.
    {"「おはよう。」\n「おはようございます。いい天気ですね」\n「ええ、本当に」", 20, 3, 3, 34, 0},
    {"一二三四五六七八九十一二三四五六七八九十。」\nあ", 20, 2, 2, 23, 0},
};

TEST(ManuscriptLayoutTest, RowsAndParagraphsInEveryEncodingAndLineBreakStyle) {
  for (const Case& c : kCases) {
    for (const Encoding encoding : kEncodings) {
      for (const std::string_view lineBreak : kLineBreakStyles) {
        const std::string text = testing::Encoded(WithLineBreaks(c.text, lineBreak), encoding);
        const ManuscriptFigures figures = CountManuscript(text, encoding, c.cells);
        SCOPED_TRACE(::testing::Message() << c.text << " encoding " << int(encoding) << " break " << lineBreak.size());
        EXPECT_EQ(figures.rows, c.rows);
        EXPECT_EQ(figures.paragraphs, c.paragraphs);
        EXPECT_EQ(figures.Judged(), c.judged);
        EXPECT_EQ(figures.HalfWidth(), c.halfWidth);
      }
    }
  }
}

TEST(ManuscriptLayoutTest, LineBreaksOfAnyStyleCountOneEach) {
  for (const Encoding encoding : kEncodings) {
    const ManuscriptFigures figures = CountManuscript(testing::Encoded("あ\r\nい\nう\rえ\r\n\r", encoding), encoding, 20);
    EXPECT_EQ(figures.paragraphs, 5);
    EXPECT_EQ(figures.lineBreaks, 5);
    EXPECT_EQ(figures.characters, 4);
    EXPECT_EQ(figures.WithLineBreaks(), 9);
    EXPECT_EQ(figures.rows, 5);
  }
}

TEST(ManuscriptLayoutTest, SheetsAndTheRowsOfTheLast) {
  struct Sheets {
    RowIndex rows;
    int rowsPerSheet;
    RowIndex sheets, lastRows;
  };
  for (const Sheets& s : {Sheets{0, 20, 0, 0}, Sheets{1, 20, 1, 1}, Sheets{20, 20, 1, 20}, Sheets{21, 20, 2, 1},
                          Sheets{139, 20, 7, 19}, Sheets{31, 30, 2, 1}, Sheets{10, 10, 1, 10}}) {
    ManuscriptFigures figures;
    figures.rows = s.rows;
    EXPECT_EQ(figures.Sheets(s.rowsPerSheet), s.sheets) << s.rows;
    EXPECT_EQ(figures.LastSheetRows(s.rowsPerSheet), s.lastRows) << s.rows;
  }
}

TEST(ManuscriptLayoutTest, UndecodableBytesAreHalfWidthCharactersEach) {
  struct Undecodable {
    Encoding encoding;
    std::string bytes;
  };
  // A byte that forms no character, and a pair of bytes with no character assigned.
  for (const Undecodable& u : {Undecodable{Encoding::kUtf8, "\xFF\xFE\xFD"}, Undecodable{Encoding::kShiftJis, "\x85\x40\xFD"},
                               Undecodable{Encoding::kEucJp, "\xA9\xA1\xFF"}}) {
    const ManuscriptFigures own = CountManuscript(testing::Encoded("あ", u.encoding) + u.bytes, u.encoding, 2);
    EXPECT_EQ(own.characters, 4) << int(u.encoding);
    EXPECT_EQ(own.HalfWidth(), 3) << int(u.encoding);
    EXPECT_EQ(own.rows, 2) << int(u.encoding);  // あ and one shared cell, then the third byte's
  }
}

// Counting without decoding gives what placing each character gives, for any bytes.
TEST(ManuscriptLayoutTest, TheFiguresAloneEqualThoseOfThePlacingWalk) {
  std::mt19937 rng(testing::TestSeed());
  for (const Encoding encoding : kEncodings) {
    for (int round = 0; round < 2000; ++round) {
      const std::string text = testing::RandomBytes(rng, 40);
      ParagraphFigures placed;
      RowIndex rows = 0;
      const ParagraphFigures walked = LayOutParagraph(text, encoding, 3, [&](CharCode, CellTraits traits, CellPlace place) {
        ++placed.characters;
        placed.blanks += traits.blank;
        placed.fullWidth += !traits.half;
        rows = place.row + 1;
      });
      const ParagraphFigures counted = LayOutParagraph(text, encoding, 3);
      ParagraphCounter inParts(encoding, 3);  // parts that may end inside a character
      for (std::size_t pos = 0; pos < text.size();) pos = inParts.Count(text, pos, std::min(text.size(), pos + rng() % 7 + 1));
      ASSERT_EQ(inParts.Figures(), counted);
      ASSERT_EQ(counted.characters, walked.characters) << int(encoding) << " " << text;
      ASSERT_EQ(counted.blanks, walked.blanks);
      ASSERT_EQ(counted.fullWidth, walked.fullWidth);
      ASSERT_EQ(counted.rows, walked.rows);
      ASSERT_EQ(placed.characters, walked.characters);
      ASSERT_EQ(std::max<RowIndex>(rows, 1), walked.rows);
    }
  }
}

struct Placed {
  CharCode code;
  RowIndex row;
  int cell;
  bool second;
  friend bool operator==(const Placed&, const Placed&) = default;
};

TEST(ManuscriptLayoutTest, PlacesEachCharacterInItsCell) {
  std::vector<Placed> placed;
  LayOutParagraph("\xE3\x81\x82" "ab" "\xE3\x81\x84\xE3\x80\x82\xE3\x80\x8D" "c", Encoding::kUtf8, 3,
                  [&](CharCode code, CellTraits, CellPlace place) { placed.push_back({code, place.row, place.cell, place.second}); });
  const std::vector<Placed> expected = {{U'あ', 0, 0, false}, {U'a', 0, 1, false}, {U'b', 0, 1, true},  {U'い', 0, 2, false},
                                        {U'。', 0, 3, false}, {U'」', 0, 4, false}, {U'c', 1, 0, false}};
  EXPECT_EQ(placed, expected);
}

}  // namespace
}  // namespace tekpal
