#pragma once
// Where the bytes the user put in lie in a text that is still being loaded:
// sorted, disjoint runs [from, to), touching ones joined. A load that
// settles in another encoding converts these runs and leaves every other
// byte, the file's, as it is (EditModel::SettleLoaded).
//
// Costs (r = runs): Replace O(r + runs given), Within O(r); Reserve makes
// room so that a Replace putting in that many runs allocates nothing.
#include <vector>

#include "TextTypes.h"

namespace tekpal {

struct ByteRun {
  ByteOffset from, to;
  bool operator==(const ByteRun&) const = default;
};

class TypedRuns {
 public:
  const std::vector<ByteRun>& Runs() const { return runs_; }
  void Clear() { runs_.clear(); }
  // Those that lie in [from, to), cut to it, their offsets from `from`.
  std::vector<ByteRun> Within(ByteOffset from, ByteOffset to) const;
  // Room for a Replace that puts in `count` runs. Nothing changes when it throws.
  void Reserve(std::size_t count);
  // `removed` bytes at pos were replaced by `added` bytes, of which those in
  // `typed` (offsets from pos) are the user's.
  void Replace(ByteOffset pos, ByteOffset removed, ByteOffset added, const std::vector<ByteRun>& typed);

 private:
  // Appends to scratch_, joined to the last run when they touch.
  void Add(ByteOffset from, ByteOffset to);

  std::vector<ByteRun> runs_;
  std::vector<ByteRun> scratch_;  // the next runs_, built by Replace
};

}  // namespace tekpal
