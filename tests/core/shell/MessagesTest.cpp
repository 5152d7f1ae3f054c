/*
 * Checks the wording of the application's messages and the functions that assemble them. The texts
 * are UTF-8 in the source, and several checks convert them to code page 932 to compare exact
 * bytes. The rest cover filling placeholders, tidying a system error description, ending an error
 * message with a full stop, and building the longer questions and notices from their parts.
 */
#include "Messages.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Cp932Text.h"

namespace tekpal {
namespace {

using testing::ToCp932;

// Relies on a character that cannot be encoded coming out as "?". Counting bytes is sound because
// the second byte of a double-byte character is never 0x3F, so an extra "?" can only be a
// replacement.
TEST(MessagesTest, EveryTextEncodesToCodePage932Whole) {
  std::vector<std::string_view> texts = {kApplicationTitle,
                                         kConfirmTitle,
                                         kErrorTitle,
                                         kYesButton,
                                         kNoButton,
                                         kCancelButton,
                                         kSettingsWriteError,
                                         kOpenError,
                                         kCreateError,
                                         kReadError,
                                         kWriteError,
                                         kOverwriteQuestion,
                                         kUnnamedDocument,
                                         kOpenFilter.shownAs,
                                         kCounterValueHint,
                                         kCounterUnitHint,
                                         kCharsUnit,
                                         kBytesUnit,
                                         kCharsOffsetFormat,
                                         kBytesOffsetFormat,
                                         kLineLabel,
                                         kColumnLabel,
                                         kNoDefaultPrinter,
                                         kPrinterFeatureUnsupported,
                                         kPrinterNotValid,
                                         kPrintingInProgress,
                                         kPrintCopyInsertError,
                                         kMailFailed,
                                         kReplaceDialogCaption,
                                         kFindFieldLabel,
                                         kReplaceFieldLabel,
                                         kFindNextButton,
                                         kReplaceButton,
                                         kReplaceAllButton,
                                         kAboutCaption,
                                         kAboutVersion,
                                         kAboutNotice,
                                         kAboutComments};
  for (const FileFilter& filter : kSaveFilters) texts.push_back(filter.shownAs);
  // The list above holds views, so these strings need a named array that lives until the loop has
  // finished. The short arguments are plain ASCII, which leaves the fixed wording as the thing
  // under test.
  const std::string built[] = {CloseQuestion("a"), NotFoundNotice("a"), AbsentNotice("a"),
                               ReplacedNotice(1, "a", "b"), UnrepresentableQuestion("EUC-JP", 1, 0, 0)};
  texts.insert(texts.end(), std::begin(built), std::end(built));
  for (std::string_view text : texts) {
    const std::string bytes = ToCp932(text);
    EXPECT_EQ(std::ranges::count(text, '?'), std::ranges::count(bytes, '?')) << text;
  }
}

// Compared as bytes because the two kinds of space look alike in source: 20 is the ASCII one and
// 81 40 the full-width one. The substr positions count UTF-8 bytes, so 5 covers two spaces and one
// three-byte character, and 8 covers five spaces and one such character. Editing the comments text
// earlier on shifts the second position.
TEST(MessagesTest, TextsWhoseSpacesMatter) {
  EXPECT_EQ("\x83\x65\x83\x4E\x83\x70\x83\x8B", ToCp932(kApplicationTitle));
  EXPECT_EQ("\x83\x6F\x81\x5B\x83\x57\x83\x87\x83\x93\x81\x40\x31\x2E\x33", ToCp932(kAboutVersion));
  EXPECT_EQ("\x20\x20\x92\xB4", ToCp932(kAboutComments.substr(0, 5)));
  EXPECT_EQ("\x20\x20\x20\x20\x20\x83\x65", ToCp932(kAboutComments.substr(23, 8)));
}

TEST(MessagesTest, FormatTextFillsEachPlaceholderInOrder) {
  EXPECT_EQ("ファイル \"/tmp/a.txt\". No such file or directory は開けません",
            FormatText(kOpenError, {"/tmp/a.txt", "No such file or directory"}));
  EXPECT_EQ("/x/%s に書き込めません",
            FormatText(kSettingsWriteError, {"/x/%s"}));  // an argument is not expanded
  // With fewer arguments than placeholders the remaining "%s" stays in the text; the next case
  // shows that a surplus argument is ignored.
  EXPECT_EQ("ファイル \"p\". %s を作成できません", FormatText(kCreateError, {"p"}));
  EXPECT_EQ("新規文書", FormatText(kUnnamedDocument, {"unused"}));
}

// The last byte in code page 932 decides: a stop is added only if it is above "." (0x2E). A
// double-byte character ends in 0x40 or higher and so gains one, even after "。", while spaces,
// line ends and "!" do not. An empty message stays empty.
TEST(MessagesTest, ErrorBoxAppendsAFullStop) {
  struct Case {
    std::string message, shown;
  };
  const Case cases[] = {
      {"", ""},
      {"abc", "abc."},
      {"abc.", "abc."},
      {"abc-", "abc-"},  // single-byte characters below "."
      {"abc ", "abc "},
      {"abc\r\n", "abc\r\n"},
      {"abc!", "abc!"},
      {"abc/", "abc/."},  // "/" is the first byte above "."
      {"現在印刷中です", "現在印刷中です."},
      {"メール送信に失敗しました。", "メール送信に失敗しました。."},  // "。" is no "."
      {"表", "表."},                                                  // second byte in code page 932 is 0x5C
      {"ァ　", "ァ　."},  // 83 40 and 81 40: the lowest second byte there is
  };
  for (const Case& c : cases) EXPECT_EQ(c.shown, ErrorBoxText(c.message)) << c.message;
}

// Stops, blanks and control characters are cut from the end until something else is met, so the
// stop inside "a. b" remains. This matters because kOpenError continues the sentence after the
// description, where a stop and a line end would break it in two.
TEST(MessagesTest, TrimSystemDescription) {
  EXPECT_EQ("No such file or directory", TrimSystemDescription("No such file or directory.\r\n"));
  EXPECT_EQ("そのようなファイルやディレクトリはありません",
            TrimSystemDescription("そのようなファイルやディレクトリはありません"));
  EXPECT_EQ("a. b", TrimSystemDescription("a. b . \t.\x7F"));
  EXPECT_EQ("", TrimSystemDescription(" ..\n"));
}

TEST(MessagesTest, AssembledQuestionsAndNotices) {
  EXPECT_EQ("『 memo.txt 』 は保存されていません。\r\n\r\n 保存しますか？", CloseQuestion("memo.txt"));
  EXPECT_EQ("ここから後の文書には、\r\n\r\n『 abc 』\r\n\r\nは、見つかりません！", NotFoundNotice("abc"));
  EXPECT_EQ("この文書から　\r\n\r\n『 abc 』\r\n\r\nは、発見されませんでした！", AbsentNotice("abc"));
  EXPECT_EQ("3  箇所の  『 abc 』 を、\r\n\r\n 『 xyz 』 に、置き換えました。",
            ReplacedNotice(3, "abc", "xyz"));
  // Neither a count of zero nor an empty replacement has wording of its own; the brackets simply
  // enclose nothing.
  EXPECT_EQ("0  箇所の  『 a 』 を、\r\n\r\n 『  』 に、置き換えました。", ReplacedNotice(0, "a", ""));
  // The line argument counts from 0 and is shown from 1, so 2 becomes 3, while the column is shown
  // as given.
  EXPECT_EQ("『 Shift_JIS 』 で表せない文字が 12 個あります。\r\n最初の文字は 3 行 0 列にあります。\r\n\r\n"
            " 表せない文字を「?」にして変換しますか？",
            UnrepresentableQuestion("Shift_JIS", 12, 2, 0));
}

}  // namespace
}  // namespace tekpal
