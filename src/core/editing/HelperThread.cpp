/*
 * Hands one task at a time to a second thread: a non-empty task_ marks it busy, and Finish waits
 * for Run to clear it, then rethrows any error kept.
 */
#include "HelperThread.h"

#include <stdexcept>
#include <utility>

namespace tekpal {

HelperThread::~HelperThread() {
  if (!thread_.joinable()) return;
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !task_; });
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void HelperThread::Start(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (task_) throw std::logic_error("HelperThread: a task started while one runs");
  }
  // Comes before task_ is set: if the thread cannot start, a stored task would leave Finish
  // waiting forever.
  if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  {
    std::lock_guard lock(mutex_);
    task_ = std::move(task);
    error_ = nullptr;
  }
  changed_.notify_all();
}

void HelperThread::Finish() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !task_; });
  if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
}

void HelperThread::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return task_ || stopping_; });
    if (!task_) return;
    // The task runs unlocked; task_ stays set meanwhile, so Start refuses to replace it.
    lock.unlock();
    std::exception_ptr error;
    try {
      task_();
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    task_ = nullptr;
    error_ = error;
    changed_.notify_all();
  }
}

}  // namespace tekpal
