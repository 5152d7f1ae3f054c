#include "SafeSave.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <random>
#include <set>
#include <thread>

#include "Error.h"
#include "FileError.h"
#include "Messages.h"
#include "TempFolder.h"

namespace tekpal {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

struct stat StatusOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(0, ::stat(path.c_str(), &status)) << path;
  return status;
}

// A text in uneven pieces, as the edit model hands them over.
struct Text {
  std::string bytes;
  std::vector<std::string_view> Pieces() const {
    const std::string_view view = bytes;
    return {view.substr(0, view.size() / 3), {}, view.substr(view.size() / 3)};
  }
};

Text Filled(std::size_t size, char seed) {
  Text text;
  for (std::size_t i = 0; text.bytes.size() < size; ++i) text.bytes += std::to_string(i) + seed + "\x82\xA0\r\n";
  return text;
}

std::string SaveError(const std::string& path, const Text& text, const FileCalls& calls = FileCalls()) {
  try {
    SaveFile(path, text.Pieces(), calls);
  } catch (const Error& e) {
    return e.what();
  }
  return "(no error)";
}

// Counts every call a save makes and fails the one numbered `failAt` (from 1)
// with an error of its kind. Writes are cut to 4 KiB, so a text takes several.
struct FaultPlan {
  int failAt = 0;
  int made = 0;
  std::string failed;  // the kind of call that failed, if one did
  bool Fails(const char* kind, int error) {
    if (++made != failAt) return false;
    failed = kind;
    errno = error;
    return true;
  }
};

FileCalls FailingCalls(FaultPlan& plan) {
  const FileCalls real;
  FileCalls calls;
  calls.createTemporary = [&plan, real](char* pattern) {
    return plan.Fails("create", ENOSPC) ? -1 : real.createTemporary(pattern);
  };
  calls.write = [&plan, real](int fd, const void* data, std::size_t size) -> ssize_t {
    return plan.Fails("write", ENOSPC) ? -1 : real.write(fd, data, std::min<std::size_t>(size, 4096));
  };
  calls.fsync = [&plan, real](int fd) {
    struct stat status {};
    ::fstat(fd, &status);
    return plan.Fails(S_ISDIR(status.st_mode) ? "folder fsync" : "fsync", EIO) ? -1 : real.fsync(fd);
  };
  calls.fchmod = [&plan, real](int fd, mode_t mode) { return plan.Fails("fchmod", EPERM) ? -1 : real.fchmod(fd, mode); };
  calls.fchown = [&plan, real](int fd, uid_t owner, gid_t group) {
    return plan.Fails("fchown", EPERM) ? -1 : real.fchown(fd, owner, group);
  };
  calls.rename = [&plan, real](const char* from, const char* to) {
    return plan.Fails("rename", EIO) ? -1 : real.rename(from, to);
  };
  // Linux closes the descriptor even when close reports an error.
  calls.close = [&plan, real](int fd) {
    const int result = real.close(fd);
    return plan.Fails("close", EIO) ? -1 : result;
  };
  return calls;
}

class SafeSaveTest : public ::testing::Test {
 protected:
  std::string PathOf(const std::string& name) const { return folder_.PathOf(name); }
  std::string Folder() const { return fs::path(PathOf("x")).parent_path(); }

  TempFolder folder_;
};

// Every call of a save fails in turn; after each failure the target holds
// exactly its old bytes (or the new ones, once the rename is done), keeps its
// permission bits, and no other file is left in the folder.
TEST_F(SafeSaveTest, EveryFailingCallLeavesTheOldFileOrTheNewOne) {
  struct Case {
    const char* what;
    std::optional<std::string> old;  // nothing: the file does not exist yet
    Text text;
  };
  const Case cases[] = {
      {"replacing a file", "the old text\r\n", Filled(10'000, 'n')},
      {"replacing with nothing", "old", Text{}},
      {"a new file", std::nullopt, Filled(5'000, 'n')},
  };
  int faults = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = PathOf("doc.txt");
    for (int failAt = 1;; ++failAt) {
      SCOPED_TRACE(failAt);
      fs::remove(path);
      if (c.old) {
        TempFolder::Put(path, *c.old);
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
      }
      FaultPlan plan{failAt, 0, {}};
      const std::string error = SaveError(path, c.text, FailingCalls(plan));
      EXPECT_EQ(fs::exists(path) ? std::set<std::string>{"doc.txt"} : std::set<std::string>{}, Names(Folder()));
      if (plan.failed.empty()) {
        EXPECT_EQ("(no error)", error);
        EXPECT_EQ(c.text.bytes, TempFolder::Get(path));
        break;
      }
      ++faults;
      EXPECT_EQ(plan.failed == "create" ? FileError(kCreateError, path, ENOSPC).what() : kWriteError, error)
          << plan.failed;
      if (plan.failed == "folder fsync") {
        EXPECT_EQ(c.text.bytes, TempFolder::Get(path)) << "the rename is done";
      } else if (c.old) {
        EXPECT_EQ(*c.old, TempFolder::Get(path)) << plan.failed;
      } else {
        EXPECT_FALSE(fs::exists(path)) << plan.failed;
      }
      if (c.old) {
        EXPECT_EQ(0640u, StatusOf(path).st_mode & 07777);
      }
    }
  }
  std::cout << "fault injection: " << faults << " failing calls, nothing lost\n";
}

// A new file replaces the target, keeping its permission bits and group; what
// others rely on (several names, another owner, extended attributes, a folder
// that takes no new file) is written in place and keeps its inode.
TEST_F(SafeSaveTest, ReplacesTheFileUnlessOthersRelyOnIt) {
  struct Case {
    const char* what;
    std::function<void(const std::string& path)> prepare;
    bool inPlace;
    FileCalls calls;
  };
  FileCalls noNewFiles;
  noNewFiles.createTemporary = [](char*) {
    errno = EACCES;
    return -1;
  };
  const bool root = ::geteuid() == 0;
  const Case cases[] = {
      {"a plain file", [](const std::string&) {}, false, FileCalls()},
      {"a second hard link", [this](const std::string& path) { fs::create_hard_link(path, PathOf("other")); }, true,
       FileCalls()},
      {"an extended attribute",
       [](const std::string& path) { ASSERT_EQ(0, ::setxattr(path.c_str(), "user.tekpal", "1", 1, 0)); }, true,
       FileCalls()},
      // Only root can give a file to another user; for others the case is moot.
      {"another owner",
       [root](const std::string& path) {
         if (root) {
           ASSERT_EQ(0, ::chown(path.c_str(), kNobody, kNobody));
         }
       },
       root, FileCalls()},
      {"a folder that takes no new file", [](const std::string&) {}, true, noNewFiles},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = PathOf("doc.txt");
    TempFolder::Put(path, "old");
    ::chmod(path.c_str(), 0604);
    c.prepare(path);
    const struct stat before = StatusOf(path);
    SaveFile(path, {"new"}, c.calls);
    const struct stat after = StatusOf(path);
    EXPECT_EQ("new", TempFolder::Get(path));
    EXPECT_EQ(c.inPlace, before.st_ino == after.st_ino);
    EXPECT_EQ(before.st_mode, after.st_mode);
    EXPECT_EQ(before.st_uid, after.st_uid);
    EXPECT_EQ(before.st_gid, after.st_gid);
    EXPECT_EQ(before.st_nlink, after.st_nlink);
    if (fs::exists(PathOf("other"))) {
      EXPECT_EQ("new", TempFolder::Get(PathOf("other")));
      fs::remove(PathOf("other"));
    }
    fs::remove(path);
  }
}

TEST_F(SafeSaveTest, ANewFileTakesTheUsualPermissions) {
  const mode_t mask = ::umask(027);
  SaveFile(PathOf("new.txt"), {"text"}, FileCalls());
  ::umask(mask);
  EXPECT_EQ(0640u, StatusOf(PathOf("new.txt")).st_mode & 07777);
  EXPECT_EQ(std::set<std::string>{"new.txt"}, Names(Folder()));
}

// A link stays a link: the file it names, through a chain of relative and
// absolute links, is replaced; a dangling link gets its file.
TEST_F(SafeSaveTest, ReplacesWhatALinkNames) {
  fs::create_directory(PathOf("real"));
  TempFolder::Put(PathOf("real/doc.txt"), "old");
  fs::create_symlink("real/doc.txt", PathOf("relative"));
  fs::create_symlink(PathOf("relative"), PathOf("absolute"));
  fs::create_symlink("real/missing.txt", PathOf("dangling"));
  for (const char* link : {"relative", "absolute", "dangling"}) {
    SCOPED_TRACE(link);
    SaveFile(PathOf(link), {link}, FileCalls());
    EXPECT_TRUE(fs::is_symlink(PathOf(link)));
    EXPECT_EQ(link, TempFolder::Get(PathOf(link)));
  }
  EXPECT_EQ((std::set<std::string>{"doc.txt", "missing.txt"}), Names(PathOf("real")));
}

TEST_F(SafeSaveTest, ALinkLoopCannotBeCreated) {
  fs::create_symlink(PathOf("b"), PathOf("a"));
  fs::create_symlink(PathOf("a"), PathOf("b"));
  EXPECT_EQ(FileError(kCreateError, PathOf("a"), ELOOP).what(), SaveError(PathOf("a"), Text{"x"}));
}

// Permission bits do not stop root, so these cases mean nothing to root.
TEST_F(SafeSaveTest, AReadOnlyFileIsNeverReplaced) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes read-only files";
  const std::string path = PathOf("readonly.txt");
  TempFolder::Put(path, "old");
  fs::permissions(path, fs::perms::owner_read);
  EXPECT_EQ(FileError(kCreateError, path, EACCES).what(), SaveError(path, Text{"new"}));
  EXPECT_EQ("old", TempFolder::Get(path));
}

TEST_F(SafeSaveTest, AReadOnlyFolderIsWrittenInPlace) {
  if (::geteuid() == 0) GTEST_SKIP() << "root creates files in read-only folders";
  const std::string path = PathOf("doc.txt");
  TempFolder::Put(path, "old");
  fs::permissions(Folder(), fs::perms::owner_read | fs::perms::owner_exec);
  const std::string saved = SaveError(path, Text{"new"});
  const std::string created = SaveError(PathOf("new.txt"), Text{"new"});
  fs::permissions(Folder(), fs::perms::owner_all);
  EXPECT_EQ("(no error)", saved);
  EXPECT_EQ("new", TempFolder::Get(path));
  EXPECT_EQ(FileError(kCreateError, PathOf("new.txt"), EACCES).what(), created);
  EXPECT_EQ(std::set<std::string>{"doc.txt"}, Names(Folder()));
}

// Runs `body` in a child process and returns its exit status; the child's
// failures are its own messages on stderr and a non-zero status.
int InChild(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(body());
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

constexpr int kSkipped = 77;

// A file system that fills up part-way: the old file stays whole.
TEST_F(SafeSaveTest, AFullFileSystemKeepsTheOldFile) {
  const std::string mountPoint = PathOf("small");
  fs::create_directory(mountPoint);
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  const int status = InChild([&] {
    // A private mount of a 64 KiB tmpfs, in namespaces of this process alone.
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return kSkipped;
    TempFolder::Put("/proc/self/setgroups", "deny");
    TempFolder::Put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
    TempFolder::Put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tekpal", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0) {
      return kSkipped;
    }
    const std::string path = mountPoint + "/doc.txt";
    const std::string old = Filled(20'000, 'o').bytes;
    TempFolder::Put(path, old);
    const std::string error = SaveError(path, Filled(60'000, 'n'));
    const bool kept = error == kWriteError && TempFolder::Get(path) == old &&
                      Names(mountPoint) == std::set<std::string>{"doc.txt"};
    if (!kept) std::cerr << "after \"" << error << "\" the file or folder changed\n";
    return kept ? 0 : 1;
  });
  if (status == kSkipped) GTEST_SKIP() << "no private mount of a small file system here";
  EXPECT_EQ(0, status);
}

// A save killed at random points: the target always holds exactly the old
// bytes or exactly the new ones. A killed save may leave its new file behind.
TEST_F(SafeSaveTest, ASaveKilledAnywhereLeavesTheOldFileOrTheNewOne) {
  const std::string path = PathOf("doc.txt");
  const std::string old = Filled(1'000'000, 'o').bytes;
  const Text text = Filled(8'000'000, 'n');
  TempFolder::Put(path, old);
  const auto begin = std::chrono::steady_clock::now();
  SaveFile(path, text.Pieces(), FileCalls());
  const auto saveTime = std::chrono::steady_clock::now() - begin;
  const unsigned seed = std::random_device()();
  SCOPED_TRACE(seed);
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::int64_t> delay(
      0, std::chrono::duration_cast<std::chrono::microseconds>(saveTime).count() * 3 / 2);
  constexpr int kKills = 30;
  int keptOld = 0, leftBehind = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    TempFolder::Put(path, old);
    const pid_t child = ::fork();
    if (child == 0) {
      SaveFile(path, text.Pieces(), FileCalls());
      ::_exit(0);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    const std::string bytes = TempFolder::Get(path);
    ASSERT_TRUE(bytes == old || bytes == text.bytes) << "kill " << kill << ": " << bytes.size() << " bytes";
    keptOld += bytes == old;
    for (const std::string& name : Names(Folder())) {
      if (name == "doc.txt") continue;
      EXPECT_TRUE(name.starts_with(".doc.txt.")) << name;
      fs::remove(PathOf(name));
      ++leftBehind;
    }
  }
  std::cout << "crash test: " << kKills << " kills, " << keptOld << " kept the old file, "
            << kKills - keptOld << " the new one, " << leftBehind << " left a new file behind\n";
}

}  // namespace
}  // namespace tekpal
