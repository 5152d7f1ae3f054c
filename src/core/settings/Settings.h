#pragma once
// The settings file: where it lies, the main window's bounds it keeps, and
// what start-up reads of it.
//
// Section "Form" holds "Top", "Left", "Width" and "Height", each a signed 32-bit
// integer in screen pixels, written in decimal. A key that is absent or does not
// read as such a number takes its default: the work area's top and left, the
// window's current width and height. Reading never fails; writing throws Error
// as ProfileFile::Write does. Every function here is O(1) apart from the file
// work, whose cost is ProfileFile's.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Environment.h"
#include "NewDocumentFormat.h"
#include "ProfileFile.h"
#include "ViewSettings.h"

namespace tekpal {

// The primary screen's area not covered by panels. Right and bottom lie one past
// the last pixel: right = left + width, bottom = top + height.
struct WorkArea {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
};

// The main window's outer rectangle, frame included.
struct WindowBounds {
  std::int32_t top = 0;
  std::int32_t left = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool operator==(const WindowBounds&) const = default;
};

// A whole number as the settings file stores it: optional blanks, an optional
// "+" or "-", then decimal digits, or hexadecimal digits after "$", "0x" or
// "0X" (so "-$10" is -16). Nothing when there are no digits, when anything
// follows them, or when the value lies outside the signed 32-bit range.
std::optional<std::int32_t> ParseProfileInt(std::string_view text);

// What the file holds, read in one pass at start-up: the stored bounds, each
// absent or unreadable key replaced by its default (width and height taken as
// they stand, without any check), the new-document format as
// ReadNewDocumentFormat reads it (NewDocumentFormat.h), and how the text is
// shown as ReadViewSettings reads it (ViewSettings.h).
struct StoredSettings {
  WindowBounds bounds;
  std::optional<TextFormat> newDocument;
  ViewSettings view;
};
StoredSettings ReadSettings(const ProfileFile& file, const WorkArea& workArea, std::int32_t currentWidth,
                            std::int32_t currentHeight);

// Moves a window whose left edge lies in the last 100 pixels of the work area or
// beyond either side, or whose top edge lies above the work area or in its last
// 100 pixels or below, back to the work area's left or top edge. Size unchanged.
WindowBounds ClampWindowPosition(WindowBounds bounds, const WorkArea& workArea);

// Writes Top, Left, Width and Height in this order, each in decimal. The first
// key that cannot be written throws, and the keys after it are not written.
void WriteWindowBounds(ProfileFile& file, const WindowBounds& bounds);


// The settings file's path for the executable at `executablePath`: that path
// with the extension of its file name (from the file name's last ".") replaced
// by ".ini", or ".ini" appended to a name without "."; when the executable's
// folder cannot be written, or the program is installed, the same file name
// in the folder "tekpal" under $XDG_CONFIG_HOME (used only when set to an
// absolute path) or else under $HOME/.config. Installed means in the "bin"
// folder of /, /usr, /usr/local, a prefix under /opt, $HOME/.local or
// `installPrefix` (folders that hold programs, not one user's settings, even
// where root or the user can write them); a copy in ~/bin or a build folder
// keeps its settings beside itself. Without a usable HOME either, the path
// beside the executable stands, and writing it reports its error.
NativePath SettingsPath(const NativePath& executablePath, bool executableFolderWritable,
                        const EnvironmentLookup& environment, std::string_view installPrefix);

// The same, asking the system whether the folder is writable and for the
// environment, with the prefix this program was built to be installed under.
NativePath SettingsPath(const NativePath& executablePath);

}  // namespace tekpal
