#pragma once
// The character set of the user's locale, which new documents take.
//
// The locale is the first non-empty of LC_ALL, LC_CTYPE and LANG, as the
// counting rule reads it (Locale.h); its codeset is the part after "." up to
// any "@", compared without regard to ASCII case, "-" or "_". UTF-8 for
// "UTF-8"/"utf8" and for a locale without a codeset or none at all (C, POSIX,
// unset); EUC-JP for "eucJP"/"EUC-JP"/"ujis"; Shift_JIS for "SJIS"/"shiftjis";
// UTF-8 for any other codeset, a Linux desktop's own. O(length of the name).
#include "Environment.h"
#include "TextFormat.h"

namespace tekpal {

Charset LocaleCharset(const EnvironmentLookup& lookup);
Charset LocaleCharset();  // the process environment

}  // namespace tekpal
