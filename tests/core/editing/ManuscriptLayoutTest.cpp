#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "EncodedText.h"
#include "ManuscriptLayout.h"
#include "PlacedFigures.h"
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

using testing::PlacedFigures;

// Texts that put what changes the rows where it matters: runs of full- and
// half-width characters of every length around the row's end, closing marks
// of both widths after them, blanks, line breaks of every style, empty
// paragraphs, kana and characters of three and four bytes, and bytes that do
// not decode.
std::string AdversarialText(std::mt19937& rng, Encoding encoding, int cells, std::size_t size) {
  static const char* const kFull[] = {"あ", "ア", "漢", "ー", "Ａ", "・", "「", "α", "ё", "〇", "鷗"};
  static const char* const kHalf[] = {"a", "1", "ｱ", "ﾟ", "~", "¥", "‾"};
  static const char* const kClosing[] = {"、", "。", "」", "』", "）", "】", ".", ",", ")", "]", "}", "｡", "､", "｣"};
  static const char* const kBlank[] = {" ", "\t", "　"};
  static const char* const kBreak[] = {"\r\n", "\n", "\r"};
  static const char* const kRare[] = {"丂", "𠀋", "é", "Ω", "①", "㈱"};
  const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const auto encoded = [&](const char* utf8) { return testing::Encoded(utf8, encoding); };
  std::string out;
  while (out.size() < size) {
    const int run = pick(3 * cells + 3);  // around one, two and three rows
    const int kind = pick(4);
    for (int i = 0; i < run; ++i) {
      if (kind == 0) out += encoded(kFull[pick(std::size(kFull))]);
      else if (kind == 1) out += encoded(kHalf[pick(std::size(kHalf))]);
      else out += encoded(pick(2) ? kFull[pick(std::size(kFull))] : kHalf[pick(std::size(kHalf))]);
    }
    for (int marks = pick(4); marks > 0; --marks) out += encoded(kClosing[pick(std::size(kClosing))]);
    switch (pick(8)) {
      case 0: out += encoded(kBlank[pick(std::size(kBlank))]); break;
      case 1: out += encoded(kRare[pick(std::size(kRare))]); break;
      case 2: out += testing::RandomBytes(rng, 3); break;
      default: break;
    }
    if (pick(3) == 0) {
      for (int breaks = 1 + pick(2); breaks > 0; --breaks) out += kBreak[pick(std::size(kBreak))];
    }
  }
  return out;
}

// Gives what the plain per-character layout gives, counted whole or in parts
// of any length (a part may end inside a character or a CR LF), for texts
// made to hit every case and for random bytes, in every encoding.
TEST(ManuscriptLayoutTest, TheCountingGivesThePlacedFigures) {
  std::mt19937 rng(testing::TestSeed());
  for (const Encoding encoding : kEncodings) {
    for (int round = 0; round < 300; ++round) {
      const int cells = std::array{1, 2, 3, 4, 5, 20, 40}[round % 7];
      const std::string text = round % 3 == 2 ? testing::RandomBytes(rng, 600)
                                              : AdversarialText(rng, encoding, cells, 50 + rng() % 1500);
      SCOPED_TRACE(::testing::Message() << "encoding " << int(encoding) << " cells " << cells << " round " << round);
      const ManuscriptFigures placed = PlacedFigures(text, encoding, cells);
      ASSERT_EQ(CountManuscript(text, encoding, cells), placed);
      ASSERT_EQ(testing::CountedInParts(text, encoding, cells, [&] { return 1 + rng() % 200; }), placed);
    }
  }
}

// Every character of one and two bytes (UTF-8: of the Basic Multilingual
// Plane) in runs that fill the 64 bytes counted at a time, with a full row of
// closing marks: its traits are found by its bytes' classes or by its key, as
// its code gives them.
TEST(ManuscriptLayoutTest, EveryCharacterCountsByItsTraits) {
  for (const Encoding encoding : {Encoding::kShiftJis, Encoding::kEucJp, Encoding::kUtf8}) {
    const std::string marks = testing::Encoded("、。あ", encoding);
    for (std::uint32_t key = 0; key < 0x10000; ++key) {
      std::string character;
      if (encoding != Encoding::kUtf8) {
        if (key >= 0x100) character += static_cast<char>(key >> 8);
        character += static_cast<char>(key);
      } else if (key >= 0xD800 && key <= 0xDFFF) {
        continue;  // surrogates: no character
      } else {
        const auto unit = [&](unsigned bits) { character += static_cast<char>(bits); };
        if (key < 0x80) {
          unit(key);
        } else if (key < 0x800) {
          unit(0xC0 | key >> 6), unit(0x80 | (key & 0x3F));
        } else {
          unit(0xE0 | key >> 12), unit(0x80 | (key >> 6 & 0x3F)), unit(0x80 | (key & 0x3F));
        }
      }
      std::string text = marks;
      while (text.size() < 200) text += character;
      SCOPED_TRACE(::testing::Message() << "encoding " << int(encoding) << " key " << std::hex << key);
      ASSERT_EQ(CountManuscript(text, encoding, 3), PlacedFigures(text, encoding, 3));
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
