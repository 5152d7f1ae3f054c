/*
 * Turns a sheet size into text and back; the reader parses nothing but formats each known size and
 * compares.
 */
#include "ManuscriptSettings.h"

#include <algorithm>

namespace tekpal {

std::string SheetSizeValue(SheetSize size) { return std::to_string(size.cells) + "x" + std::to_string(size.rows); }

SheetSize ReadSheetSize(const ProfileFile& file) {
  const std::optional<std::string> value = file.Read(kSheetSizeKey.section, kSheetSizeKey.key);
  // An empty optional equals no string, so an absent value ends at the default, as does "020x20".
  const auto found = std::ranges::find_if(kSheetSizes, [&](SheetSize size) { return value == SheetSizeValue(size); });
  return found == kSheetSizes.end() ? kDefaultSheetSize : *found;
}

void WriteSheetSize(ProfileFile& file, SheetSize size) {
  file.Write(kSheetSizeKey.section, kSheetSizeKey.key, SheetSizeValue(size));
}

}  // namespace tekpal
