#include "PlainTextFile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Error.h"
#include "Messages.h"
#include "TempFolder.h"

namespace tekpal {
namespace {

namespace fs = std::filesystem;

class PlainTextFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "PlainTextFileTest.XXXXXX").string();
    ASSERT_NE(nullptr, ::mkdtemp(pattern.data()));
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }

  static std::string BytesOnDisk(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  static std::string ReadError(const std::string& path) {
    try {
      ReadPlainTextFile(path);
    } catch (const Error& e) {
      return e.what();
    }
    return "(no error)";
  }

  static std::string WriteError(const std::string& path) {
    try {
      WritePlainTextFile(path, {"text"});
    } catch (const Error& e) {
      return e.what();
    }
    return "(no error)";
  }

  static std::string FileError(std::string_view format, const std::string& path, int error) {
    return FormatText(format, {path, std::strerror(error)});
  }

  fs::path folder_;
};

TEST_F(PlainTextFileTest, BytesRoundTripExactly) {
  const std::string fixtures[] = {
      "",
      "\r\n\r\n\r\n",
      std::string("a\0b\0\0\r\n", 7),
      "\x82\xA0\x82\xA2\x95\x5C\x81\x40\xB1\r\n",  // あい表　ｱ
      "ends in a lone lead byte \x82",
      "\x82\r\n\x82",
      "\x80\xA0\xFD\xFE\xFF\x1A\x7F",
      "no final line break",
  };
  for (const std::string& text : fixtures) {
    const std::string path = PathOf("round.txt");
    // Split into uneven pieces, empty ones included, as a gap buffer hands them over.
    const std::string_view view = text;
    const std::size_t cut = view.size() / 3;
    WritePlainTextFile(path, {view.substr(0, cut), {}, view.substr(cut)});
    EXPECT_EQ(text, BytesOnDisk(path)) << ::testing::PrintToString(text);
    EXPECT_EQ(text, ReadPlainTextFile(path)) << ::testing::PrintToString(text);
  }
}

TEST_F(PlainTextFileTest, ReadingMakesEveryLineBreakCrLf) {
  const std::string path = PathOf("lf.txt");
  WritePlainTextFile(path, {"a\nb\rc\r\nd\r"});
  EXPECT_EQ("a\r\nb\r\nc\r\nd\r\n", ReadPlainTextFile(path));
}

TEST_F(PlainTextFileTest, ReadsALargeFileWhole) {
  // Large enough for the buffer of huge pages, with lone LFs that make it grow once more.
  const std::string path = PathOf("large.txt");
  std::string lf, crLf;
  for (int i = 0; crLf.size() < 6'000'000; ++i) {
    lf += std::to_string(i) + " \x82\xA0\n";
    crLf += std::to_string(i) + " \x82\xA0\r\n";
  }
  WritePlainTextFile(path, {lf});
  EXPECT_EQ(crLf, ReadPlainTextFile(path));
}

TEST_F(PlainTextFileTest, WritingReplacesTheOldContent) {
  const std::string path = PathOf("old.txt");
  WritePlainTextFile(path, {"a much longer old content"});
  WritePlainTextFile(path, {"new"});
  EXPECT_EQ("new", BytesOnDisk(path));
}

TEST_F(PlainTextFileTest, WhatCannotBeOpened) {
  const std::string fifo = PathOf("fifo");
  ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
  EXPECT_EQ(FileError(kOpenError, PathOf("missing.txt"), ENOENT), ReadError(PathOf("missing.txt")));
  EXPECT_EQ(FileError(kOpenError, folder_.string(), EISDIR), ReadError(folder_.string()));
  EXPECT_EQ(FileError(kOpenError, fifo, EINVAL), ReadError(fifo));  // returns at once
  EXPECT_EQ(FileError(kOpenError, "/dev/zero", EINVAL), ReadError("/dev/zero"));
}

TEST_F(PlainTextFileTest, WhatCannotBeOpenedWhole) {
  // Larger than the edit area can hold: refused before a byte is read (sparse, so it costs no disk).
  const std::string huge = PathOf("huge.txt");
  TempFolder::Put(huge, "");
  ASSERT_EQ(0, ::truncate(huge.c_str(), std::int64_t{3} << 30));
  EXPECT_EQ(FileError(kOpenError, huge, EFBIG), ReadError(huge));
  if (::geteuid() == 0) return;  // root reads any file
  const std::string unreadable = PathOf("unreadable.txt");
  TempFolder::Put(unreadable, "x");
  fs::permissions(unreadable, fs::perms::owner_write);
  EXPECT_EQ(FileError(kOpenError, unreadable, EACCES), ReadError(unreadable));
}

TEST_F(PlainTextFileTest, AFileTooBigForMemoryFailsToRead) {
#ifdef TEKPAL_SANITIZE
  GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#endif
  const std::string path = PathOf("big.txt");
  TempFolder::Put(path, "");
  ASSERT_EQ(0, ::truncate(path.c_str(), std::int64_t{1} << 30));
  std::string message;
  const pid_t child = ::fork();
  if (child == 0) {
    const rlimit limit{std::size_t{256} << 20, std::size_t{256} << 20};
    ::setrlimit(RLIMIT_AS, &limit);
    ::_exit(ReadError(path) == kReadError ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(0, WEXITSTATUS(status));
}

TEST_F(PlainTextFileTest, ANameThatIsNoUtf8) {
  const std::string path = PathOf("\x82\xA0\xFF.txt");
  WritePlainTextFile(path, {"\x82\xA0"});
  EXPECT_EQ("\x82\xA0", ReadPlainTextFile(path));
  const std::string missing = PathOf("\x82\xA0\xFE.txt");
  EXPECT_EQ(FileError(kOpenError, missing, ENOENT), ReadError(missing));
}

TEST_F(PlainTextFileTest, AFailedReadPartWay) {
  // A regular file whose read fails: the memory of this process at address 0.
  EXPECT_EQ(kReadError, ReadError("/proc/self/mem"));
}

TEST_F(PlainTextFileTest, WhatCannotBeCreated) {
  const std::string inMissingFolder = PathOf("missing/new.txt");
  EXPECT_EQ(FileError(kCreateError, inMissingFolder, ENOENT), WriteError(inMissingFolder));
  EXPECT_EQ(FileError(kCreateError, folder_.string(), EISDIR), WriteError(folder_.string()));
  EXPECT_NE(std::string::npos, WriteError("/proc/tekpal-test.txt").find("を作成できません"));
}

TEST_F(PlainTextFileTest, AFailedWrite) { EXPECT_EQ(kWriteError, WriteError("/dev/full")); }

TEST_F(PlainTextFileTest, MessagesNameTheRelativePathMadeAbsoluteNotResolved) {
  const fs::path before = fs::current_path();
  fs::current_path(folder_);
  const std::string message = ReadError("./sub/../missing.txt");
  fs::current_path(before);
  EXPECT_EQ(FileError(kOpenError, folder_.string() + "/./sub/../missing.txt", ENOENT), message);
}

}  // namespace
}  // namespace tekpal
