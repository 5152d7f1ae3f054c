/*
 * Checks how the charset and line break for new documents are kept in an ini file. The fixture
 * gives each test a fresh temporary folder and one path in it, through which the writer and reader
 * meet. One test writes every charset with every line break, and the other feeds hand-written
 * files to the reader.
 */
#include "NewDocumentFormat.h"

#include <gtest/gtest.h>

#include <string>

#include "TempFolder.h"
#include "UiText.h"

namespace tekpal {
namespace {

class NewDocumentFormatTest : public ::testing::Test {
 protected:
  TempFolder folder_;
  std::string path_ = folder_.PathOf("tekpal.ini");
};

TEST_F(NewDocumentFormatTest, EveryFormatReadsBackAsWritten) {
  TempFolder::Put(path_, "[Form]\r\nTop=10\r\nLeft=-5\r\n");
  ProfileFile file{NativePath(path_)};
  for (const CharsetName& charset : kCharsets) {
    for (const LineBreakName& lineBreak : kLineBreaks) {
      const TextFormat format{charset.charset, lineBreak.lineBreak};
      WriteNewDocumentFormat(file, format);
      // Reading through a new ProfileFile makes the value come from disk and not from state held
      // by the writing object.
      EXPECT_EQ(format, ReadNewDocumentFormat(ProfileFile(NativePath(path_))))
          << BytesOf(charset.name) << " " << BytesOf(lineBreak.name);
    }
  }
  // Written by their shown names, in a section of their own after the window's keys.
  EXPECT_EQ("[Form]\r\nTop=10\r\nLeft=-5\r\n[NewDocument]\r\nCharset=ISO-2022-JP\r\nLineBreak=CR\r\n",
            TempFolder::Get(path_));
}

// The charset decides: without an exactly spelled name there is no format. An absent or unknown
// line break falls back to one that depends on the charset, so EUC-JP with "CRLF", which is not
// the listed "CR+LF", gives LF.
TEST_F(NewDocumentFormatTest, WhatIsNotAFormatIsIgnored) {
  const struct {
    std::string file;
    std::optional<TextFormat> expected;
  } cases[] = {
      {"", std::nullopt},
      {"[Form]\nCharset=UTF-8\nLineBreak=LF\n", std::nullopt},
      {"[NewDocument]\nLineBreak=LF\n", std::nullopt},
      {"[NewDocument]\nCharset=utf-8\nLineBreak=LF\n", std::nullopt},
      {"[NewDocument]\nCharset=SJIS\n", std::nullopt},
      {"[NewDocument]\nCharset=\n", std::nullopt},
      {"[NewDocument]\nCharset=Shift_JIS\n", TextFormat{Charset::kShiftJis, LineBreak::kCrLf}},
      {"[NewDocument]\nCharset=EUC-JP\nLineBreak=CRLF\n", TextFormat{Charset::kEucJp, LineBreak::kLf}},
      {"[newdocument]\ncharset = \"UTF-8 (BOM 付き)\"\nlinebreak=CR+LF\n",
       TextFormat{Charset::kUtf8Bom, LineBreak::kCrLf}},
  };
  for (const auto& c : cases) {
    TempFolder::Put(path_, c.file);
    EXPECT_EQ(c.expected, ReadNewDocumentFormat(ProfileFile(NativePath(path_)))) << c.file;
  }
}

}  // namespace
}  // namespace tekpal
