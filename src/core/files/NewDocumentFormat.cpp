/*
 * Stores a text format as two shown names in one section of a profile file, and reads it back by
 * looking those names up in tables.
 */
#include "NewDocumentFormat.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "LineBreakStyle.h"

namespace tekpal {

namespace {

constexpr std::string_view kSection = "NewDocument";
constexpr std::string_view kCharsetKey = "Charset";
constexpr std::string_view kLineBreakKey = "LineBreak";

// The entry of `table` whose shown name is `name`, or null.
template <class Table>
const typename Table::value_type* Named(const Table& table, const std::optional<std::string>& name) {
  if (!name) return nullptr;
  const auto found = std::ranges::find(table, *name, &Table::value_type::name);
  return found == table.end() ? nullptr : &*found;
}

}  // namespace

std::optional<TextFormat> ReadNewDocumentFormat(const ProfileFile& file) {
  constexpr std::array<std::string_view, 2> kKeys{kCharsetKey, kLineBreakKey};
  // The values are taken in the order of kKeys: the charset at 0, the line break at 1.
  const std::vector<std::optional<std::string>> values = file.Read(kSection, kKeys);
  const CharsetName* charset = Named(kCharsets, values[0]);
  // Without a known charset there is no format at all, even if the line break is good. A missing
  // or unknown line break only falls back to the charset's default, CR LF for Shift_JIS.
  if (charset == nullptr) return std::nullopt;
  const LineBreakName* lineBreak = Named(kLineBreaks, values[1]);
  return TextFormat{charset->charset, lineBreak != nullptr ? lineBreak->lineBreak : DefaultLineBreak(charset->charset)};
}

void WriteNewDocumentFormat(ProfileFile& file, const TextFormat& format) {
  file.Write(kSection, kCharsetKey, NameOf(format.charset).name);
  file.Write(kSection, kLineBreakKey, NameOf(format.lineBreak).name);
}

}  // namespace tekpal
