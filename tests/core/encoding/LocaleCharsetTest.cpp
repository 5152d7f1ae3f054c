/*
 * Runs LocaleCharset on made-up environments, so the result does not depend on the locale of the
 * machine running the tests. Each table row becomes a lookup in the manner of getenv, and the
 * charset found must be the row's.
 */
#include "LocaleCharset.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace tekpal {
namespace {

TEST(LocaleCharsetTest, TheLocaleNamesTheCharset) {
  const struct {
    std::map<std::string, std::string> environment;
    Charset expected;
  } cases[] = {
      {{}, Charset::kUtf8},
      {{{"LANG", "C"}}, Charset::kUtf8},
      {{{"LANG", "POSIX"}}, Charset::kUtf8},
      {{{"LANG", "C.UTF-8"}}, Charset::kUtf8},
      {{{"LANG", "ja_JP.UTF-8"}}, Charset::kUtf8},
      {{{"LANG", "ja_JP.utf8"}}, Charset::kUtf8},
      {{{"LANG", "ja_JP.eucJP"}}, Charset::kEucJp},
      {{{"LANG", "ja_JP.EUC-JP"}}, Charset::kEucJp},
      {{{"LANG", "ja_JP.ujis"}}, Charset::kEucJp},
      {{{"LANG", "ja_JP.SJIS"}}, Charset::kShiftJis},
      {{{"LANG", "ja_JP.sjis"}}, Charset::kShiftJis},
      {{{"LANG", "ja_JP.shiftjis"}}, Charset::kShiftJis},
      {{{"LANG", "ja_JP.Shift_JIS"}}, Charset::kShiftJis},
      {{{"LANG", "ja_JP.eucJP@modifier"}}, Charset::kEucJp},
      {{{"LANG", "ja_JP"}}, Charset::kUtf8},
      {{{"LANG", "de_DE.ISO-8859-1"}}, Charset::kUtf8},
      // LC_ALL before LC_CTYPE before LANG; an empty one does not count.
      {{{"LC_ALL", "ja_JP.eucJP"}, {"LC_CTYPE", "ja_JP.SJIS"}, {"LANG", "C.UTF-8"}}, Charset::kEucJp},
      {{{"LC_ALL", ""}, {"LC_CTYPE", "ja_JP.SJIS"}, {"LANG", "ja_JP.eucJP"}}, Charset::kShiftJis},
      {{{"LC_CTYPE", ""}, {"LANG", "ja_JP.eucJP"}}, Charset::kEucJp},
  };
  for (const auto& c : cases) {
    // Answers as getenv does: null for an unset variable, its text for a set one, so a row can
    // tell unset from empty. The pointer reaches into the row's map, which outlives the call.
    const auto lookup = [&c](const char* name) -> const char* {
      const auto found = c.environment.find(name);
      return found == c.environment.end() ? nullptr : found->second.c_str();
    };
    // Compared by name, so a failure prints a readable charset.
    EXPECT_EQ(NameOf(c.expected).name, NameOf(LocaleCharset(lookup)).name)
        << ::testing::PrintToString(c.environment);
  }
}

}  // namespace
}  // namespace tekpal
