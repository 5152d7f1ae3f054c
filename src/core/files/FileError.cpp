#include "FileError.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>

#include "Messages.h"

namespace tekpal {

namespace {

std::string AbsolutePath(const NativePath& path) {
  if (path.Bytes().starts_with('/')) return path.Bytes();
  char* cwd = ::getcwd(nullptr, 0);
  if (cwd == nullptr) return path.Bytes();
  std::string absolute = cwd;
  std::free(cwd);
  if (!absolute.ends_with('/')) absolute += '/';
  return absolute + path.Bytes();
}

// The system's English description of `errorNumber`: the text the C library
// translates from, which a "C" messages locale gives untouched.
std::string EnglishDescription(int errorNumber) {
  const locale_t neutral = ::newlocale(LC_ALL_MASK, "C", nullptr);
  if (neutral == nullptr) return "Unknown error " + std::to_string(errorNumber);
  std::string description = ::strerror_l(errorNumber, neutral);
  ::freelocale(neutral);
  return description;
}

// `text` converted from the character set `codeset` to UTF-8; nothing when it
// cannot be.
std::optional<std::string> ToUtf8(std::string_view text, const char* codeset) {
  const iconv_t convert = ::iconv_open("UTF-8", codeset);
  if (convert == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string in(text);
  std::string out(text.size() * 4, '\0');  // no character grows more than that
  char* from = in.data();
  char* to = out.data();
  std::size_t left = in.size();
  std::size_t room = out.size();
  const bool converted = ::iconv(convert, &from, &left, &to, &room) != static_cast<std::size_t>(-1);
  ::iconv_close(convert);
  if (!converted) return std::nullopt;
  out.resize(out.size() - room);
  return out;
}

}  // namespace

// The C library gives the description in the messages locale's language and
// the character type's set: converted from that set, or, where that set is
// ASCII and the library has put "?" for every character it cannot hold, the
// English text instead. (The library's translation cache does not tell
// character sets apart, so asking it for another set than the process's own
// is not reliable.)
std::u8string SystemDescription(int errorNumber) {
  const char* codeset = ::nl_langinfo(CODESET);
  if (std::strcmp(codeset, "UTF-8") == 0) return SystemText(std::strerror(errorNumber));
  if (std::strcmp(codeset, "ANSI_X3.4-1968") == 0) return SystemText(EnglishDescription(errorNumber));
  return SystemText(ToUtf8(std::strerror(errorNumber), codeset).value_or(EnglishDescription(errorNumber)));
}

Error FileError(std::u8string_view format, const NativePath& path, int errorNumber) {
  return FileError(format, path, TrimSystemDescription(SystemDescription(errorNumber)));
}

Error FileError(std::u8string_view format, const NativePath& path, std::u8string_view reason) {
  return Error(FormatText(format, {SystemText(AbsolutePath(path)), reason}));
}

}  // namespace tekpal
