/*
 * Cuts the codeset out of the locale's name, folds it to the spelling of a small table and looks
 * it up there, with UTF-8 whenever nothing matches.
 */
#include "LocaleCharset.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "Locale.h"

namespace tekpal {

namespace {

constexpr struct {
  std::string_view codeset;  // lower case, without "-" and "_"
  Charset charset;
} kCodesets[] = {
    {"eucjp", Charset::kEucJp},
    {"ujis", Charset::kEucJp},
    {"sjis", Charset::kShiftJis},
    {"shiftjis", Charset::kShiftJis},
};

}  // namespace

Charset LocaleCharset(const EnvironmentLookup& lookup) {
  const std::string_view name = LocaleName(lookup);
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return Charset::kUtf8;
  // Without an "@" the count comes out huge and substr stops at the end; in "ja_JP.eucJP@x" the
  // dot is at 5 and the "@" at 11, so 5 characters are taken.
  const std::string_view spelt = name.substr(dot + 1, name.find('@', dot) - dot - 1);
  std::string codeset;
  for (const char c : spelt) {
    if (c == '-' || c == '_') continue;
    codeset += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  for (const auto& entry : kCodesets) {
    if (entry.codeset == codeset) return entry.charset;
  }
  return Charset::kUtf8;
}

Charset LocaleCharset() {
  return LocaleCharset([](const char* name) { return std::getenv(name); });
}

}  // namespace tekpal
