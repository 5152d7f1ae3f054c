/*
 * Maps a text format to two profile strings and back through the name tables, reading both values
 * in one call before decoding them.
 */
#include "NewDocumentFormat.h"

#include <algorithm>
#include <string_view>

#include "LineBreakStyle.h"

namespace tekpal {

namespace {

// The entry of `table` whose shown name is `name`, or null.
template <class Table>
const typename Table::value_type* Named(const Table& table, const std::optional<std::string>& name) {
  if (!name) return nullptr;
  const auto found = std::ranges::find(table, SystemText(*name), &Table::value_type::name);
  // The pointer goes into `table` itself, so the table must outlive it.
  return found == table.end() ? nullptr : &*found;
}

}  // namespace

std::optional<TextFormat> ReadNewDocumentFormat(const ProfileFile& file) {
  return NewDocumentFormatOf(file.Read(kNewDocumentKeys));
}

// `values` must hold at least two entries, in the order of kNewDocumentKeys: charset, then line
// break.
std::optional<TextFormat> NewDocumentFormatOf(std::span<const std::optional<std::string>> values) {
  const CharsetName* charset = Named(kCharsets, values[0]);
  if (charset == nullptr) return std::nullopt;
  const LineBreakName* lineBreak = Named(kLineBreaks, values[1]);
  return TextFormat{charset->charset, lineBreak != nullptr ? lineBreak->lineBreak : DefaultLineBreak(charset->charset)};
}

void WriteNewDocumentFormat(ProfileFile& file, const TextFormat& format) {
  // Binds the keys by position; a third entry in kNewDocumentKeys would stop this line from
  // compiling.
  const auto& [charset, lineBreak] = kNewDocumentKeys;
  file.Write(charset.section, charset.key, BytesOf(NameOf(format.charset).name));
  file.Write(lineBreak.section, lineBreak.key, BytesOf(NameOf(format.lineBreak).name));
}

}  // namespace tekpal
