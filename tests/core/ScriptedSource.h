#pragma once
// A LoadSource for tests: bytes in memory, read at most `readBytes` at a
// time, scripted to fail or change at the Nth read (counted from 1), or to
// stall until let go.
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "LoadSource.h"

namespace tekpal {

class ScriptedSource : public LoadSource {
 public:
  struct Script {
    std::size_t readBytes = std::size_t{1} << 30;
    int failAt = 0;                   // this read throws `failure` instead
    std::function<void()> failure{};  // throws; a read error (EIO) unless set
    int shrinkAt = 0;                 // the bytes are cut to `shrunkTo` before this read
    std::size_t shrunkTo = 0;
    bool replaced = false;            // another file at the path from the start
    int stallAt = 0;                  // this read waits until Release()
  };

  ScriptedSource(std::string bytes, Script script)
      : bytes_(std::move(bytes)), size_(bytes_.size()), script_(std::move(script)),
        shared_(std::make_shared<Gate>()) {}

  std::uint64_t Size() const override { return size_; }

  std::size_t Read(char* into, std::size_t bytes) override {
    const int read = ++reads_;
    if (read == script_.stallAt) shared_->Wait();
    if (read == script_.failAt) {
      if (script_.failure) script_.failure();
      throw LoadFailure(EIO);
    }
    if (read == script_.shrinkAt) {
      bytes_.resize(std::min(bytes_.size(), script_.shrunkTo));
      changed_ = true;
    }
    const std::size_t n = std::min({bytes, script_.readBytes, bytes_.size() - std::min(at_, bytes_.size())});
    std::memcpy(into, bytes_.data() + at_, n);
    at_ += n;
    return n;
  }

  std::optional<FileIdentity> Identity() const override { return std::nullopt; }

  SourceChange Change() const override {
    if (changed_) return SourceChange::kChanged;
    return script_.replaced ? SourceChange::kReplaced : SourceChange::kNone;
  }

  // Lets a stalled read go on; kept by a test beyond the source's life.
  struct Gate {
    void Wait() {
      std::unique_lock lock(mutex);
      stalled = true;
      changed.notify_all();
      changed.wait(lock, [this] { return released; });
    }
    void WaitUntilStalled() {
      std::unique_lock lock(mutex);
      changed.wait(lock, [this] { return stalled; });
    }
    void Release() {
      {
        const std::lock_guard lock(mutex);
        released = true;
      }
      changed.notify_all();
    }
    std::mutex mutex;
    std::condition_variable changed;
    bool stalled = false;
    bool released = false;
  };
  std::shared_ptr<Gate> StallGate() const { return shared_; }

 private:
  std::string bytes_;
  const std::uint64_t size_;
  const Script script_;
  std::shared_ptr<Gate> shared_;
  std::size_t at_ = 0;
  int reads_ = 0;
  bool changed_ = false;
};

}  // namespace tekpal
