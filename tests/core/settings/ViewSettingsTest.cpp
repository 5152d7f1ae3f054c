/*
 * Checks the stored view settings (marks, zoom and vertical layout) and the arithmetic of the zoom
 * steps. The fixture tests pass ini text through a file in a temporary folder, reading it either
 * alone or with the window's other settings. The zoom tests need no file: they walk the step
 * functions from end to end and check the scaled sizes.
 */
#include "ViewSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Settings.h"
#include "TempFolder.h"

namespace tekpal {
namespace {

class ViewSettingsTest : public ::testing::Test {
 protected:
  // Replaces the file's whole content before reading, so successive cases in one test do not
  // affect each other.
  ViewSettings Read(const std::string& file) {
    TempFolder::Put(path_, file);
    return ReadViewSettings(ProfileFile(NativePath(path_)));
  }

  TempFolder folder_;
  std::string path_ = folder_.PathOf("tekpal.ini");
};

// A zoom outside 50 to 400 is not clamped but takes the default, so 401 gives 100. One inside is
// snapped: 120 is 5 from 125 and 20 from 100, while 225 is 25 from both 200 and 250 and takes 200.
TEST_F(ViewSettingsTest, WhatIsNotAValueTakesTheDefault) {
  const struct {
    std::string file;
    ViewSettings expected;
  } cases[] = {
      {"", {false, 100}},
      {"[Form]\nMarks=1\nZoom=200\n", {false, 100}},  // another section's keys
      {"[View]\nMarks=1\nZoom=200\n", {true, 200}},
      {"[view]\nmarks = \"1\"\nzoom=0x32\n", {true, 50}},
      {"[View]\nMarks=0\nZoom=400\n", {false, 400}},
      {"[View]\nMarks=2\nZoom=401\n", {false, 100}},
      {"[View]\nMarks=-1\nZoom=49\n", {false, 100}},
      {"[View]\nMarks=yes\nZoom=big\n", {false, 100}},
      {"[View]\nMarks=\nZoom=\n", {false, 100}},
      {"[View]\nZoom=-150\n", {false, 100}},
      {"[View]\nZoom=99999999999999\n", {false, 100}},
      // Inside the range, the nearest step; the smaller of two as near.
      {"[View]\nZoom=120\n", {false, 125}},
      {"[View]\nZoom=225\n", {false, 200}},
      {"[View]\nZoom=51\n", {false, 50}},
      {"[View]\nVertical=1\n", {false, 100, true}},
      {"[View]\nVertical=2\nMarks=1\n", {true, 100, false}},
      {"[Form]\nVertical=1\n", {false, 100, false}},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(c.file), c.expected) << c.file;
}

TEST_F(ViewSettingsTest, EachKeyIsWrittenAloneAndReadsBack) {
  TempFolder::Put(path_, "[Form]\r\nTop=10\r\n");
  ProfileFile file{NativePath(path_)};
  WriteZoom(file, 250);
  // Read puts back the same text it was given, so the writes that follow still find the file as
  // WriteZoom left it.
  EXPECT_EQ(Read(TempFolder::Get(path_)), (ViewSettings{false, 250}));
  WriteMarksShown(file, true);
  EXPECT_EQ(TempFolder::Get(path_), "[Form]\r\nTop=10\r\n[View]\r\nZoom=250\r\nMarks=1\r\n");
  WriteMarksShown(file, false);
  WriteZoom(file, 50);
  // Keys stand in the order they were first written, and a later write changes the value in place.
  EXPECT_EQ(TempFolder::Get(path_), "[Form]\r\nTop=10\r\n[View]\r\nZoom=50\r\nMarks=0\r\n");
  WriteVertical(file, true);
  EXPECT_EQ(Read(TempFolder::Get(path_)), (ViewSettings{false, 50, true}));
}

// Read with the window's other settings in the one pass at start-up.
TEST_F(ViewSettingsTest, StartUpReadsThemWithTheWindowsBounds) {
  TempFolder::Put(path_, "[View]\nMarks=1\nZoom=75\n[Form]\nTop=3\n[NewDocument]\nCharset=UTF-8\n");
  const StoredSettings read = ReadSettings(ProfileFile(NativePath(path_)), {0, 0, 800, 600}, 670, 324);
  EXPECT_EQ(read.view, (ViewSettings{true, 75}));
  EXPECT_EQ(read.bounds.top, 3);
  EXPECT_TRUE(read.newDocument.has_value());
}

// Out from the designed size to half of it, then in through every step to four times it.
TEST(ZoomStepsTest, StepsRunFromHalfToFourTimesAndStopAtTheEnds) {
  // A step function returns its argument at the end of the range, and that is what stops both
  // loops.
  int zoom = kDesignedZoom;
  while (ZoomedOut(zoom) != zoom) zoom = ZoomedOut(zoom);
  EXPECT_EQ(zoom, 50);
  std::vector<int> visited{zoom};
  while (ZoomedIn(zoom) != zoom) {
    EXPECT_EQ(ZoomedOut(ZoomedIn(zoom)), zoom);
    visited.push_back(zoom = ZoomedIn(zoom));
  }
  EXPECT_EQ(visited, (std::vector<int>{50, 75, 100, 125, 150, 175, 200, 250, 300, 350, 400}));
  EXPECT_EQ(ZoomedIn(120), 125);  // from a size between steps, the next step either way
  EXPECT_EQ(ZoomedOut(120), 100);
}

TEST(ZoomStepsTest, EveryStepGivesTheDesignedFontAWholePixelSize) {
  // For example, 75 gives 16 * 75 / 100 = 12 pixels with no remainder.
  for (const int step : kZoomSteps) EXPECT_EQ(16 * step % 100, 0) << step;
  EXPECT_EQ(Zoomed(16, 50), 8);
  EXPECT_EQ(Zoomed(16, 400), 64);
  // Half of one pixel still gives 1, so a thin size does not vanish when zoomed out.
  EXPECT_EQ(Zoomed(1, 50), 1);
}

}  // namespace
}  // namespace tekpal
