#include "Messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

#include "Cp932Text.h"
#include "Error.h"

namespace tekpal {
namespace {

// A document's bytes (char) and an interface text (char8_t) do not stand in for each other.
template <class Text>
concept Formats = requires(Text text) { FormatText(text, {}); };
template <class Text>
concept FillsIn = requires(Text text) { FormatText(kOpenError, {text}); };
static_assert(Formats<std::u8string_view> && !Formats<std::string_view> && !Formats<std::string>);
static_assert(FillsIn<std::u8string> && !FillsIn<std::string> && !FillsIn<const char*>);
static_assert(std::is_constructible_v<Error, std::u8string> && !std::is_constructible_v<Error, std::string>);

// The index past the quote that closes the literal opened at `open`.
std::size_t EndOfLiteral(const std::string& source, std::size_t open) {
  std::size_t at = open + 1;
  while (at < source.size() && source[at] != source[open]) at += source[at] == '\\' ? 2 : 1;
  return at + 1;
}

// A literal's text with its escapes read (those the texts use).
std::u8string Unescaped(std::string_view body) {
  std::u8string text;
  for (std::size_t at = 0; at < body.size(); ++at) {
    char c = body[at];
    if (c == '\\' && at + 1 < body.size()) {
      c = body[++at];
      c = c == 'r' ? '\r' : c == 'n' ? '\n' : c == 't' ? '\t' : c;
    }
    text += static_cast<char8_t>(c);
  }
  return text;
}

// Every string literal of a source file, adjacent ones joined as the compiler
// joins them; comments and character literals are skipped.
std::vector<std::u8string> LiteralsOf(const std::string& path) {
  std::ifstream file(path);
  const std::string source{std::istreambuf_iterator<char>(file), {}};
  std::vector<std::u8string> literals;
  bool joining = false;  // only blanks and a prefix since the last literal
  for (std::size_t at = 0; at < source.size();) {
    if (source.compare(at, 2, "//") == 0) {
      at = source.find('\n', at);
    } else if (source.compare(at, 2, "/*") == 0) {
      at = source.find("*/", at) + 2;
    } else if (source[at] == '\'') {
      at = EndOfLiteral(source, at);
    } else if (source[at] == '"') {
      const std::size_t end = EndOfLiteral(source, at);
      const std::u8string text = Unescaped(std::string_view(source).substr(at + 1, end - at - 2));
      if (joining) {
        literals.back() += text;
      } else {
        literals.push_back(text);
      }
      joining = true;
      at = end;
    } else {
      joining = joining && (std::isspace(static_cast<unsigned char>(source[at])) || source.compare(at, 2, "u8") == 0);
      at += source.compare(at, 2, "u8") == 0 ? 2 : 1;
    }
  }
  return literals;
}

// Every text the program shows, as the sources hold them (so a text added
// later is checked too), encodes to code page 932 whole.
TEST(MessagesTest, EveryTextEncodesToCodePage932Whole) {
  std::vector<std::u8string> texts;
  for (const char* file : {"/Messages.h", "/Messages.cpp"}) {
    const std::vector<std::u8string> literals = LiteralsOf(TEKPAL_CORE_SOURCES + std::string(file));
    texts.insert(texts.end(), literals.begin(), literals.end());
  }
  // The scan reads the texts as the compiler does.
  ASSERT_NE(std::ranges::find(texts, kAboutComments), texts.end());
  ASSERT_NE(std::ranges::find(texts, kUnrepresentableQuestion), texts.end());  // two literals joined
  ASSERT_NE(std::ranges::find(texts, u8" 保存しますか？"), texts.end());       // a part of an assembled text
  for (const std::u8string& text : texts) EXPECT_TRUE(testing::EncodesWhole(text)) << BytesOf(text);
}

TEST(MessagesTest, FormatTextFillsEachPlaceholderInOrder) {
  EXPECT_EQ(u8"a 1 b 2.", FormatText(u8"a %s b %s.", {u8"1", u8"2"}));
  EXPECT_EQ(u8"%s, %s", FormatText(u8"%s, %s", {u8"%s"}));  // an argument is not expanded; a "%s" beyond them stays
  EXPECT_EQ(u8"x", FormatText(u8"x", {u8"unused"}));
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

// Each assembled text and each format filled in holds every argument, in
// order, and no placeholder is left: a text that loses or gains a "%s", or
// takes its arguments in another order, shows here.
TEST(MessagesTest, TextsHoldTheirArgumentsInOrder) {
  const struct {
    std::u8string text;
    std::vector<std::u8string_view> arguments;  // as they must show
  } cases[] = {
      {CloseQuestion(u8"memo.txt"), {u8"memo.txt"}},
      {NotFoundNotice(u8"abc"), {u8"abc"}},
      {AbsentNotice(u8"abc"), {u8"abc"}},
      {ReplacedNotice(3, u8"abc", u8"xyz"), {u8"3", u8"abc", u8"xyz"}},
      {UnrepresentableQuestion(u8"Shift_JIS", 12, 4, 7), {u8"Shift_JIS", u8"12", u8"5", u8"7"}},  // lines from 1
      {FormatText(kOpenError, {u8"/tmp/a", u8"why"}), {u8"/tmp/a", u8"why"}},
      {FormatText(kCreateError, {u8"/tmp/a", u8"why"}), {u8"/tmp/a", u8"why"}},
      {FormatText(kSettingsWriteError, {u8"/etc/a"}), {u8"/etc/a"}},
      {FormatText(kOverwriteQuestion, {u8"/tmp/a"}), {u8"/tmp/a"}},
      {FormatText(kLoadingProgress, {u8"42"}), {u8"42"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(BytesOf(c.text));
    std::size_t from = 0;
    for (std::u8string_view argument : c.arguments) {
      const std::size_t at = c.text.find(argument, from);
      ASSERT_NE(at, std::u8string::npos) << BytesOf(argument);
      from = at + argument.size();
    }
    EXPECT_EQ(c.text.find(u8"%s"), std::u8string::npos);
  }
}

}  // namespace
}  // namespace tekpal
