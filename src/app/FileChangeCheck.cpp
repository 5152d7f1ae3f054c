#include "FileChangeCheck.h"

#include <QPromise>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

namespace tekpal {

FileChangeCheck::FileChangeCheck(QObject* parent) : QObject(parent) {
  connect(&watcher_, &QFutureWatcher<FileNow>::finished, this, [this] {
    // Taken out first: what it shows may run its own event loop, and a look started there replaces it.
    const std::function<void(const FileNow&)> seen = std::exchange(seen_, nullptr);
    if (watcher_.future().resultCount() > 0 && seen) seen(watcher_.result());
    if (next_ && !watcher_.isRunning()) Look(*std::exchange(next_, std::nullopt));
  });
}

void FileChangeCheck::Start(const FileIdentity& recorded, const NativePath& path,
                            std::function<void(const FileNow&)> seen) {
  Request request{recorded, path, std::move(seen)};
  if (watcher_.isRunning()) {
    next_ = std::move(request);
  } else {
    Look(std::move(request));
  }
}

// A promise given up unfinished (no thread, or a failed look) finishes
// without a result.
void FileChangeCheck::Look(Request request) {
  seen_ = std::move(request.seen);
  const FileIdentity recorded = std::move(request.recorded);
  const NativePath path = std::move(request.path);
  QPromise<FileNow> promise;
  watcher_.setFuture(promise.future());
  promise.start();
  try {
    std::thread([promise = std::move(promise), recorded, path]() mutable {
      try {
        promise.addResult(ChangeSince(recorded, path));
      } catch (const std::bad_alloc&) {
      }
      promise.finish();
    }).detach();
  } catch (const std::system_error&) {
  }
}

}  // namespace tekpal
