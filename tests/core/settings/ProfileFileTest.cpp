/*
 * Checks ProfileFile, which reads and changes keys in INI-style files, against real files in a
 * temporary folder. Each test lays down exact bytes or leaves the path missing, works through
 * ProfileFile, then compares values read back, whole file contents or file metadata. Tables of
 * cases cover parsing and single edits. The later tests cover what one small edit does not show:
 * several writes through one object, tails of hundreds of kilobytes, a memory limit, links,
 * timestamps and paths that cannot be written.
 */
#include "ProfileFile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "Error.h"
#include "TempFolder.h"

namespace tekpal {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Googletest constructs a new fixture for each test, so each test has its own TempFolder object.
// The cases looped over inside one test share that folder and reuse one file name.
class ProfileFileTest : public ::testing::Test {
 protected:
  std::string PathOf(const std::string& name) const { return folder_.PathOf(name); }
  static void Put(const std::string& path, const std::string& bytes) { TempFolder::Put(path, bytes); }
  static std::string Get(const std::string& path) { return TempFolder::Get(path); }

  TempFolder folder_;
};

// An absent key and an empty value are different results: std::nullopt means that no such key was
// found, while "" means the key is there with nothing after its '='.
struct ReadCase {
  const char* what;
  std::string file;
  std::string section;
  std::string key;
  std::optional<std::string> value;
};

TEST_F(ProfileFileTest, ReadsTheValueThatTheProfileReaderWouldGive) {
  // Literals with NUL bytes need the s suffix, since a conversion from const char* would stop at
  // the first NUL. The two lengths test separate limits: 3000 bytes still form a key line whose
  // value is cut to kMaxValueBytes, while with 70,000 the line is passed over and the later Top=5
  // is found.
  const ReadCase cases[] = {
      {"plain, CR LF", "[Form]\r\nTop=5\r\n", "Form", "Top", "5"},
      {"names ignore ASCII case", "[fORM]\nTOP=5\n", "Form", "top", "5"},
      {"blanks around names and value", " \t[ Form ] junk\n  Top \t=  5 6 \t\n", "Form", "Top", "5 6"},
      {"enclosing double quotes", "[Form]\nTop=\" 5 \"\n", "Form", "Top", " 5 "},
      {"enclosing single quotes", "[Form]\nTop='5'\n", "Form", "Top", "5"},
      {"quotes that do not match stay", "[Form]\nTop=\"5'\n", "Form", "Top", "\"5'"},
      {"empty value is present", "[Form]\nTop=\n", "Form", "Top", ""},
      {"value holds '='", "[Form]\nTop=a=b\n", "Form", "Top", "a=b"},
      {"lone CR endings", "[Form]\rLeft=1\rTop=7\r", "Form", "Top", "7"},
      {"no final line ending", "[Form]\nTop=8", "Form", "Top", "8"},
      {"first of repeated keys", "[Form]\nTop=1\ntop=2\n", "Form", "Top", "1"},
      {"only the first of repeated sections", "[Form]\nLeft=1\n[Form]\nTop=2\n", "Form", "Top", std::nullopt},
      {"key of another section", "[Other]\nTop=1\n[Form]\nLeft=2\n", "Form", "Top", std::nullopt},
      {"key before any header", "Top=1\n[Form]\n", "Form", "Top", std::nullopt},
      {"header without ']' is no header", "[Form\nTop=1\n", "Form", "Top", std::nullopt},
      {"comment is a different key", "[Form]\n;Top=1\n", "Form", "Top", std::nullopt},
      {"missing section", "", "Form", "Top", std::nullopt},
      {"NUL bytes are ordinary bytes", "[Form]\n\0\0\nTop=9\0x\n"s, "Form", "Top", "9\0x"s},
      {"NUL inside a name", "[Fo\0rm]\nTop=1\n"s, "Form", "Top", std::nullopt},
      // 0x83 0x5D is one character whose second byte is "]".
      {"']' as a second byte", "[\x83\x5D]\nk=1\n", "\x83\x5D", "k", "1"},
      // 0x83 0x41 and 0x83 0x61 differ only in a second byte that looks like a letter.
      {"second bytes compare exactly", "[\x83\x41]\nk=1\n", "\x83\x61", "k", std::nullopt},
      {"value cut to the reader's buffer", "[Form]\nTop=" + std::string(3000, '7') + "\n", "Form", "Top",
       std::string(ProfileFile::kMaxValueBytes, '7')},
      {"a line too long to hold is no key line", "[Form]\nTop=" + std::string(70'000, '7') + "\nTop=5\n", "Form",
       "Top", "5"},
      {"a header too long to hold, known by its start", "[Other]" + std::string(70'000, '7') + "\nTop=5\n",
       "Other", "Top", "5"},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = PathOf("read.ini");
    Put(path, c.file);
    // A new ProfileFile for each case means that no state kept from the previous contents of
    // read.ini can supply the answer.
    EXPECT_EQ(ProfileFile(NativePath(path)).Read(c.section, c.key), c.value);
  }
}

TEST_F(ProfileFileTest, ReadsSeveralKeysInOnePass) {
  const std::string path = PathOf("keys.ini");
  Put(path, "[Form]\nWidth=3\nTop=1\n[Next]\nLeft=2\n[form]\nHeight=4\n[NEXT]\nTop=5\n");
  // Results follow the order of the request, not of the file: Top is asked before Width although
  // Width stands first. Height=4 is under the second [form] and Top=5 under the second [NEXT], so
  // both come back as nullopt.
  const ProfileKey keys[] = {{"Form", "Top"},  {"Form", "Left"}, {"Form", "Width"}, {"Next", "Left"},
                             {"Next", "Top"}, {"Form", "Height"}, {"Other", "Top"}};
  // The first of each section counts, whichever order the keys are asked in.
  const std::vector<std::optional<std::string>> expected = {"1", std::nullopt, "3", "2",
                                                            std::nullopt, std::nullopt, std::nullopt};
  EXPECT_EQ(ProfileFile(NativePath(path)).Read(keys), expected);
}

struct WriteCase {
  const char* what;
  std::optional<std::string> before;  // nothing: no file yet
  std::string after;                  // after writing Form/Top=5
};

TEST_F(ProfileFileTest, WritingAKeyChangesOnlyItsLine) {
  // The bytes hold "[Form" without "]", so no section is found and a new one is appended. The
  // first line ending here is a lone CR, as another CR follows it, and the added lines are
  // expected to end the same way despite the later LFs.
  const std::string garbage = "\xFF\xFE\0\x81[Form\x1A\r\r\n\n=\t"s;
  const WriteCase cases[] = {
      {"new file", std::nullopt, "[Form]\nTop=5\n"},
      {"replace the value only, CR LF kept",
       "; note\r\n[Form]\r\nLeft=2\r\n  top = 123456 \r\nWidth=3\r\n",
       "; note\r\n[Form]\r\nLeft=2\r\n  top = 5 \r\nWidth=3\r\n"},
      {"replace a quoted value", "[Form]\nTop= \"7\"\t\n", "[Form]\nTop= 5\t\n"},
      {"replace the last line without ending", "[Form]\nTop=1", "[Form]\nTop=5"},
      {"add after the section's last non-blank line", "[Form]\nLeft=2\n\n[Other]\nTop=1\n",
       "[Form]\nLeft=2\nTop=5\n\n[Other]\nTop=1\n"},
      {"add after an unterminated last line", "[Form]\nLeft=2", "[Form]\nLeft=2\nTop=5\n"},
      {"add under a bare header", "[Form]", "[Form]\nTop=5\n"},
      {"add to the first of repeated sections", "[Form]\r\n[Form]\r\nTop=1\r\n",
       "[Form]\r\nTop=5\r\n[Form]\r\nTop=1\r\n"},
      {"replace the first of repeated keys", "[Form]\nTop=1\nTop=2\n", "[Form]\nTop=5\nTop=2\n"},
      {"new section, CR LF", "x=1\r\n", "x=1\r\n[Form]\r\nTop=5\r\n"},
      {"new section, lone CR", "x=1\r", "x=1\r[Form]\rTop=5\r"},
      {"new section after an unterminated line", "x=1", "x=1\n[Form]\nTop=5\n"},
      {"garbage kept byte for byte", garbage, garbage + "\r[Form]\rTop=5\r"},
      {"a key line too long to hold is kept", "[Form]\nTop=" + std::string(70'000, '7') + "\n",
       "[Form]\nTop=" + std::string(70'000, '7') + "\nTop=5\n"},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = PathOf("write.ini");
    // Needed for cases without a before text, which must start with no file wherever they stand in
    // the table. Removing a missing file is not an error.
    fs::remove(path);
    if (c.before) Put(path, *c.before);
    ProfileFile file{NativePath(path)};
    file.Write("Form", "Top", "5");
    EXPECT_EQ(Get(path), c.after);
    // The writing object must see its own change, and the new object on the next line must find
    // the same value from the file alone.
    EXPECT_EQ(file.Read("Form", "Top"), "5");
    EXPECT_EQ(ProfileFile(NativePath(path)).Read("Form", "Top"), "5");
  }
}

TEST_F(ProfileFileTest, SuccessiveWritesBuildOnEachOther) {
  const std::string path = PathOf("steps.ini");
  Put(path, "[Form]\nTop=123456\nLeft=1\n");
  // One object makes all three writes, so it must not rely on old positions: shortening 123456 to
  // 5 moves the Left line from offset 18 to 13.
  ProfileFile file{NativePath(path)};
  file.Write("Form", "Top", "5");  // the file shrinks
  file.Write("Form", "Left", "-70000");
  file.Write("Other", "Key", "v");
  EXPECT_EQ(Get(path), "[Form]\nTop=5\nLeft=-70000\n[Other]\nKey=v\n");
}

// Where two long texts first differ, npos when they are equal: a failure reports
// at once, where a line diff of them would take minutes.
std::size_t FirstDifference(const std::string& a, const std::string& b) {
  // Equal texts must be caught first, because mismatch would return their length for them. When
  // one text is a prefix of the other, the result is the shorter length: "ab" and "abc" give 2.
  if (a == b) return std::string::npos;
  return static_cast<std::size_t>(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin());
}

TEST_F(ProfileFileTest, MovesALongTailBothWays) {
  std::string tail;
  // Numbered section names make every stretch of the tail distinct, so a block moved to the wrong
  // place or copied twice shows up as a difference.
  for (int i = 0; tail.size() < 600 * 1024; ++i) tail += "[S" + std::to_string(i) + "]\nk=v\n";
  const std::string path = PathOf("long.ini");
  Put(path, "[Form]\nTop=1\n" + tail);
  ProfileFile file{NativePath(path)};
  // The value grows from 1 byte to 9, which pushes the tail 8 bytes towards the end. The empty
  // value below then pulls it back by 9, so overlapping moves are tested in both directions.
  file.Write("Form", "Top", "123456789");
  EXPECT_EQ(FirstDifference(Get(path), "[Form]\nTop=123456789\n" + tail), std::string::npos);
  file.Write("Form", "Top", "");
  EXPECT_EQ(FirstDifference(Get(path), "[Form]\nTop=\n" + tail), std::string::npos);
}

// A settings file of one line of 128 MiB, then the keys: read and written in
// a process that cannot take a tenth of that in memory.
TEST_F(ProfileFileTest, AnOverLongLineCostsNoMoreMemoryThanItsStart) {
  const std::string path = PathOf("long.ini");
  const std::uint64_t lineEnd = std::uint64_t{128} << 20;
  Put(path, "[Form]\nJunk=");
  ASSERT_EQ(0, ::truncate(path.c_str(), static_cast<off_t>(lineEnd)));  // sparse: NUL bytes that cost no disk
  // Append mode writes after the extended end, so the leading newline closes the Junk line at
  // offset lineEnd. The temporary stream is closed at the end of this statement, before the fork.
  std::ofstream(path, std::ios::binary | std::ios::app) << "\nTop=1\nLeft=2\n";
  // The limit is set in a child so that the test process keeps its own. The child leaves through
  // _exit and never returns into googletest; its status is 0 for success, 1 for a wrong value and
  // 2 for an exception.
  const pid_t child = ::fork();
  if (child == 0) {
#ifndef TEKPAL_SANITIZE  // the address sanitizer needs more address space than the limit leaves
    // The limit counts address space, so either buffering or mapping the whole 128 MiB line would
    // fail under 48 MiB.
    const rlimit limit{std::size_t{48} << 20, std::size_t{48} << 20};
    ::setrlimit(RLIMIT_AS, &limit);
#endif
    try {
      ProfileFile file{NativePath(path)};
      const ProfileKey keys[] = {{"Form", "Top"}, {"Form", "Left"}};
      const bool read = file.Read(keys) == std::vector<std::optional<std::string>>{"1", "2"};
      file.Write("Form", "Top", "5");
      ::_exit(read && file.Read("Form", "Top") == "5" ? 0 : 1);
    } catch (const std::exception& e) {
      std::cerr << e.what() << "\n";
      ::_exit(2);
    }
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(0, WEXITSTATUS(status));
  // The appended text is 14 bytes, and replacing 1 with 5 keeps the length, so the size must not
  // change.
  EXPECT_EQ(lineEnd + 14, fs::file_size(path));
}

TEST_F(ProfileFileTest, CreatesMissingFolders) {
  const std::string path = PathOf("config/tekpal/tekpal.ini");
  ProfileFile(NativePath(path)).Write("Form", "Top", "1");
  EXPECT_EQ(Get(path), "[Form]\nTop=1\n");
  // Exact equality: the created folder gives its owner full access and grants nothing to group or
  // others.
  EXPECT_EQ(fs::status(PathOf("config")).permissions(), fs::perms::owner_all);
}

// Replacing the file by renaming a new one over it would turn the symbolic link into a regular
// file, or leave the hard link with the old contents. Reading through the hard link shows that the
// same inode was rewritten.
TEST_F(ProfileFileTest, RewritesInPlaceThroughLinks) {
  const std::string real = PathOf("real.ini");
  const std::string link = PathOf("link.ini");
  const std::string hardLink = PathOf("hard.ini");
  Put(real, "[Form]\nTop=1\n");
  fs::create_symlink(real, link);
  fs::create_hard_link(real, hardLink);
  ProfileFile(NativePath(link)).Write("Form", "Top", "2");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Get(hardLink), "[Form]\nTop=2\n");
}

TEST_F(ProfileFileTest, WritingTheSameValueLeavesTheFileAlone) {
  const std::string path = PathOf("same.ini");
  Put(path, "[Form]\nTop=5\n");
  // A day in the past leaves no doubt: a rewrite would set a clearly later time, however coarse
  // the file system's timestamps are.
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
  fs::last_write_time(path, old);
  ProfileFile(NativePath(path)).Write("form", "TOP", "5");  // reads the same, though spelt otherwise
  EXPECT_EQ(fs::last_write_time(path), old);
}

TEST_F(ProfileFileTest, UnwritablePlacesThrowWithThePath) {
  Put(PathOf("plain"), "x");
  fs::create_directory(PathOf("folder.ini"));
  ASSERT_EQ(::mkfifo(PathOf("fifo.ini").c_str(), 0600), 0);
  // Under a regular file, a folder, a FIFO (whose open must not wait for a reader).
  for (const std::string& path : {PathOf("plain/tekpal.ini"), PathOf("folder.ini"), PathOf("fifo.ini")}) {
    SCOPED_TRACE(path);
    ProfileFile file{NativePath(path)};
    // Reading such a path reports the key as absent and does not throw; only the write raises an
    // Error.
    EXPECT_EQ(file.Read("Form", "Top"), std::nullopt);
    try {
      file.Write("Form", "Top", "1");
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.Message(), SystemText(path) + u8" に書き込めません");
    }
  }
  // The failed attempt to write beneath this regular file must leave its contents as they were.
  EXPECT_EQ(Get(PathOf("plain")), "x");
}

}  // namespace
}  // namespace tekpal
