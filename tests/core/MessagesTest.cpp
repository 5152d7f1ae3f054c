#include "Messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <type_traits>

#include "Cp932Text.h"
#include "Error.h"

namespace tekpal {
namespace {

using testing::ToCp932;

// A document's bytes (char) and an interface text (char8_t) do not stand in for each other.
template <class Text>
concept Formats = requires(Text text) { FormatText(text, {}); };
template <class Text>
concept FillsIn = requires(Text text) { FormatText(kOpenError, {text}); };
static_assert(Formats<std::u8string_view> && !Formats<std::string_view> && !Formats<std::string>);
static_assert(FillsIn<std::u8string> && !FillsIn<std::string> && !FillsIn<const char*>);
static_assert(std::is_constructible_v<Error, std::u8string> && !std::is_constructible_v<Error, std::string>);

TEST(MessagesTest, EveryTextEncodesToCodePage932Whole) {
  std::vector<std::u8string_view> texts = {kApplicationTitle,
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
  const std::u8string built[] = {CloseQuestion(u8"a"), NotFoundNotice(u8"a"), AbsentNotice(u8"a"),
                                 ReplacedNotice(1, u8"a", u8"b"), UnrepresentableQuestion(u8"EUC-JP", 1, 0, 0)};
  texts.insert(texts.end(), std::begin(built), std::end(built));
  for (std::u8string_view text : texts) {
    const std::string bytes = ToCp932(text);
    EXPECT_EQ(std::ranges::count(text, u8'?'), std::ranges::count(bytes, '?')) << BytesOf(text);
  }
}

TEST(MessagesTest, TextsWhoseSpacesMatter) {
  EXPECT_EQ("\x83\x65\x83\x4E\x83\x70\x83\x8B", ToCp932(kApplicationTitle));
  EXPECT_EQ("\x83\x6F\x81\x5B\x83\x57\x83\x87\x83\x93\x81\x40\x31\x2E\x33", ToCp932(kAboutVersion));
  EXPECT_EQ("\x20\x20\x92\xB4", ToCp932(kAboutComments.substr(0, 5)));
  EXPECT_EQ("\x20\x20\x20\x20\x20\x83\x65", ToCp932(kAboutComments.substr(23, 8)));
}

TEST(MessagesTest, FormatTextFillsEachPlaceholderInOrder) {
  EXPECT_EQ(u8"ファイル \"/tmp/a.txt\". No such file or directory は開けません",
            FormatText(kOpenError, {u8"/tmp/a.txt", u8"No such file or directory"}));
  EXPECT_EQ(u8"/x/%s に書き込めません", FormatText(kSettingsWriteError, {u8"/x/%s"}));  // an argument is not expanded
  EXPECT_EQ(u8"ファイル \"p\". %s を作成できません", FormatText(kCreateError, {u8"p"}));
  EXPECT_EQ(u8"新規文書", FormatText(kUnnamedDocument, {u8"unused"}));
}

TEST(MessagesTest, ErrorBoxAppendsAFullStop) {
  struct Case {
    std::u8string message, shown;
  };
  const Case cases[] = {
      {u8"", u8""},
      {u8"abc", u8"abc."},
      {u8"abc.", u8"abc."},
      {u8"abc-", u8"abc-"},  // single-byte characters below u8"."
      {u8"abc ", u8"abc "},
      {u8"abc\r\n", u8"abc\r\n"},
      {u8"abc!", u8"abc!"},
      {u8"abc/", u8"abc/."},  // u8"/" is the first byte above u8"."
      {u8"現在印刷中です", u8"現在印刷中です."},
      {u8"メール送信に失敗しました。", u8"メール送信に失敗しました。."},  // u8"。" is no u8"."
      {u8"表", u8"表."},                                                  // second byte in code page 932 is 0x5C
      {u8"ァ　", u8"ァ　."},  // 83 40 and 81 40: the lowest second byte there is
  };
  for (const Case& c : cases) EXPECT_EQ(c.shown, ErrorBoxText(c.message)) << BytesOf(c.message);
}

TEST(MessagesTest, TrimSystemDescription) {
  EXPECT_EQ(u8"No such file or directory", TrimSystemDescription(u8"No such file or directory.\r\n"));
  EXPECT_EQ(u8"そのようなファイルやディレクトリはありません",
            TrimSystemDescription(u8"そのようなファイルやディレクトリはありません"));
  EXPECT_EQ(u8"a. b", TrimSystemDescription(u8"a. b . \t.\x7F"));
  EXPECT_EQ(u8"", TrimSystemDescription(u8" ..\n"));
}

TEST(MessagesTest, AssembledQuestionsAndNotices) {
  EXPECT_EQ(u8"『 memo.txt 』 は保存されていません。\r\n\r\n 保存しますか？", CloseQuestion(u8"memo.txt"));
  EXPECT_EQ(u8"ここから後の文書には、\r\n\r\n『 abc 』\r\n\r\nは、見つかりません！", NotFoundNotice(u8"abc"));
  EXPECT_EQ(u8"この文書から　\r\n\r\n『 abc 』\r\n\r\nは、発見されませんでした！", AbsentNotice(u8"abc"));
  EXPECT_EQ(u8"3  箇所の  『 abc 』 を、\r\n\r\n 『 xyz 』 に、置き換えました。", ReplacedNotice(3, u8"abc", u8"xyz"));
  EXPECT_EQ(u8"0  箇所の  『 a 』 を、\r\n\r\n 『  』 に、置き換えました。", ReplacedNotice(0, u8"a", u8""));
  EXPECT_EQ(
      u8"『 Shift_JIS 』 で表せない文字が 12 個あります。\r\n最初の文字は 3 行 0 列にあります。\r\n\r\n"
      u8" 表せない文字を「?」にして変換しますか？",
      UnrepresentableQuestion(u8"Shift_JIS", 12, 2, 0));
}

}  // namespace
}  // namespace tekpal
