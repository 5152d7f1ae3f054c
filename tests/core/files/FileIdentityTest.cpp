/*
 * Checks how a recorded file identity is compared with what a path holds later. In the first test,
 * each row of a table starts from a fresh file, takes its identity, applies one change to the path
 * and compares the answer of ChangeSince with the one expected. The time helpers rewrite the
 * modification time after the content has been written, so that content and time can be varied
 * apart. The second test asks the same of device files.
 */
#include "FileIdentity.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "FileDescriptor.h"
#include "TempFolder.h"

namespace tekpal {
namespace {

namespace fs = std::filesystem;

// A failed expectation does not stop the test, so an empty identity stands in and the caller still
// gets a value.
FileIdentity Recorded(const std::string& path) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  std::optional<FileIdentity> identity = IdentityOf(file.Get());
  EXPECT_TRUE(identity) << path;
  return identity.value_or(FileIdentity{});
}

// Sets the file's modification time back to the one recorded, as a rewrite
// within one tick of the file system's clock leaves it.
void KeepTime(const std::string& path, const FileIdentity& recorded) {
  // The first entry is the access time, left as it is; the second is the modification time, put
  // back to the nanosecond.
  const timespec times[2] = {{0, UTIME_OMIT}, recorded.modified};
  ASSERT_EQ(0, ::utimensat(AT_FDCWD, path.c_str(), times, 0));
}

// A later modification time than the one recorded, as the next tick gives.
void NewTime(const std::string& path, const FileIdentity& recorded) {
  // Adding a whole second keeps tv_nsec in its valid range, with no carry to work out.
  const timespec times[2] = {{0, UTIME_OMIT}, {recorded.modified.tv_sec + 1, recorded.modified.tv_nsec}};
  ASSERT_EQ(0, ::utimensat(AT_FDCWD, path.c_str(), times, 0));
}

// A new time alone gives kNone for the small file, but kChanged for the large one, whose unread
// bytes could differ.
TEST(FileIdentityTest, TellsWhatAnotherProgramDidToTheFile) {
  const std::string small = "一行目\r\n二行目\r\n";
  std::string large(200'000, 'a');  // more than the check reads
  large += "end\n";
  const struct {
    const char* what;
    // Refers to one of the two strings above, which must outlive the table.
    const std::string& old;
    std::function<void(const std::string& path, const FileIdentity& recorded)> change;
    FileChange expected;
  } cases[] = {
      {"nothing", small, [](auto&, auto&) {}, FileChange::kNone},
      {"a line appended", small, [](auto& path, auto&) { std::ofstream(path, std::ios::app) << "三行目\r\n"; },
       FileChange::kChanged},
      {"the same size rewritten, a new time", small,
       [](auto& path, auto& recorded) {
         // 二 and 三 take three bytes each in UTF-8, so the file stays at 22 bytes.
         TempFolder::Put(path, "一行目\r\n三行目\r\n");
         NewTime(path, recorded);
       },
       FileChange::kChanged},
      {"the same size rewritten in the same tick", small,
       [](auto& path, auto& recorded) {
         TempFolder::Put(path, "一行目\r\n三行目\r\n");
         // Size and modification time now both match the record, so these two alone would give
         // kNone.
         KeepTime(path, recorded);
       },
       FileChange::kChanged},
      {"a large file's middle rewritten, a new time", large,
       [](auto& path, auto& recorded) {
         // Opening for reading as well as writing keeps the content; writing alone would empty the
         // file.
         std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
         file.seekp(100'000);
         file << 'b';
         file.close();
         NewTime(path, recorded);
       },
       FileChange::kChanged},
      {"a large file's end rewritten in the same tick", large,
       [](auto& path, auto& recorded) {
         std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
         // Two bytes before the end is the "d" of "end\n", at offset 200,002; the size stays
         // 200,004.
         file.seekp(-2, std::ios::end);
         file << 'D';
         // Closing writes out the buffered byte; a write after KeepTime would move the time again.
         file.close();
         KeepTime(path, recorded);
       },
       FileChange::kChanged},
      {"another file renamed over it", small,
       [](auto& path, auto&) {
         TempFolder::Put(path + ".new", "別の文書\r\n");
         fs::rename(path + ".new", path);
       },
       FileChange::kChanged},
      {"touched, its content unchanged", small, [](auto& path, auto& recorded) { NewTime(path, recorded); },
       FileChange::kNone},
      {"a large file touched: its middle may differ", large,
       [](auto& path, auto& recorded) { NewTime(path, recorded); }, FileChange::kChanged},
      {"deleted", small, [](auto& path, auto&) { fs::remove(path); }, FileChange::kGone},
      {"moved away", small, [](auto& path, auto&) { fs::rename(path, path + ".moved"); }, FileChange::kGone},
      {"its folder replaced by a file", small,
       [](auto& path, auto&) {
         // Opening the path now fails because a parent is no folder (ENOTDIR), not because a name
         // is missing (ENOENT).
         fs::remove_all(fs::path(path).parent_path());
         TempFolder::Put(fs::path(path).parent_path(), "x");
       },
       FileChange::kGone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    // The file sits one level down so that a case can replace its folder while the temporary
    // folder itself remains.
    fs::create_directory(folder.PathOf("docs"));
    const std::string path = folder.PathOf("docs/memo.txt");
    TempFolder::Put(path, c.old);
    const FileIdentity recorded = Recorded(path);
    c.change(path, recorded);
    const FileNow now = ChangeSince(recorded, NativePath(path));
    EXPECT_EQ(c.expected, now.change);
    EXPECT_EQ(c.expected != FileChange::kGone, now.identity.has_value());
    // What is there now is the same as itself: a change is told once.
    if (now.identity) {
      EXPECT_EQ(FileChange::kNone, ChangeSince(*now.identity, NativePath(path)).change);
    }
  }
}

// A device is the same while it is there: its size and time mean nothing.
TEST(FileIdentityTest, ADeviceIsNotReadForTheCheck) {
  FileDescriptor file(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  const std::optional<FileIdentity> identity = IdentityOf(file.Get());
  // The identity is dereferenced below, so the test must stop here without one.
  ASSERT_TRUE(identity);
  EXPECT_FALSE(identity->regular);
  EXPECT_EQ(FileChange::kNone, ChangeSince(*identity, NativePath("/dev/null")).change);
  // Two devices are told apart without their content; reading /dev/zero would never reach an end.
  EXPECT_EQ(FileChange::kChanged, ChangeSince(*identity, NativePath("/dev/zero")).change);
}

}  // namespace
}  // namespace tekpal
