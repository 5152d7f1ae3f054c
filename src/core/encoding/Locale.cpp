/*
 * Turns the locale variables into a language, a code page and the set of bytes that start a
 * two-byte character. The chosen variable's value is cut into language and territory, a table maps
 * those to a code page, and the lead bytes follow from that page unless the language is on the
 * single-byte list. The environment comes in as a lookup function, so the parsing itself does not
 * touch the process.
 */
#include "Locale.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "CharRules.h"

namespace tekpal {

namespace {

constexpr struct {
  std::string_view language;
  std::string_view territory;  // empty: any territory
  int codePage;
} kDoubleByteCodePages[] = {
    {"ja", "", 932}, {"zh", "CN", 936}, {"zh", "SG", 936},
    {"ko", "", 949}, {"zh", "TW", 950}, {"zh", "HK", 950},
};

// The empty entry is the neutral locale, whose language stays empty.
constexpr std::string_view kSingleByteLanguages[] = {"",   "da", "de", "en", "es", "fi", "fr",
                                                     "it", "nl", "no", "nb", "nn", "pt", "sv"};

}  // namespace

std::string_view LocaleName(const EnvironmentLookup& lookup) {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    // The view points into the string the lookup returned and is valid only as long as that is.
    if (const char* value = lookup(name); value != nullptr && *value != '\0') return value;
  }
  return {};
}

LeadByteSet LeadBytesOf(int codePage) {
  LeadByteSet lead;
  auto add = [&lead](int first, int last) {
    for (int b = first; b <= last; ++b) lead.set(b);
  };
  if (codePage == 932) {
    for (int b = 0; b < 256; ++b) lead[b] = encoding::ShiftJisRules::IsLeadByte(static_cast<unsigned char>(b));
  } else if (codePage == 936 || codePage == 949 || codePage == 950) {
    add(0x81, 0xFE);
  }
  return lead;
}

UserLocale LocaleFromEnvironment(const EnvironmentLookup& lookup) {
  // language[_territory][.codeset][@modifier]
  const std::string_view name = LocaleName(lookup);
  const std::string_view language = name.substr(0, name.find_first_of("_.@"));
  std::string_view territory;
  // "ja_JP.UTF-8" gives "ja" and "JP"; the size check keeps a bare "ja" from being indexed past
  // its end.
  if (language.size() < name.size() && name[language.size()] == '_') {
    territory = name.substr(language.size() + 1);
    territory = territory.substr(0, territory.find_first_of(".@"));
  }

  UserLocale locale;
  if (language != "C" && language != "POSIX") locale.language = language;
  for (const auto& entry : kDoubleByteCodePages) {
    // "zh" without a listed territory matches no entry and keeps the single-byte default.
    if (entry.language == locale.language && (entry.territory.empty() || entry.territory == territory)) {
      locale.ansiCodePage = entry.codePage;
    }
  }
  const bool westernOrNeutral =
      std::ranges::find(kSingleByteLanguages, locale.language) != std::end(kSingleByteLanguages);
  if (!westernOrNeutral) locale.leadBytes = LeadBytesOf(locale.ansiCodePage);
  return locale;
}

UserLocale LocaleFromEnvironment() {
  return LocaleFromEnvironment([](const char* name) { return std::getenv(name); });
}

}  // namespace tekpal
