#pragma once
// The format the user last chose for a new document, kept in the settings
// file for the new documents after it.
//
// Section "NewDocument" holds "Charset" and "LineBreak", each the shown name of
// its value ("Shift_JIS", "CR+LF"; TextFormat.h), matched exactly. A charset
// that is absent or names none means nothing is remembered; a line break that
// is absent or names none takes the default of the charset
// (LineBreakStyle.h). The window's keys in "Form" are not touched. Reading
// never fails; writing throws Error as ProfileFile::Write does. Costs are
// ProfileFile's.
#include <optional>
#include <span>
#include <string>

#include "ProfileFile.h"
#include "TextFormat.h"

namespace tekpal {

inline constexpr ProfileKey kNewDocumentKeys[] = {{"NewDocument", "Charset"}, {"NewDocument", "LineBreak"}};

std::optional<TextFormat> ReadNewDocumentFormat(const ProfileFile& file);
// The format the values of kNewDocumentKeys, as read, remember.
std::optional<TextFormat> NewDocumentFormatOf(std::span<const std::optional<std::string>> values);

// Writes Charset, then LineBreak; the first that cannot be written throws.
void WriteNewDocumentFormat(ProfileFile& file, const TextFormat& format);

}  // namespace tekpal
