#pragma once
// A disk that fills up, for the test's own process alone.
#include <sys/resource.h>

#include <QtGlobal>
#include <csignal>

namespace tekpal {

// While it lives, no file of this process grows beyond `bytes`, as on a disk
// that is full: a write past it fails.
class FullDisk {
 public:
  explicit FullDisk(rlim_t bytes) : handler_(std::signal(SIGXFSZ, SIG_IGN)) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) qWarning("the file size limit was not set");
  }
  ~FullDisk() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, handler_);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

 private:
  void (*handler_)(int);
  rlimit saved_{};
};

}  // namespace tekpal
