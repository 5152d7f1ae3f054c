#include "FileName.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "Cp932Text.h"

namespace tekpal {
namespace {

TEST(FileNameTest, NameAndExtension) {
  struct Case {
    std::string path, name, extension;
  };
  const Case cases[] = {
      {"", "", ""},
      {"memo.txt", "memo.txt", ".txt"},
      {"/home/user/work/memo.txt", "memo.txt", ".txt"},
      {"../notes/README", "README", ""},
      {"dir.old/README", "README", ""},  // a dot in a folder name is not the file's
      {"name.", "name.", "."},
      {".profile", ".profile", ".profile"},
      {"archive.tar.gz", "archive.tar.gz", ".gz"},
      {"/tmp/", "", ""},
      {"dir.old\\README", "dir.old\\README", ".old\\README"},  // backslash is an ordinary character
      {"C:memo", "C:memo", ""},
      {"/x/\x95\x5C.txt", "\x95\x5C.txt", ".txt"},  // 表.txt in code page 932: its 0x5C is no separator
      {"/x/\xFF\x81.b\x82.", "\xFF\x81.b\x82.", "."},  // native bytes, not code page 932 pairs
  };
  for (const Case& c : cases) {
    const NativePath path(c.path);
    EXPECT_EQ(c.name, FileName(path).Bytes()) << c.path;
    EXPECT_EQ(c.extension, Extension(path)) << c.path;
    EXPECT_EQ(!c.extension.empty(), IsNamed(path)) << c.path;
    EXPECT_EQ(c.path, FolderPart(path).Bytes() + FileName(path).Bytes()) << c.path;
  }
}

// A typed name that exists is taken as it is, even without an extension (README).
TEST(FileNameTest, DefaultExtensionOnlyForANewNameWithoutOne) {
  struct Case {
    std::string typed, defaultExtension;
    bool exists;
    std::string expected;
  };
  const Case cases[] = {
      {"/d/memo", "txt", false, "/d/memo.txt"},
      {"/d/README", "rtf", true, "/d/README"},
      {"/d/memo.c", "txt", false, "/d/memo.c"},
      {"/d.x/memo", "txt", false, "/d.x/memo.txt"},
      {"/d/memo", "", false, "/d/memo"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, WithDefaultExtension(NativePath(c.typed), c.defaultExtension, c.exists).Bytes()) << c.typed;
  }
}

// A path is never taken for a text, nor a text for a path, without saying so.
static_assert(!std::is_convertible_v<std::string, NativePath> && !std::is_convertible_v<std::string_view, NativePath>);
static_assert(!std::is_convertible_v<NativePath, std::string> && !std::is_convertible_v<NativePath, std::string_view>);

TEST(FileNameTest, CaptionPrefixBytes) {
  EXPECT_EQ("\x81\x40\x83\x65\x83\x4E\x83\x70\x83\x8B\x81\x40\x81\x40", testing::ToCp932(kCaptionPrefix));
}

}  // namespace
}  // namespace tekpal
