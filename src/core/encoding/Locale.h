#pragma once
// The user's locale as the counting rule sees it: its language, the ANSI code
// page that stands for it, and that code page's lead bytes.
//
// The language is that of the first non-empty of LC_ALL, LC_CTYPE and LANG
// ("ja_JP.UTF-8" is Japanese; "C", "POSIX" or nothing is the neutral locale).
// Code pages: ja 932; zh_CN, zh_SG 936; ko 949; zh_TW, zh_HK 950; every other
// locale a single-byte code page. Neutral and the Western languages da, de, en,
// es, fi, fr, it, nl, no/nb/nn, pt and sv never count double-byte characters.
// Read once at start; every function here is O(length of the variable).
#include <functional>
#include <string>
#include <string_view>

#include "CharCount.h"
#include "Environment.h"

namespace tekpal {

// Stands for every code page without lead bytes.
constexpr int kSingleByteCodePage = 1252;

struct UserLocale {
  std::string language;  // ISO 639 code as the variable spells it ("ja"); empty for neutral
  int ansiCodePage = kSingleByteCodePage;
  LeadByteSet leadBytes;  // empty for a single-byte code page and for the languages above

  bool DoubleByteMode() const { return leadBytes.any(); }
};


// The first non-empty locale variable, in the order the C library honours
// them; empty when none is set.
std::string_view LocaleName(const EnvironmentLookup& lookup);

UserLocale LocaleFromEnvironment(const EnvironmentLookup& lookup);
UserLocale LocaleFromEnvironment();  // the process environment

// Lead bytes of an ANSI code page: 932 0x81-0x9F and 0xE0-0xFC; 936, 949 and
// 950 0x81-0xFE; none for any other.
LeadByteSet LeadBytesOf(int codePage);

}  // namespace tekpal
