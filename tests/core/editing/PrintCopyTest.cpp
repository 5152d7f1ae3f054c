#include <gtest/gtest.h>

#include <string>

#include "Error.h"
#include "FixedWidths.h"
#include "Messages.h"
#include "PrintCopy.h"
#include "TestText.h"

namespace tekpal {
namespace {

using testing::Cp932LeadBytes;

// "あい" = 82 A0 82 A2
const std::string kAi = "\x82\xA0\x82\xA2";

class PrintCopyTest : public ::testing::Test {
 protected:
  PrintCopyTest() : document(Cp932LeadBytes()), printCopy(Cp932LeadBytes()) {}

  // Rebuilds and answers the error message, empty when none was raised.
  std::u8string Rebuild() {
    try {
      RebuildPrintCopy(document, printCopy);
    } catch (const Error& error) {
      return std::u8string(error.Message());
    }
    return {};
  }

  EditModel document;
  EditModel printCopy;
};

TEST_F(PrintCopyTest, EachScreenRowBecomesAParagraph) {
  const testing::FixedWidths widths;
  document.SetWrap(&widths, 40);  // five one-byte characters a row
  document.SetText("abcdefghij\r\n\r\n" + kAi + "x\r\nlast");
  document.SetSelection(3, 5);
  printCopy.SetText("an earlier print");
  EXPECT_EQ(Rebuild(), u8"");
  EXPECT_EQ(printCopy.Text(), "abcde\r\nfghij\r\n\r\n" + kAi + "x\r\nlast\r\n");
  EXPECT_EQ(printCopy.TextLimit(), EditModel::kDefaultTextLimit);
  // The document is only read.
  EXPECT_EQ(document.Text(), "abcdefghij\r\n\r\n" + kAi + "x\r\nlast");
  EXPECT_EQ(document.Anchor(), 3);
  EXPECT_EQ(document.Caret(), 5);
  EXPECT_FALSE(document.Modified());

  document.SetText("");
  EXPECT_EQ(Rebuild(), u8"");
  EXPECT_EQ(printCopy.Text(), "");

  // The printer reads CR LF rows, whatever the document's line breaks.
  document.SetText("ab\ncd\ref", Encoding::kShiftJis, LineBreak::kLf);
  EXPECT_EQ(Rebuild(), u8"");
  EXPECT_EQ(printCopy.Text(), "ab\r\ncd\r\nef\r\n");
}

// Rows of 100 characters, then one row that brings the line text to exactly
// `total` characters; a double-byte character counts one.
std::string TextOfCharacters(CharIndex total, const std::string& character) {
  std::string text, row;
  for (int i = 0; i < 100; ++i) row += character;
  for (; total >= 102 + 2; total -= 102) text += row + "\r\n";
  for (; total > 2; --total) text += character;
  return text;
}

TEST_F(PrintCopyTest, TheTextLimitStopsTheRebuild) {
  const CharIndex limit = EditModel::kDefaultTextLimit;
  const struct {
    CharIndex characters;
    std::string character;
    bool fits;
  } cases[] = {
      {limit, "a", true},
      {limit + 1, "a", false},
      {limit, "\x82\xA0", true},  // twice as many bytes as the limit
      {limit + 1, "\x82\xA0", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.characters);
    document.SetText(TextOfCharacters(c.characters, c.character));
    ASSERT_EQ(document.CountCharacters(document.Length()) + 2, c.characters);
    if (c.fits) {
      EXPECT_EQ(Rebuild(), u8"");
      EXPECT_EQ(printCopy.Text(), document.Text() + "\r\n");
    } else {
      EXPECT_EQ(Rebuild(), kPrintCopyInsertError);
      // What fitted stays: every row before the last, and the last one without
      // the CR LF that would have passed the limit.
      EXPECT_EQ(printCopy.CountCharacters(printCopy.Length()), limit - 1);
      EXPECT_EQ(printCopy.Text(), document.Text().substr(0, static_cast<std::size_t>(printCopy.Length())));
    }
  }
}

}  // namespace
}  // namespace tekpal
