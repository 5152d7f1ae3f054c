#pragma once
// A thread that runs one task at a time beside the thread that owns it, for
// work split between the two (WrapLayout's long appends). What a task makes
// that belongs to its thread stays usable by the tasks after it.
//
// Costs: Start and Finish O(1) beside waking the other thread; the thread is
// started on the first Start, not before.
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace tekpal {

class HelperThread {
 public:
  HelperThread() = default;
  // Waits for the task under way and ends the thread.
  ~HelperThread();
  HelperThread(const HelperThread&) = delete;
  HelperThread& operator=(const HelperThread&) = delete;

  // Runs `task` on the helper. The task before it must be finished (else
  // std::logic_error, and nothing changes). Throws std::system_error when no
  // thread can be started.
  void Start(std::function<void()> task);
  // Waits until the task has ended; throws what it threw.
  void Finish();

 private:
  void Run();

  std::mutex mutex_;  // guards what follows
  std::condition_variable changed_;
  std::function<void()> task_;  // the task to run, until it ends
  bool stopping_ = false;
  std::exception_ptr error_;
  std::thread thread_;
};

}  // namespace tekpal
