#include "ManuscriptSheets.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "TestText.h"

namespace tekpal {
namespace {

// The sheets are the counted ones, and each row of the text is on exactly one
// of them, in order, whatever the text and the sheet size.
TEST(ManuscriptSheetsTest, EveryCountedRowOnOneSheetInOrder) {
  std::mt19937 rng(testing::TestSeed());
  for (int round = 0; round < 40; ++round) {
    std::string text;
    for (int i = 0; i < 30; ++i) text += testing::RandomBytes(rng, 90) + (i % 3 ? "\xE3\x80\x82\r\n" : "\n");
    const SheetSize size = kSheetSizes[static_cast<std::size_t>(round) % kSheetSizes.size()];
    const SheetSize small{3, 2};  // many sheets, rows cut between sheets
    for (const SheetSize s : {size, small}) {
      const ManuscriptFigures figures = CountManuscript(text, Encoding::kUtf8, s.cells);
      const ManuscriptSheets sheets(text, Encoding::kUtf8, s);
      ASSERT_EQ(sheets.Sheets(), figures.Sheets(s.rows));
      CharIndex characters = 0;
      RowIndex lastRow = -1;
      for (RowIndex sheet = 0; sheet < sheets.Sheets(); ++sheet) {
        sheets.ForEachOnSheet(sheet, [&](const ManuscriptSheets::Placed& placed) {
          ++characters;
          const RowIndex row = sheet * s.rows + placed.row;
          EXPECT_GE(row, lastRow);
          EXPECT_LE(placed.cell, s.cells + 1);
          lastRow = row;
        });
      }
      EXPECT_EQ(characters, figures.characters);
    }
  }
}

TEST(ManuscriptSheetsTest, AParagraphContinuesOnTheNextSheet) {
  // 7 characters at 3 cells and 2 rows: rows "あいう", "えおか" on the first sheet, "き" on the second.
  const ManuscriptSheets sheets("\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE3\x81\x88\xE3\x81\x8A\xE3\x81\x8B\xE3\x81\x8D",
                                Encoding::kUtf8, {3, 2});
  ASSERT_EQ(sheets.Sheets(), 2);
  std::vector<std::pair<CharCode, int>> second;
  sheets.ForEachOnSheet(1, [&](const ManuscriptSheets::Placed& placed) { second.push_back({placed.code, placed.row}); });
  EXPECT_EQ(second, (std::vector<std::pair<CharCode, int>>{{U'き', 0}}));
  EXPECT_EQ(ManuscriptSheets("", Encoding::kUtf8, {20, 20}).Sheets(), 0);
}

}  // namespace
}  // namespace tekpal
