/*
 * Checks that the manuscript sheet size survives a round trip through an ini file and that a
 * malformed or unlisted size reads as the default.
 */
#include "ManuscriptSettings.h"

#include <gtest/gtest.h>

#include "TempFolder.h"

namespace tekpal {
namespace {

TEST(ManuscriptSettingsTest, RemembersEachSheetSizeBesideTheWindowsKeys) {
  TempFolder folder;
  // Nothing exists at this path until Put, so the first read exercises a missing file.
  const std::string path = folder.PathOf("tekpal.ini");
  ProfileFile file{NativePath(path)};
  EXPECT_EQ(ReadSheetSize(file), kDefaultSheetSize);  // no file yet
  TempFolder::Put(path, "[Form]\nTop=7\n");
  for (const SheetSize size : kSheetSizes) {
    WriteSheetSize(file, size);
    EXPECT_EQ(ReadSheetSize(file), size);
  }
  // Each write replaces the value before it, so only the last size remains and the [Form] section
  // is untouched.
  EXPECT_EQ(TempFolder::Get(path), "[Form]\nTop=7\n[Manuscript]\nSheetSize=40x30\n");
}

TEST(ManuscriptSettingsTest, AValueThatIsNoChoiceReadsAsTheDefault) {
  TempFolder folder;
  const std::string path = folder.PathOf("tekpal.ini");
  for (const char* value : {"", "20x", "30x30", "20x20x", "40X40", "0x0"}) {
    TempFolder::Put(path, std::string("[Manuscript]\nSheetSize=") + value + "\n");
    EXPECT_EQ(ReadSheetSize(ProfileFile(NativePath(path))), kDefaultSheetSize) << value;
  }
}

}  // namespace
}  // namespace tekpal
