/*
 * Checks the texts shown for the counter, the caret's position and the manuscript figures. Each
 * function under test turns plain numbers into finished text, so the tests need no window or
 * document. Where the kind or number of spaces matters, the result is compared as code page 932
 * bytes.
 */
#include "StatusTexts.h"

#include <gtest/gtest.h>

#include "Cp932Text.h"

namespace tekpal {

// GoogleTest finds this by argument-dependent lookup, so it has to stay outside the unnamed
// namespace. The unary plus promotes each channel to int, which prints a byte-sized one as a
// number and not as a character.
void PrintTo(const Rgb& c, std::ostream* os) {
  *os << "rgb(" << +c.red << "," << +c.green << "," << +c.blue << ")";
}

namespace {

using testing::ToCp932;

TEST(StatusTextsTest, CounterPerMode) {
  const CounterTexts chars = CounterFor(true, 6);
  EXPECT_EQ(u8"6", chars.value);
  EXPECT_EQ((Rgb{255, 255, 0}), chars.valueColour);
  EXPECT_EQ("\x20\x95\xB6\x8E\x9A", ToCp932(chars.unit));

  const CounterTexts bytes = CounterFor(false, 1234567);
  EXPECT_EQ(u8"1234567", bytes.value);  // no grouping
  EXPECT_EQ((Rgb{0, 255, 255}), bytes.valueColour);
  EXPECT_EQ("\x20\x83\x6F\x83\x43\x83\x67", ToCp932(bytes.unit));

  EXPECT_EQ(u8"0", CounterFor(true, 0).value);
}

// The number is left-aligned in three places after one space, so 5 is followed by two spaces and
// 123 by none. Longer numbers widen the text and are not cut.
TEST(StatusTextsTest, OffsetPanelPadsToThreePlaces) {
  const std::string chars = "\x95\xB6\x8E\x9A\x96\xDA";          // 文字目
  const std::string bytes = "\x83\x6F\x83\x43\x83\x67\x96\xDA";  // バイト目
  struct Case {
    bool countInChars;
    std::int64_t offset;
    std::string shown;
  };
  const Case cases[] = {
      {true, 0, " 0  " + chars},
      {true, 5, " 5  " + chars},
      {true, 12, " 12 " + chars},
      {true, 123, " 123" + chars},
      {true, 1234, " 1234" + chars},
      {false, 6, " 6  " + bytes},
      {false, 100000000, " 100000000" + bytes},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.shown, ToCp932(OffsetPanelText(c.countInChars, c.offset))) << c.offset;
  }
}

TEST(StatusTextsTest, LinePanelCountsLinesFromOne) {
  const std::string line = "\x20\x8D\x73\x81\x40";        // " 行　"
  const std::string column = "\x20\x97\xF1\x20\x20\x20";  // " 列   "
  EXPECT_EQ("1" + line + "0" + column, ToCp932(LinePanelText(0, 0)));
  EXPECT_EQ("2" + line + "2" + column, ToCp932(LinePanelText(1, 2)));
  EXPECT_EQ("1000000" + line + "4096" + column, ToCp932(LinePanelText(999999, 4096)));
}

TEST(StatusTextsTest, ManuscriptPanelGroupsItsNumbersByThousands) {
  for (const auto& [number, shown] : {std::pair<std::int64_t, std::u8string>{0, u8"0"}, {999, u8"999"}, {1000, u8"1,000"},
                                      {2736, u8"2,736"}, {1234567, u8"1,234,567"}, {-12345, u8"-12,345"}}) {
    EXPECT_EQ(GroupedNumberText(number), shown);
  }
  // Blanks are left out of the shown count: 2790 - 54 = 2736. Sheets round up, so 139 rows make 7
  // sheets of 20 rows or 14 of 10.
  ManuscriptFigures figures;
  figures.rows = 139;
  figures.characters = 2790;
  figures.blanks = 54;
  EXPECT_EQ(ManuscriptPanelText(false, figures, {20, 20}), u8"原稿 7 枚  2,736 字");
  EXPECT_EQ(ManuscriptPanelText(true, figures, {20, 10}), u8"選択 14 枚  2,736 字");
  EXPECT_EQ(ManuscriptPanelText(false, {}, {20, 20}), u8"原稿 0 枚  0 字");
}

// The first figure adds the line breaks, 1200 + 40 = 1240, and the third takes off the blanks,
// 1200 - 30 = 1170. Half-width characters are the rest, 1200 - 1100 = 100. At 40 rows a sheet, 85
// rows fill two sheets and put 5 rows on a third.
TEST(StatusTextsTest, ManuscriptDetailsOfEveryFigure) {
  ManuscriptFigures figures;
  figures.characters = 1200;
  figures.blanks = 30;
  figures.fullWidth = 1100;
  figures.paragraphs = 40;
  figures.lineBreaks = 40;
  figures.rows = 85;
  const std::vector<ManuscriptDetail> expected = {
      {u8"文字数（改行・空白を含む）", u8"1,240"}, {u8"文字数（改行を除く）", u8"1,200"},
      {u8"文字数（改行・空白を除く）", u8"1,170"}, {u8"全角文字", u8"1,100"},
      {u8"半角文字", u8"100"},                     {u8"段落", u8"40"},
      {u8"行", u8"85"},                            {u8"原稿用紙", u8"3 枚（最後の 1 枚は 5 行）"},
  };
  EXPECT_EQ(ManuscriptDetails(figures, {40, 40}), expected);
  EXPECT_EQ(SheetSizeName({40, 30}), u8"40×30（1200字詰め）");
}

}  // namespace
}  // namespace tekpal
