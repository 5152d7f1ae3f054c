#include "SafeSave.h"

#include <fcntl.h>
#include <grp.h>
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
#include <memory>
#include <random>
#include <set>
#include <thread>

#include "Error.h"
#include "FileDescriptor.h"
#include "FileError.h"
#include "Messages.h"
#include "TempFolder.h"
#include "TestText.h"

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

std::u8string SaveError(const std::string& path, const Text& text, const FileCalls& calls = FileCalls()) {
  try {
    SaveFile(NativePath(path), text.Pieces(), calls);
  } catch (const Error& e) {
    return std::u8string(e.Message());
  }
  return u8"(no error)";
}

// Counts every call a save makes, recording its kind, and fails the one
// numbered `failAt` (from 1) with an error of its kind, or kills the process
// just before it. Writes are cut to 4 KiB, so a text takes several.
struct FaultPlan {
  int failAt = 0;
  bool kill = false;
  int made = 0;
  std::string failed;  // the kind of call that failed, if one did
  std::vector<std::string> kinds;
  bool Fails(const char* kind, int error) {
    kinds.push_back(kind);
    if (++made != failAt) return false;
    if (kill) ::raise(SIGKILL);
    failed = kind;
    errno = error;
    return true;
  }
};

FileCalls FailingCalls(FaultPlan& plan, const FileCalls& real = FileCalls()) {
  FileCalls calls;
  calls.createUnnamed = [&plan, real](const char* folder) {
    const int fd = real.createUnnamed(folder);
    if (fd < 0) return fd;  // no unnamed files here: the named way is counted
    if (!plan.Fails("create", ENOSPC)) return fd;
    ::close(fd);
    return -1;
  };
  calls.createTemporary = [&plan, real](char* pattern) {
    return plan.Fails("create", ENOSPC) ? -1 : real.createTemporary(pattern);
  };
  calls.link = [&plan, real](int fd, const char* name) {
    return plan.Fails("link", EIO) ? -1 : real.link(fd, name);
  };
  calls.write = [&plan, real](int fd, const void* data, std::size_t size) -> ssize_t {
    return plan.Fails("write", ENOSPC) ? -1 : real.write(fd, data, std::min<std::size_t>(size, 4096));
  };
  calls.reserve = [&plan, real](int fd, off_t size) {
    return plan.Fails("reserve", ENOSPC) ? -1 : real.reserve(fd, size);
  };
  calls.ftruncate = [&plan, real](int fd, off_t size) {
    return plan.Fails("ftruncate", EIO) ? -1 : real.ftruncate(fd, size);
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

// The calls of a file system without unnamed files.
FileCalls WithoutUnnamedFiles() {
  FileCalls calls;
  calls.createUnnamed = [](const char*) {
    errno = EOPNOTSUPP;
    return -1;
  };
  return calls;
}

bool UnnamedFilesIn(const std::string& folder) {
  const int fd = FileCalls().createUnnamed(folder.c_str());
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// The two ways to a new file: unnamed until whole (where the file system has
// such files), and named from the start.
const struct Way {
  const char* what;
  FileCalls calls;
} kWays[] = {{"unnamed new file", FileCalls()}, {"named new file", WithoutUnnamedFiles()}};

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
  for (const Way& way : kWays) {
    SCOPED_TRACE(way.what);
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
        FaultPlan plan{failAt, false, 0, {}, {}};
        const std::u8string error = SaveError(path, c.text, FailingCalls(plan, way.calls));
        EXPECT_EQ(fs::exists(path) ? std::set<std::string>{"doc.txt"} : std::set<std::string>{}, Names(Folder()));
        if (plan.failed.empty()) {
          EXPECT_EQ(u8"(no error)", error);
          EXPECT_EQ(c.text.bytes, TempFolder::Get(path));
          break;
        }
        ++faults;
        EXPECT_EQ(plan.failed == "create" ? FileError(kCreateError, NativePath(path), ENOSPC).Message() : kWriteError,
                  error)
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
  noNewFiles.createUnnamed = [](const char*) {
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
    SaveFile(NativePath(path), {"new"}, c.calls);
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
  SaveFile(NativePath(PathOf("new.txt")), {"text"}, FileCalls());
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
    SaveFile(NativePath(PathOf(link)), {link}, FileCalls());
    EXPECT_TRUE(fs::is_symlink(PathOf(link)));
    EXPECT_EQ(link, TempFolder::Get(PathOf(link)));
  }
  EXPECT_EQ((std::set<std::string>{"doc.txt", "missing.txt"}), Names(PathOf("real")));
}

TEST_F(SafeSaveTest, ALinkLoopCannotBeCreated) {
  fs::create_symlink(PathOf("b"), PathOf("a"));
  fs::create_symlink(PathOf("a"), PathOf("b"));
  EXPECT_EQ(FileError(kCreateError, NativePath(PathOf("a")), ELOOP).Message(), SaveError(PathOf("a"), Text{"x"}));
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

// Runs `body` as a user whom permission bits stop. Root runs it in a child
// that owns the test's folder and drops root for kNobody; the child's failed
// checks are reported by the child and fail the test through its status.
void AsUnprivilegedUser(const std::string& folder, const std::function<void()>& body) {
  if (::geteuid() != 0) return body();
  const int status = InChild([&] {
    if (::chown(folder.c_str(), kNobody, kNobody) != 0 || ::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 ||
        ::setuid(kNobody) != 0) {
      return kSkipped;
    }
    body();
    return ::testing::Test::HasFailure() ? 1 : 0;
  });
  if (status == kSkipped) GTEST_SKIP() << "no unprivileged user to run as here";
  EXPECT_EQ(0, status) << "the unprivileged child's checks failed";
}

TEST_F(SafeSaveTest, AReadOnlyFileIsNeverReplaced) {
  AsUnprivilegedUser(Folder(), [&] {
    const std::string path = PathOf("readonly.txt");
    TempFolder::Put(path, "old");
    fs::permissions(path, fs::perms::owner_read);
    EXPECT_EQ(FileError(kCreateError, NativePath(path), EACCES).Message(), SaveError(path, Text{"new"}));
    EXPECT_EQ("old", TempFolder::Get(path));
  });
}

TEST_F(SafeSaveTest, AReadOnlyFolderIsWrittenInPlace) {
  AsUnprivilegedUser(Folder(), [&] {
    const std::string path = PathOf("doc.txt");
    TempFolder::Put(path, "old");
    fs::permissions(Folder(), fs::perms::owner_read | fs::perms::owner_exec);
    const std::u8string saved = SaveError(path, Text{"new"});
    const std::u8string created = SaveError(PathOf("new.txt"), Text{"new"});
    fs::permissions(Folder(), fs::perms::owner_all);
    EXPECT_EQ(u8"(no error)", saved);
    EXPECT_EQ("new", TempFolder::Get(path));
    EXPECT_EQ(FileError(kCreateError, NativePath(PathOf("new.txt")), EACCES).Message(), created);
    EXPECT_EQ(std::set<std::string>{"doc.txt"}, Names(Folder()));
  });
}

// Moves this process into namespaces of its own where it may mount file
// systems that no other process sees; false where that is not permitted.
bool InPrivateMounts() {
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
  TempFolder::Put("/proc/self/setgroups", "deny");
  TempFolder::Put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
  TempFolder::Put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
  return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// A file system that fills up part-way: the old file stays whole, whether it
// is replaced or written in place.
TEST_F(SafeSaveTest, AFullFileSystemKeepsTheOldFile) {
  const std::string mountPoint = PathOf("small");
  fs::create_directory(mountPoint);
  const int status = InChild([&] {
    // A private mount of a 64 KiB tmpfs.
    if (!InPrivateMounts() || ::mount("tekpal", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0) return kSkipped;
    // Replaced by a new file, and written in place (a second name keeps the inode).
    const std::string path = mountPoint + "/doc.txt";
    const std::string old = Filled(20'000, 'o').bytes;
    bool kept = true;
    for (const std::set<std::string>& names : {std::set<std::string>{"doc.txt"}, {"doc.txt", "link"}}) {
      TempFolder::Put(path, old);
      if (names.contains("link")) fs::create_hard_link(path, mountPoint + "/link");
      const std::u8string error = SaveError(path, Filled(80'000, 'n'));
      if (error != kWriteError || TempFolder::Get(path) != old || Names(mountPoint) != names) {
        std::cerr << "after \"" << BytesOf(error) << "\" the file or folder changed (" << names.size() << " names)\n";
        kept = false;
      }
    }
    return kept ? 0 : 1;
  });
  if (status == kSkipped) GTEST_SKIP() << "no private mount of a small file system here";
  EXPECT_EQ(0, status);
}

// A save killed at random points: the target always holds exactly the old
// bytes or exactly the new ones.
TEST_F(SafeSaveTest, ASaveKilledAnywhereLeavesTheOldFileOrTheNewOne) {
  const std::string path = PathOf("doc.txt");
  const std::string old = Filled(1'000'000, 'o').bytes;
  const Text text = Filled(8'000'000, 'n');
  TempFolder::Put(path, old);
  const auto begin = std::chrono::steady_clock::now();
  SaveFile(NativePath(path), text.Pieces(), FileCalls());
  const auto saveTime = std::chrono::steady_clock::now() - begin;
  const unsigned seed = testing::TestSeed();
  SCOPED_TRACE(::testing::Message() << "TEKPAL_SEED=" << seed);
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::int64_t> delay(
      0, std::chrono::duration_cast<std::chrono::microseconds>(saveTime).count() * 3 / 2);
  constexpr int kKills = 30;
  int keptOld = 0, leftBehind = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    TempFolder::Put(path, old);
    const pid_t child = ::fork();
    if (child == 0) {
      SaveFile(NativePath(path), text.Pieces(), FileCalls());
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

// In place, the text's room is reserved and the part beyond the old size
// written before an old byte is touched: running out of space keeps the old
// file; a file system that cannot reserve is written all the same.
TEST_F(SafeSaveTest, InPlaceTheOldBytesStayUntilTheRoomIsThere) {
  const auto unsupported = [](int, off_t) {
    errno = EOPNOTSUPP;
    return -1;
  };
  FileCalls noRoom;
  noRoom.reserve = [](int, off_t) {
    errno = ENOSPC;
    return -1;
  };
  FileCalls cannotReserve;
  cannotReserve.reserve = unsupported;
  FileCalls fillsWhileGrowing = cannotReserve;
  fillsWhileGrowing.write = [written = std::make_shared<std::size_t>(0)](int fd, const void* data,
                                                                          std::size_t size) -> ssize_t {
    if (*written >= 8192) {
      errno = ENOSPC;
      return -1;
    }
    const ssize_t n = ::write(fd, data, std::min<std::size_t>(size, 4096));
    *written += static_cast<std::size_t>(std::max<ssize_t>(n, 0));
    return n;
  };
  const Text old = Filled(20'000, 'o');
  const struct {
    const char* what;
    const FileCalls& calls;
    Text text;
    bool saved;
  } cases[] = {
      {"no room to reserve", noRoom, Filled(30'000, 'n'), false},
      {"the disk fills while the file grows", fillsWhileGrowing, Filled(30'000, 'n'), false},
      {"growing where nothing is reserved", cannotReserve, Filled(30'000, 'n'), true},
      {"shrinking where nothing is reserved", cannotReserve, Filled(5'000, 'n'), true},
  };
  const std::string path = PathOf("doc.txt");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder::Put(path, old.bytes);
    fs::create_hard_link(path, PathOf("other"));
    const ino_t inode = StatusOf(path).st_ino;
    EXPECT_EQ(c.saved ? u8"(no error)" : kWriteError, SaveError(path, c.text, c.calls));
    EXPECT_EQ(c.saved ? c.text.bytes : old.bytes, TempFolder::Get(path));
    EXPECT_EQ(inode, StatusOf(path).st_ino);
    fs::remove(PathOf("other"));
  }
}

void IgnoreSignal(int) {}

// A FIFO, put where a file was or chosen by name, is refused at once whether
// or not anyone reads it; the null device takes the text.
TEST_F(SafeSaveTest, OnlyFilesAndCharacterDevicesAreWritten) {
  const std::string fifo = PathOf("fifo");
  ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
  fs::create_symlink(fifo, PathOf("to-fifo"));
  // A save that waits on the FIFO is interrupted rather than left hanging.
  struct sigaction alarm {}, saved {};
  alarm.sa_handler = IgnoreSignal;
  ::sigaction(SIGALRM, &alarm, &saved);
  const auto saveError = [](const std::string& path) {
    ::alarm(2);
    const std::u8string error = SaveError(path, Text{"x"});
    ::alarm(0);
    return error;
  };
  EXPECT_EQ(FileError(kCreateError, NativePath(fifo), EINVAL).Message(), saveError(fifo));
  EXPECT_EQ(FileError(kCreateError, NativePath(PathOf("to-fifo")), EINVAL).Message(), saveError(PathOf("to-fifo")));
  const FileDescriptor reader(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK));
  EXPECT_EQ(FileError(kCreateError, NativePath(fifo), EINVAL).Message(), saveError(fifo));
  ::sigaction(SIGALRM, &saved, nullptr);
  char byte = 0;
  EXPECT_GE(0, ::read(reader.Get(), &byte, 1)) << "the reader got the text";
  EXPECT_EQ(FileError(kCreateError, NativePath(Folder()), EISDIR).Message(), SaveError(Folder(), Text{"x"}));
  EXPECT_EQ(u8"(no error)", SaveError("/dev/null", Text{"x"}));
}

// A path so long that the hidden name beside it is too long for the system.
TEST_F(SafeSaveTest, APathTooLongForTheHiddenNameIsWrittenInPlace) {
  constexpr std::size_t kLength = 4090;
  std::string folder = Folder();
  while (kLength - folder.size() - 1 > 150) {
    folder += "/" + std::string(std::min<std::size_t>(255, kLength - folder.size() - 2 - 60), 'f');
    ASSERT_TRUE(fs::create_directory(folder));
  }
  const std::string path = folder + "/" + std::string(kLength - folder.size() - 1, 'd');
  ASSERT_EQ(kLength, path.size());
  for (const Way& way : kWays) {
    SCOPED_TRACE(way.what);
    for (const bool exists : {true, false}) {
      SCOPED_TRACE(exists ? "replacing" : "new");
      fs::remove(path);
      if (exists) TempFolder::Put(path, "old");
      EXPECT_EQ(u8"(no error)", SaveError(path, Text{"new"}, way.calls));
      EXPECT_EQ("new", TempFolder::Get(path));
      EXPECT_EQ(1u, Names(folder).size());
    }
  }
}

// A file bind-mounted over another cannot be renamed over.
TEST_F(SafeSaveTest, ABindMountedFileIsWrittenInPlace) {
  const std::string path = PathOf("doc.txt");
  const std::string source = PathOf("source.txt");
  TempFolder::Put(path, "old");
  TempFolder::Put(source, "old source");
  const int status = InChild([&] {
    if (!InPrivateMounts() || ::mount(source.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) != 0) return kSkipped;
    const std::u8string error = SaveError(path, Text{"new"});
    const bool saved = error == u8"(no error)" && TempFolder::Get(path) == "new" &&
                       Names(Folder()) == std::set<std::string>{"doc.txt", "source.txt"};
    if (!saved) std::cerr << "saving the mounted file: " << BytesOf(error) << "\n";
    return saved ? 0 : 1;
  });
  if (status == kSkipped) GTEST_SKIP() << "no private bind mount here";
  EXPECT_EQ(0, status);
  EXPECT_EQ("new", TempFolder::Get(source)) << "written through the mount";
  EXPECT_EQ("old", TempFolder::Get(path)) << "the mount ended with the child";
}

// In a sticky folder that everyone may write, a link is followed only when it
// belongs to the user or to the folder's owner.
TEST_F(SafeSaveTest, ALinkPlantedInASharedFolderIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user";
  const uid_t me = ::geteuid();
  const struct {
    const char* what;
    mode_t folderMode;
    uid_t folderOwner;
    uid_t linkOwner;
    bool followed;
  } cases[] = {
      {"another user's link in /tmp", 01777, me, kNobody, false},
      {"the user's own link", 01777, me, me, true},
      {"the folder owner's link", 01777, kNobody, kNobody, true},
      {"a folder that is not sticky", 0777, me, kNobody, true},
      {"a folder others cannot write", 01755, me, kNobody, true},
  };
  const std::string shared = PathOf("shared");
  const std::string victim = PathOf("victim.txt");
  const std::string missing = PathOf("missing.txt");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(shared);
    fs::remove(missing);
    TempFolder::Put(victim, "old");
    fs::create_directory(shared);
    ASSERT_EQ(0, ::chmod(shared.c_str(), c.folderMode));
    ASSERT_EQ(0, ::chown(shared.c_str(), c.folderOwner, c.folderOwner));
    for (const auto& [link, target] : {std::pair{shared + "/link", victim}, {shared + "/dangling", missing}}) {
      fs::create_symlink(target, link);
      ASSERT_EQ(0, ::lchown(link.c_str(), c.linkOwner, c.linkOwner));
      EXPECT_EQ(c.followed ? u8"(no error)" : FileError(kCreateError, NativePath(link), EACCES).Message(),
                SaveError(link, Text{"new"}));
    }
    EXPECT_EQ(c.followed ? "new" : "old", TempFolder::Get(victim));
    EXPECT_EQ(c.followed, fs::exists(missing));
  }
}

// A file put in the target's place between the look at it and the open is
// neither written nor replaced.
TEST_F(SafeSaveTest, AFileSwappedInBeforeTheOpenIsLeftAlone) {
  const std::string path = PathOf("doc.txt");
  FileCalls swapping;
  swapping.open = [this, path](const char* name, int flags, mode_t mode) {
    TempFolder::Put(PathOf("other"), "other");
    fs::rename(PathOf("other"), path);
    return ::open(name, flags, mode);
  };
  TempFolder::Put(path, "old");
  EXPECT_EQ(FileError(kCreateError, NativePath(path), EAGAIN).Message(), SaveError(path, Text{"new"}, swapping));
  EXPECT_EQ("other", TempFolder::Get(path));
  EXPECT_EQ(std::set<std::string>{"doc.txt"}, Names(Folder()));
}

// A save killed just before each of its calls in turn: the target holds the
// old bytes or the new ones, and a new file is left behind only when the kill
// falls between its link into the folder and the rename.
TEST_F(SafeSaveTest, ASaveKilledAtEveryCallLeavesNoTemporaryFile) {
  if (!UnnamedFilesIn(Folder())) GTEST_SKIP() << "no unnamed files on this file system";
  const std::string path = PathOf("doc.txt");
  const std::string old = "old";
  const Text text = Filled(20'000, 'n');
  TempFolder::Put(path, old);
  FaultPlan record;
  SaveFile(NativePath(path), text.Pieces(), FailingCalls(record));
  const std::vector<std::string> kinds = record.kinds;
  const auto link = std::ranges::find(kinds, "link") - kinds.begin();
  const auto rename = std::ranges::find(kinds, "rename") - kinds.begin();
  ASSERT_LT(rename, std::ssize(kinds));
  for (int killAt = 1; killAt <= std::ssize(kinds); ++killAt) {
    SCOPED_TRACE(kinds[killAt - 1]);
    TempFolder::Put(path, old);
    const int status = InChild([&] {
      FaultPlan plan{killAt, true, 0, {}, {}};
      SaveFile(NativePath(path), text.Pieces(), FailingCalls(plan));
      return 0;
    });
    EXPECT_EQ(128 + SIGKILL, status);
    EXPECT_EQ(killAt - 1 > rename ? text.bytes : old, TempFolder::Get(path));
    const bool named = killAt - 1 > link && killAt - 1 <= rename;
    EXPECT_EQ(named ? 2u : 1u, Names(Folder()).size()) << "killed at call " << killAt;
    for (const std::string& name : Names(Folder())) {
      if (name != "doc.txt") fs::remove(PathOf(name));
    }
    std::cout << (killAt == 1 ? "killed before: " : ", ") << kinds[killAt - 1] << (named ? " (named file left)" : "");
  }
  std::cout << "\n";
}

}  // namespace
}  // namespace tekpal
