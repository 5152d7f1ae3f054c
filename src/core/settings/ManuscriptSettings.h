#pragma once
// The manuscript sheet size the user last chose, kept in the settings file.
//
// Section "Manuscript" holds "SheetSize": cells per row, "x", rows per sheet,
// in decimal ("20x20"). A value that is absent or is not one of kSheetSizes
// reads as the default, 20 × 20. The other sections are not touched. Reading
// never fails; writing throws Error as ProfileFile::Write does. Costs are
// ProfileFile's.
#include <string>

#include "ProfileFile.h"
#include "SheetSize.h"

namespace tekpal {

inline constexpr ProfileKey kSheetSizeKey = {"Manuscript", "SheetSize"};

std::string SheetSizeValue(SheetSize size);
SheetSize ReadSheetSize(const ProfileFile& file);
void WriteSheetSize(ProfileFile& file, SheetSize size);

}  // namespace tekpal
