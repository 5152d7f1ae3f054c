/*
 * Reads and writes the three view settings and steps the zoom along kZoomSteps. Values are
 * addressed by position, so ViewSettingsOf and the writers rely on the order of kViewKeys.
 */
#include "ViewSettings.h"

#include <algorithm>
#include <cstdlib>

#include "Settings.h"

namespace tekpal {

namespace {

std::optional<std::int32_t> NumberOf(const std::optional<std::string>& value) {
  return value ? ParseProfileInt(*value) : std::nullopt;
}

// The range test comes first, so a far-off value gets 100 rather than the nearer end, and the
// subtraction cannot overflow. min_element keeps the first of equals: 225 gives 200, not 250.
int NearestStep(std::int32_t percent) {
  if (percent < kZoomSteps.front() || percent > kZoomSteps.back()) return kDesignedZoom;
  return *std::ranges::min_element(kZoomSteps, {}, [percent](int step) { return std::abs(step - percent); });
}

}  // namespace

ViewSettings ReadViewSettings(const ProfileFile& file) { return ViewSettingsOf(file.Read(kViewKeys)); }

// Needs at least three values. An empty optional is unequal to 1, so a missing flag reads as
// false.
ViewSettings ViewSettingsOf(std::span<const std::optional<std::string>> values) {
  const std::optional<std::int32_t> zoom = NumberOf(values[1]);
  return {NumberOf(values[0]) == 1, zoom ? NearestStep(*zoom) : kDesignedZoom, NumberOf(values[2]) == 1};
}

void WriteMarksShown(ProfileFile& file, bool marks) {
  file.Write(kViewKeys[0].section, kViewKeys[0].key, marks ? "1" : "0");
}

void WriteZoom(ProfileFile& file, int zoom) {
  file.Write(kViewKeys[1].section, kViewKeys[1].key, std::to_string(zoom));
}

void WriteVertical(ProfileFile& file, bool vertical) {
  file.Write(kViewKeys[2].section, kViewKeys[2].key, vertical ? "1" : "0");
}

// The search relies on ascending steps: 100 gives 125.
int ZoomedIn(int zoom) {
  const auto next = std::ranges::upper_bound(kZoomSteps, zoom);
  return next == kZoomSteps.end() ? zoom : *next;
}

int ZoomedOut(int zoom) {
  const auto at = std::ranges::lower_bound(kZoomSteps, zoom);
  return at == kZoomSteps.begin() ? zoom : *(at - 1);
}

// The division cuts down: 13 at 75 percent is 975 / 100 = 9.
int Zoomed(int designed, int percent) { return std::max(1, designed * percent / 100); }

}  // namespace tekpal
