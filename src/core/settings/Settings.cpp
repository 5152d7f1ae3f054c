/*
 * Turns the settings file's text into window bounds and start-up options, writes the bounds back,
 * and picks the file's path. Reading lists the keys of three groups, fetches them in a single pass
 * and cuts the results apart by position, so the order of the list decides which value goes where.
 * Bounds come back as stored: ClampWindowPosition is a separate step that ReadSettings does not
 * take. One SettingsPath overload decides from its arguments, and the other fills those in from
 * the system.
 */
#include "Settings.h"

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <span>
#include <vector>

#include "FileName.h"

namespace tekpal {

namespace {

constexpr std::string_view kFormSection = "Form";

// Ties a key name to the member it fills, so that reading and writing share one table.
struct BoundsKey {
  std::string_view name;
  std::int32_t WindowBounds::*field;
};

// In the order they are read and written.
constexpr std::array<BoundsKey, 4> kBoundsKeys{{
    {"Top", &WindowBounds::top},
    {"Left", &WindowBounds::left},
    {"Width", &WindowBounds::width},
    {"Height", &WindowBounds::height},
}};

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // Above either base, so the caller's digit >= base test rejects the character.
  return 99;
}

// The text before the closing "/bin/" is the prefix: "/usr/bin/" gives "/usr", and "/bin/" gives
// an empty one. Prefixes are compared as text, so installPrefix must come without a closing slash.
bool IsInstalled(const NativePath& executablePath, const EnvironmentLookup& environment,
                 std::string_view installPrefix) {
  const NativePath folderPart = FolderPart(executablePath);
  const std::string_view folder = folderPart.Bytes();  // with its "/"
  if (!folder.ends_with("/bin/")) return false;
  const std::string_view prefix = folder.substr(0, folder.size() - std::string_view("/bin/").size());
  const char* home = environment("HOME");
  // Empty when HOME is unset or not absolute; that adds no match, since an empty prefix counts as
  // installed anyway.
  const std::string userPrefix = home != nullptr && home[0] == '/' ? std::string(home) + "/.local" : std::string();
  return prefix.empty() || prefix == "/usr" || prefix == "/usr/local" || prefix.starts_with("/opt/") ||
         prefix == installPrefix || prefix == userPrefix;
}

}  // namespace

std::optional<std::int32_t> ParseProfileInt(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  const bool negative = !text.empty() && text.front() == '-';
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  int base = 10;
  if (text.starts_with('$')) {
    base = 16;
    text.remove_prefix(1);
  } else if (text.starts_with("0x") || text.starts_with("0X")) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  // The magnitude may reach 2^31 for the most negative value; anything beyond
  // is out of range however many digits follow.
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t magnitude = 0;
  for (const char c : text) {
    const int digit = DigitValue(c);
    // Also turns away a hex letter in a decimal number ("1a" yields 10 for the "a") and a blank
    // after the digits.
    if (digit >= base) return std::nullopt;
    // Capped one above kLimit, so a long run of digits cannot overflow 64 bits yet stays out of
    // range for either sign.
    magnitude = std::min(magnitude * base + digit, kLimit + 1);
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

StoredSettings ReadSettings(const ProfileFile& file, const WorkArea& workArea, std::int32_t currentWidth,
                            std::int32_t currentHeight) {
  std::vector<ProfileKey> keys;
  for (const BoundsKey& key : kBoundsKeys) keys.push_back({kFormSection, key.name});
  keys.insert(keys.end(), std::begin(kNewDocumentKeys), std::end(kNewDocumentKeys));
  keys.insert(keys.end(), std::begin(kViewKeys), std::end(kViewKeys));
  const std::vector<std::optional<std::string>> values = file.Read(keys);
  // Positions follow the insertions above: bounds, new-document keys, view keys. The spans look
  // into values, which must outlive them.
  const auto newDocument = std::span(values).subspan(kBoundsKeys.size(), std::size(kNewDocumentKeys));
  const auto view = std::span(values).subspan(kBoundsKeys.size() + std::size(kNewDocumentKeys));
  StoredSettings settings{{workArea.top, workArea.left, currentWidth, currentHeight},
                          NewDocumentFormatOf(newDocument),
                          ViewSettingsOf(view)};
  for (std::size_t i = 0; i < kBoundsKeys.size(); ++i) {
    if (!values[i]) continue;
    if (const std::optional<std::int32_t> value = ParseProfileInt(*values[i]))
      settings.bounds.*kBoundsKeys[i].field = *value;
  }
  return settings;
}

// On a work area less than 100 pixels across, every position ends at the left or top edge.
WindowBounds ClampWindowPosition(WindowBounds bounds, const WorkArea& workArea) {
  // 64-bit, so that an edge near the end of the 32-bit range cannot wrap.
  if (bounds.left > std::int64_t{workArea.right} - 100) bounds.left = workArea.left;
  if (bounds.left < workArea.left) bounds.left = workArea.left;
  if (bounds.top < workArea.top) bounds.top = workArea.top;
  if (bounds.top > std::int64_t{workArea.bottom} - 100) bounds.top = workArea.top;
  return bounds;
}

// Each key is a Write of its own, so a failure part way leaves the earlier keys already changed in
// the file.
void WriteWindowBounds(ProfileFile& file, const WindowBounds& bounds) {
  for (const BoundsKey& key : kBoundsKeys)
    file.Write(kFormSection, key.name, std::to_string(bounds.*key.field));
}

NativePath SettingsPath(const NativePath& executablePath, bool executableFolderWritable,
                        const EnvironmentLookup& environment, std::string_view installPrefix) {
  const std::string& executable = executablePath.Bytes();
  const auto nameStart = FolderPart(executablePath).Bytes().size();
  const auto dot = executable.rfind('.');
  // A dot before nameStart belongs to a folder: "/srv/app.d/tool" becomes "/srv/app.d/tool.ini",
  // while "/srv/tool.bin" becomes "/srv/tool.ini".
  const auto stemEnd = (dot == std::string::npos || dot < nameStart) ? executable.size() : dot;
  const NativePath besideExecutable(executable.substr(0, stemEnd) + ".ini");
  if (executableFolderWritable && !IsInstalled(executablePath, environment, installPrefix)) return besideExecutable;

  const std::string fileName = besideExecutable.Bytes().substr(nameStart);
  const char* configHome = environment("XDG_CONFIG_HOME");
  // An unset, empty or relative value falls through to HOME.
  if (configHome != nullptr && configHome[0] == '/') return NativePath(configHome + ("/tekpal/" + fileName));
  const char* home = environment("HOME");
  if (home != nullptr && home[0] == '/') return NativePath(home + ("/.config/tekpal/" + fileName));
  return besideExecutable;
}

NativePath SettingsPath(const NativePath& executablePath) {
  const NativePath folder = FolderPart(executablePath);
  // A bare file name has no folder part, and access fails on an empty path, so the current folder
  // is asked about instead.
  const char* folderOrDot = folder.empty() ? "." : folder.c_str();
  return SettingsPath(executablePath, ::access(folderOrDot, W_OK) == 0,
                      [](const char* name) { return std::getenv(name); }, TEKPAL_INSTALL_PREFIX);
}

}  // namespace tekpal
