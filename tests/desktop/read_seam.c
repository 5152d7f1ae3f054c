/* A seam for tests, loaded with LD_PRELOAD: makes the reads of one file
 * slow, failing or shortened, to show what a slow or bad disk and another
 * program writing the file do to the program under test.
 *
 * It acts on read() and pread() of the regular file whose path ends with
 * TEKPAL_SEAM_FILE, for reads of at least TEKPAL_SEAM_MIN_BYTES (64 KiB
 * unless set), counted from 1 in the order they begin:
 *   TEKPAL_SEAM_SLEEP_MS=n      each such read first sleeps n ms
 *   TEKPAL_SEAM_FAIL_AT=n       the nth fails with EIO
 *   TEKPAL_SEAM_SHRINK_AT=n     before the nth the file is cut to
 *   TEKPAL_SEAM_SHRINK_TO=bytes   this size (0 unless set)
 *   TEKPAL_SEAM_STALL_AT=n      the nth never returns, as on a mount that stalled
 * Every other call goes to the C library as it is. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

static atomic_int reads;

static long Setting(const char *name, long otherwise) {
  const char *value = getenv(name);
  return value != NULL && *value != '\0' ? strtol(value, NULL, 10) : otherwise;
}

static int IsTheFile(int fd, char *path, size_t room) {
  const char *wanted = getenv("TEKPAL_SEAM_FILE");
  if (wanted == NULL) return 0;
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return 0;
  char link[64];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t length = readlink(link, path, room - 1);
  if (length < 0) return 0;
  path[length] = '\0';
  const size_t have = strlen(path), want = strlen(wanted);
  return have >= want && strcmp(path + have - want, wanted) == 0;
}

static void Sleep(long ms) {
  struct timespec delay = {ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&delay, &delay) != 0 && errno == EINTR) {
  }
}

/* 0 to go on with the read; -1 with errno set to fail it. */
static int Before(int fd, size_t bytes) {
  char path[PATH_MAX];
  if (bytes < (size_t)Setting("TEKPAL_SEAM_MIN_BYTES", 64 << 10) || !IsTheFile(fd, path, sizeof path)) return 0;
  const int n = atomic_fetch_add(&reads, 1) + 1;
  const long sleep = Setting("TEKPAL_SEAM_SLEEP_MS", 0);
  if (sleep > 0) Sleep(sleep);
  if (n == Setting("TEKPAL_SEAM_STALL_AT", 0)) {
    for (;;) pause();
  }
  if (n == Setting("TEKPAL_SEAM_SHRINK_AT", 0) && truncate(path, Setting("TEKPAL_SEAM_SHRINK_TO", 0)) != 0) {
    return -1;
  }
  if (n == Setting("TEKPAL_SEAM_FAIL_AT", 0)) {
    errno = EIO;
    return -1;
  }
  return 0;
}

static ssize_t (*next_read)(int, void *, size_t);
static ssize_t (*next_pread)(int, void *, size_t, off_t);

__attribute__((constructor)) static void Find(void) {
  *(void **)&next_read = dlsym(RTLD_NEXT, "read");  /* as POSIX has it for a function's address */
  *(void **)&next_pread = dlsym(RTLD_NEXT, "pread");
}

ssize_t read(int fd, void *into, size_t bytes) { return Before(fd, bytes) != 0 ? -1 : next_read(fd, into, bytes); }

ssize_t pread(int fd, void *into, size_t bytes, off_t at) {
  return Before(fd, bytes) != 0 ? -1 : next_pread(fd, into, bytes, at);
}

ssize_t pread64(int fd, void *into, size_t bytes, off_t at) { return pread(fd, into, bytes, at); }
