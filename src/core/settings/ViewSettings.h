#pragma once
// How the edit area shows the text, kept in the settings file: whether marks
// stand for the characters that show no ink, the text's size, and whether it
// is written vertically.
//
// Section "View" holds "Marks", 1 (shown) or 0 (hidden), "Vertical", 1
// (columns right to left) or 0 (rows), read as Marks is, and "Zoom", the edit
// font's size in percent of its designed size, one of kZoomSteps. A Marks
// value that is absent or neither number leaves the marks hidden; a Zoom value
// that is absent, unreadable or outside kZoomSteps' range is 100, and one
// inside the range that is no step takes the nearest step (the smaller of two
// as near). Numbers read as ParseProfileInt reads them. The other sections are
// not touched. Reading never fails; writing throws Error as ProfileFile::Write
// does. Costs are ProfileFile's; the step functions are O(steps).
#include <array>
#include <optional>
#include <span>
#include <string>

#include "ProfileFile.h"

namespace tekpal {

inline constexpr ProfileKey kViewKeys[] = {{"View", "Marks"}, {"View", "Zoom"}, {"View", "Vertical"}};

// The sizes the text takes, smallest first: half to four times the designed one.
inline constexpr std::array kZoomSteps{50, 75, 100, 125, 150, 175, 200, 250, 300, 350, 400};
inline constexpr int kDesignedZoom = 100;

struct ViewSettings {
  bool marks = false;
  int zoom = kDesignedZoom;  // percent, a step of kZoomSteps
  bool vertical = false;
  bool operator==(const ViewSettings&) const = default;
};

ViewSettings ReadViewSettings(const ProfileFile& file);
// The settings the values of kViewKeys, as read, hold.
ViewSettings ViewSettingsOf(std::span<const std::optional<std::string>> values);

// Each writes its own key only.
void WriteMarksShown(ProfileFile& file, bool marks);
void WriteZoom(ProfileFile& file, int zoom);
void WriteVertical(ProfileFile& file, bool vertical);

// The step after or before `zoom` (a step), or `zoom` itself at either end.
int ZoomedIn(int zoom);
int ZoomedOut(int zoom);
// `percent` of a designed size in whole pixels, at least one.
int Zoomed(int designed, int percent);

}  // namespace tekpal
