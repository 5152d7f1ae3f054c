/*
 * Derives the user's language, code page and lead bytes from the locale variables, and checks the
 * lead byte set of each code page. LocaleOf feeds a map in place of the process environment, so
 * the results do not depend on the machine running the tests.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Locale.h"

namespace tekpal {
namespace {

// The lookup hands out pointers into the map's strings, so the map must outlive the call. An unset
// variable gives null, as getenv does, while one set to "" gives an empty string.
UserLocale LocaleOf(const std::map<std::string, std::string>& environment) {
  return LocaleFromEnvironment([&environment](const char* name) -> const char* {
    const auto it = environment.find(name);
    return it == environment.end() ? nullptr : it->second.c_str();
  });
}

TEST(LocaleTest, LanguageCodePageAndDoubleByteMode) {
  struct Case {
    std::map<std::string, std::string> environment;
    std::string language;
    int codePage;
    bool doubleByte;
  };
  // LC_ALL goes before LC_CTYPE and that before LANG. The charset after the dot does not matter:
  // ja_JP.eucJP still gives 932. Chinese depends on the region, 936 for CN and SG, 950 for TW and
  // HK, and without a region it is single-byte.
  const Case cases[] = {
      {{{"LANG", "ja_JP.UTF-8"}}, "ja", 932, true},
      {{{"LANG", "ja"}}, "ja", 932, true},
      {{{"LC_ALL", ""}, {"LC_CTYPE", ""}, {"LANG", "ja_JP.eucJP"}},
       "ja",
       932,
       true},  // empty ones are skipped
      {{{"LC_CTYPE", "ja_JP.UTF-8"}, {"LANG", "en_US.UTF-8"}}, "ja", 932, true},
      {{{"LC_ALL", "C"}, {"LC_CTYPE", "ja_JP.UTF-8"}}, "", kSingleByteCodePage, false},
      {{{"LC_ALL", "de_DE@euro"}, {"LANG", "ja_JP.UTF-8"}}, "de", kSingleByteCodePage, false},
      {{{"LANG", "POSIX"}}, "", kSingleByteCodePage, false},
      {{{"LANG", "C.UTF-8"}}, "", kSingleByteCodePage, false},
      {{}, "", kSingleByteCodePage, false},
      {{{"LANG", "zh_CN.GB18030"}}, "zh", 936, true},
      {{{"LANG", "zh_SG"}}, "zh", 936, true},
      {{{"LANG", "zh_TW.Big5"}}, "zh", 950, true},
      {{{"LANG", "zh_HK.UTF-8@stroke"}}, "zh", 950, true},
      {{{"LANG", "zh"}}, "zh", kSingleByteCodePage, false},
      {{{"LANG", "ko_KR.UTF-8"}}, "ko", 949, true},
      {{{"LANG", "ru_RU.UTF-8"}}, "ru", kSingleByteCodePage, false},
      {{{"LANG", "nb_NO.UTF-8"}}, "nb", kSingleByteCodePage, false},
      {{{"LANG", "sv_FI"}}, "sv", kSingleByteCodePage, false},
  };
  for (const Case& c : cases) {
    const UserLocale locale = LocaleOf(c.environment);
    // The emptiness test comes first because an empty map has no last element to read.
    const std::string label = c.environment.empty() ? "(none)" : c.environment.rbegin()->second;
    EXPECT_EQ(c.language, locale.language) << label;
    EXPECT_EQ(c.codePage, locale.ansiCodePage) << label;
    EXPECT_EQ(c.doubleByte, locale.DoubleByteMode()) << label;
    EXPECT_EQ(c.doubleByte ? LeadBytesOf(c.codePage) : LeadByteSet(), locale.leadBytes) << label;
  }
}

TEST(LocaleTest, LeadBytesOfEachCodePage) {
  struct Case {
    int codePage;
    std::size_t count;
    std::initializer_list<int> lead, notLead;
  };
  // 932 has two ranges, 81 to 9F (31 bytes) and E0 to FC (29), together 60. The double-byte others
  // have one, 81 to FE, which is 126. The listed bytes sit at the edges, where a range off by one
  // would show.
  const Case cases[] = {
      {932, 60, {0x81, 0x9F, 0xE0, 0xFC}, {0x00, 0x40, 0x80, 0xA0, 0xA1, 0xDF, 0xFD, 0xFF}},
      {936, 126, {0x81, 0xA0, 0xDF, 0xFE}, {0x40, 0x80, 0xFF}},
      {949, 126, {0x81, 0xFE}, {0x80, 0xFF}},
      {950, 126, {0x81, 0xFE}, {0x80, 0xFF}},
      {kSingleByteCodePage, 0, {}, {0x81, 0xE0}},
  };
  for (const Case& c : cases) {
    const LeadByteSet set = LeadBytesOf(c.codePage);
    EXPECT_EQ(c.count, set.count()) << c.codePage;
    for (int b : c.lead) EXPECT_TRUE(set[b]) << c.codePage << " byte " << b;
    for (int b : c.notLead) EXPECT_FALSE(set[b]) << c.codePage << " byte " << b;
  }
}

}  // namespace
}  // namespace tekpal
