#pragma once
// Looks at the document's file on a thread of its own, so that a disk or a
// network mount that does not answer never holds the window: each look opens
// the file and reads its ends (FileIdentity.h) on a detached thread, which
// owns copies of what it compares and ends when the system answers; the
// answer comes on the thread of this object, and none comes once it is gone.
// The program does not wait for a look that is still under way when it ends.
#include <QFutureWatcher>
#include <QObject>
#include <functional>
#include <optional>

#include "FileIdentity.h"

namespace tekpal {

class FileChangeCheck : public QObject {
 public:
  explicit FileChangeCheck(QObject* parent);
  // Looks at `path` against `recorded` and calls `seen` with what it found.
  // Asked while a look is under way, it looks again once that one has
  // answered, with the last request's arguments: a change made meanwhile is
  // never missed. A look that fails (no thread or no memory to be had) calls
  // nothing.
  void Start(const FileIdentity& recorded, const NativePath& path, std::function<void(const FileNow&)> seen);

 private:
  struct Request {
    FileIdentity recorded;
    NativePath path;
    std::function<void(const FileNow&)> seen;
  };
  void Look(Request request);

  QFutureWatcher<FileNow> watcher_;
  std::function<void(const FileNow&)> seen_;
  std::optional<Request> next_;  // asked for while a look was under way
};

}  // namespace tekpal
