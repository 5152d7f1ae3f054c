#include "FileChangeCheck.h"

#include <QPromise>
#include <new>
#include <system_error>
#include <thread>

namespace tekpal {

FileChangeCheck::FileChangeCheck(QObject* parent) : QObject(parent) {
  connect(&watcher_, &QFutureWatcher<FileNow>::finished, this, [this] {
    if (watcher_.future().resultCount() > 0) seen_(watcher_.result());
  });
}

// A promise given up unfinished (no thread, or a failed look) finishes
// without a result.
void FileChangeCheck::Start(const FileIdentity& recorded, const NativePath& path,
                            std::function<void(const FileNow&)> seen) {
  if (watcher_.isRunning()) return;
  seen_ = std::move(seen);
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
