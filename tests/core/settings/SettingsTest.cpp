/*
 * Checks how window bounds and the new-document format pass between a profile file and memory, and
 * where that file lives. The first two tests run number parsing and position clamping through
 * tables of cases. The fixture tests then put raw bytes into a file in a temporary folder, read or
 * change it through ProfileFile, and compare the bounds or the exact bytes left behind. The last
 * tests derive the settings path from the executable's path, the writability of its folder and an
 * environment passed in as a lookup function.
 */
#include "Settings.h"

#include <gtest/gtest.h>

#include <random>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <limits>
#include <map>

#include "Error.h"
#include "TempFolder.h"

namespace tekpal {
namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// Blanks count only in front, and one sign may stand before decimal digits or before hex digits
// led by 0x, 0X or $. The range applies to the signed result: -0x80000000 is kMin, but 0x80000000
// is refused, not wrapped to a negative number. Leading zeros do not count towards an overflow, as
// the long padded 42 shows.
TEST(ParseProfileIntTest, FollowsTheWholeNumberRule) {
  const std::pair<const char*, std::optional<std::int32_t>> cases[] = {
      {"5", 5},
      {" \t-12", -12},
      {"+7", 7},
      {"000000000000000000000042", 42},
      {"0x2A0", 672},
      {"0X2a0", 672},
      {"$ff", 255},
      {"-$10", -16},
      {"+0x2A0", 672},
      {"2147483647", kMax},
      {"-2147483648", kMin},
      {"0x7FFFFFFF", kMax},
      {"-0x80000000", kMin},
      {"", std::nullopt},
      {"  ", std::nullopt},
      {"-", std::nullopt},
      {"$", std::nullopt},
      {"0x", std::nullopt},
      {"12a", std::nullopt},
      {"5 ", std::nullopt},
      {"1.5", std::nullopt},
      {"- 5", std::nullopt},
      {"+-5", std::nullopt},
      {"0x-5", std::nullopt},
      {"$0x5", std::nullopt},
      {"0xG", std::nullopt},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"0x80000000", std::nullopt},
      {"0xFFFFFFFF", std::nullopt},
      {"99999999999999999999999999", std::nullopt},
  };
  // The quotes make blanks at either end of the text visible in a failure message.
  for (const auto& [text, value] : cases) EXPECT_EQ(ParseProfileInt(text), value) << '"' << text << '"';
}

// The limits are the area's left and top, and its right and bottom less 100. With right at 1010,
// left 910 stays and 911 goes back to the area's left, 10. The kMin and kMax row holds positions
// at which 32-bit sums with the margins would overflow.
TEST(ClampWindowPositionTest, MovesOnlyPositionsStrictlyBeyondTheLimits) {
  const WorkArea area{10, 20, 1010, 720};  // left, top, right, bottom
  struct Case {
    std::int32_t left, top, clampedLeft, clampedTop;
  };
  const Case cases[] = {
      {500, 300, 500, 300},
      {910, 620, 910, 620},  // right - 100 and bottom - 100 themselves stay
      {911, 621, 10, 20},
      {10, 20, 10, 20},
      {9, 19, 10, 20},
      {kMin, kMax, 10, 20},
  };
  for (const Case& c : cases) {
    // WindowBounds takes top before left, the reverse of Case. The width, larger than the area,
    // and the negative height must come through unchanged, since only the position is clamped.
    const WindowBounds clamped = ClampWindowPosition({c.top, c.left, 3000, -5}, area);
    EXPECT_EQ(clamped, (WindowBounds{c.clampedTop, c.clampedLeft, 3000, -5})) << c.left << ", " << c.top;
  }
}

class SettingsFileTest : public ::testing::Test {
 protected:
  void Put(const std::string& bytes) const { TempFolder::Put(path_, bytes); }
  std::string Get() const { return TempFolder::Get(path_); }

  // Left and top differ from each other and from zero, so a default taken from the wrong edge, or
  // a zero in its place, shows up in the comparisons.
  static constexpr WorkArea kArea{-100, 40, 1820, 1040};
  // Must stay declared before path_, whose initializer calls it: members are initialized in the
  // order of their declaration.
  TempFolder folder_;
  std::string path_ = folder_.PathOf("tekpal.ini");
};

TEST_F(SettingsFileTest, ReadTakesEachUnreadableKeyFromItsDefault) {
  // Nothing has been put at the path yet, so the position comes from the area's corner and the
  // size from the two numbers passed in.
  EXPECT_EQ(ReadSettings(ProfileFile(NativePath(path_)), kArea, 670, 324).bounds, (WindowBounds{40, -100, 670, 324}));

  // Section and key names match without regard to case. 0x14 gives 20 and -$10 gives -16, while
  // abc is no number and 2147483648 is one above the range, so width and height fall back to 670
  // and 324.
  Put("[form]\r\nLEFT=0x14\r\nWidth=abc\r\nHeight=2147483648\r\ntop=-$10\r\n");
  EXPECT_EQ(ReadSettings(ProfileFile(NativePath(path_)), kArea, 670, 324).bounds, (WindowBounds{-16, 20, 670, 324}));
}

TEST_F(SettingsFileTest, StartReadsTheBoundsAndTheNewDocumentFormatTogether) {
  // Left stands only in the second [Form], which is not looked at, so it takes the default -100.
  // The missing line break setting reads as kLf.
  Put("[NewDocument]\r\nCharset=EUC-JP\r\n[Form]\r\nTop=7\r\nWidth=0x10\r\n[Form]\r\nLeft=9\r\n");
  const StoredSettings read = ReadSettings(ProfileFile(NativePath(path_)), kArea, 670, 324);
  EXPECT_EQ(read.bounds, (WindowBounds{7, -100, 16, 324}));
  EXPECT_EQ(read.newDocument, (TextFormat{Charset::kEucJp, LineBreak::kLf}));
  EXPECT_EQ(read.newDocument, ReadNewDocumentFormat(ProfileFile(NativePath(path_))));
}

TEST_F(SettingsFileTest, WritesTheFourKeysInOrderAndReadsThemBack) {
  // The extremes of the range, a negative and a zero must all survive the round trip as plain
  // decimal text.
  const WindowBounds bounds{kMin, -8, 0, kMax};
  ProfileFile file{NativePath(path_)};
  WriteWindowBounds(file, bounds);
  EXPECT_EQ(Get(), "[Form]\nTop=-2147483648\nLeft=-8\nWidth=0\nHeight=2147483647\n");
  // The default size of 1 by 1 differs from what was written, so a key that failed to read back
  // could not pass unnoticed.
  EXPECT_EQ(ReadSettings(ProfileFile(NativePath(path_)), kArea, 1, 1).bounds, bounds);
}

// 100 MB of binary bytes before the section, then repeated sections and keys:
// the first of each counts, for reading and for writing.
TEST_F(SettingsFileTest, AHugeBinaryFileWithRepeatsReadsAndWrites) {
  std::string block(1 << 20, '\0');
  // A fixed seed gives the same bytes on each run.
  std::mt19937 random(1);
  for (char& b : block) b = static_cast<char>(random() % 256);
  block.replace(0, 2, "\r\n");  // the file's own line ending, taken by new lines
  std::string bytes;
  bytes.reserve(100 * block.size());
  while (bytes.size() < 100 * block.size()) bytes += block;
  // The leading line break ends the last binary line, so that [Form] starts a line of its own.
  Put(bytes + "\r\n[Form]\r\nTop=7\r\nTop=8\r\n[Form]\r\nLeft=9\r\n");
  EXPECT_EQ(ReadSettings(ProfileFile(NativePath(path_)), kArea, 670, 324).bounds, (WindowBounds{7, -100, 670, 324}));
  ProfileFile file{NativePath(path_)};
  WriteWindowBounds(file, {1, 2, 3, 4});
  const std::string after = Get();
  // Stops the test here if the file shrank, because substr below throws when its start lies past
  // the end.
  ASSERT_GE(after.size(), bytes.size());
  EXPECT_EQ(0, after.compare(0, bytes.size(), bytes)) << "the binary part changed";  // no 100 MB print
  // Only the first Top changes and its repeat keeps 8. Left is added to the first [Form] although
  // the second one has it, and the new keys follow that section's last line.
  EXPECT_EQ(after.substr(bytes.size()),
            "\r\n[Form]\r\nTop=1\r\nTop=8\r\nLeft=2\r\nWidth=3\r\nHeight=4\r\n[Form]\r\nLeft=9\r\n");
}

TEST_F(SettingsFileTest, KeysAfterAFailedWriteAreNotWritten) {
  const std::string before = "[Form]\nTop=1\nLeft=2\nWidth=3\nHeight=4\n";
  Put(before);
  ProfileFile file{NativePath(path_)};
  // Let the file grow by one byte: Top (one digit more) fits, Left (two more) does not,
  // and Width (same length) would fit again if it were tried.
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default SIGXFSZ ends the process when a write passes the size limit. Ignored, it lets the
  // write fail with an error that the code under test can report.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit = saved;
  // Only the soft limit is lowered, so the process may raise it again afterwards without
  // privileges.
  limit.rlim_cur = before.size() + 1;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  // EXPECT and not ASSERT: a fatal failure would return at once and leave the limit and the signal
  // handling changed for the tests that follow.
  EXPECT_THROW(WriteWindowBounds(file, {10, 200, 7, 4}), Error);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  // Left keeps its old value after the failed write, and Width still reads 3 although 7 would have
  // fitted.
  EXPECT_EQ(Get(), "[Form]\nTop=10\nLeft=2\nWidth=3\nHeight=4\n");
}

// The file lies beside the executable, with the last extension replaced, if the folder is writable
// and does not count as an install folder. Otherwise XDG_CONFIG_HOME is used if it is an absolute
// path, then .config under HOME. With neither variable set, the path beside the executable is what
// remains, even in a folder that cannot be written.
TEST(SettingsPathTest, BesideTheExecutableOrInTheUsersConfigFolder) {
  using Environment = std::map<std::string, std::string>;
  struct Case {
    const char* executable;
    bool folderWritable;
    Environment environment;
    const char* expected;
  };
  const Environment home{{"HOME", "/home/u"}};
  const Case cases[] = {
      {"/opt/app/build/tekpal", true, home, "/opt/app/build/tekpal.ini"},
      {"/opt/app.d/tekpal", true, home, "/opt/app.d/tekpal.ini"},
      {"/opt/tekpal.bin", true, home, "/opt/tekpal.ini"},
      {"/opt/tekpal.tar.gz", true, home, "/opt/tekpal.tar.ini"},
      {"tekpal", true, home, "tekpal.ini"},
      {"/usr/bin/tekpal", false, {{"XDG_CONFIG_HOME", "/cfg"}, {"HOME", "/home/u"}},
       "/cfg/tekpal/tekpal.ini"},
      {"/usr/bin/tekpal.x", false, home, "/home/u/.config/tekpal/tekpal.ini"},
      {"/usr/bin/tekpal", false, {{"XDG_CONFIG_HOME", "cfg"}, {"HOME", "/home/u"}},
       "/home/u/.config/tekpal/tekpal.ini"},
      {"/usr/bin/tekpal", false, {{"XDG_CONFIG_HOME", ""}, {"HOME", "/home/u"}},
       "/home/u/.config/tekpal/tekpal.ini"},
      {"/usr/bin/tekpal", false, {}, "/usr/bin/tekpal.ini"},
      // An installed program's folder holds programs, even where root or the user can write it.
      {"/usr/bin/tekpal", true, home, "/home/u/.config/tekpal/tekpal.ini"},
      {"/usr/local/bin/tekpal", true, home, "/home/u/.config/tekpal/tekpal.ini"},
      {"/bin/tekpal", true, home, "/home/u/.config/tekpal/tekpal.ini"},
      {"/opt/tekpal/bin/tekpal", true, home, "/home/u/.config/tekpal/tekpal.ini"},
      {"/srv/prefix/bin/tekpal", true, home, "/home/u/.config/tekpal/tekpal.ini"},  // the install prefix
      {"/home/u/.local/bin/tekpal", true, {{"XDG_CONFIG_HOME", "/cfg"}, {"HOME", "/home/u"}}, "/cfg/tekpal/tekpal.ini"},
      // A copy in a writable bin folder of the user's own stays portable.
      {"/home/u/bin/tekpal", true, home, "/home/u/bin/tekpal.ini"},
      {"/home/u/.local/bin/tekpal", true, {{"HOME", "/home/v"}}, "/home/u/.local/bin/tekpal.ini"},
      {"bin/tekpal", true, home, "bin/tekpal.ini"},
      {"/srv/bin/tekpal", true, home, "/srv/bin/tekpal.ini"},
      {"/opt/cabin/tekpal", true, home, "/opt/cabin/tekpal.ini"},
      {"/opt/bin.d/tekpal", true, home, "/opt/bin.d/tekpal.ini"},
      {"/opt/bin/build/tekpal", true, home, "/opt/bin/build/tekpal.ini"},
  };
  for (const Case& c : cases) {
    // Answers like getenv: nullptr for an unset variable, which differs from one set to an empty
    // text. The pointer leads into the case's own map, which outlives the call.
    const auto lookup = [&c](const char* name) -> const char* {
      const auto it = c.environment.find(name);
      return it == c.environment.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(SettingsPath(NativePath(c.executable), c.folderWritable, lookup, "/srv/prefix").Bytes(), c.expected)
        << c.executable;
  }
}

// With the other arguments left out, the folder itself is examined. The test relies on a temporary
// folder that its user can write.
TEST(SettingsPathTest, AsksTheSystemWhetherTheFolderIsWritable) {
  const std::string folder = fs::temp_directory_path().string();
  EXPECT_EQ(SettingsPath(NativePath(folder + "/tekpal")).Bytes(), folder + "/tekpal.ini");
}

}  // namespace
}  // namespace tekpal
