/*
 * Tracks user bytes through edits by rebuilding the list: Replace fills scratch_ through Add, then
 * swaps it with runs_, so a throw midway leaves runs_ untouched and both buffers keep their room.
 */
#include "TypedRuns.h"

#include <algorithm>
#include <utility>

#include "ReserveMore.h"

namespace tekpal {

std::vector<ByteRun> TypedRuns::Within(ByteOffset from, ByteOffset to) const {
  std::vector<ByteRun> within;
  for (const ByteRun& run : runs_) {
    if (run.to > from && run.from < to) within.push_back({std::max(run.from, from) - from, std::min(run.to, to) - from});
  }
  return within;
}

void TypedRuns::Reserve(std::size_t count) {
  // A Replace splits one run at most, and adds `count`.
  const std::size_t size = runs_.size() + count + 1;
  ReserveMore(runs_, size - runs_.size());
  ReserveMore(scratch_, size - scratch_.size());
}

void TypedRuns::Add(ByteOffset from, ByteOffset to) {
  if (from >= to) return;
  // Looks at the last run only, so callers must add in ascending order.
  if (!scratch_.empty() && scratch_.back().to >= from) {
    scratch_.back().to = std::max(scratch_.back().to, to);
  } else {
    scratch_.push_back({from, to});
  }
}

void TypedRuns::Replace(ByteOffset pos, ByteOffset removed, ByteOffset added, const std::vector<ByteRun>& typed) {
  // Runs before the edit, the edit's own, then those after it, moved.
  const ByteOffset end = pos + removed, delta = added - removed;
  scratch_.clear();
  // A run starting at or after pos comes out empty or reversed, and Add drops it.
  for (const ByteRun& run : runs_) Add(run.from, std::min(run.to, pos));
  for (const ByteRun& run : typed) Add(pos + run.from, pos + run.to);
  // Removing 3 bytes at 4 and adding 1 untyped turns [2, 10) into [2, 4) and [5, 8).
  for (const ByteRun& run : runs_) Add(std::max(run.from, end) + delta, run.to + delta);
  std::swap(runs_, scratch_);
}

}  // namespace tekpal
