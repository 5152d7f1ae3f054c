#pragma once
// The stretch of a text that a run of replacements changed: [from, to) in
// today's offsets, which stands where [from, from + Removed()) stood before
// the run. It may take in unchanged bytes between the changes. O(1) a change.
#include <algorithm>

#include "TextTypes.h"

namespace tekpal {

struct ChangedRange {
  bool any = false;
  ByteOffset from = 0;
  ByteOffset to = 0;
  ByteOffset grown = 0;  // today's length less the length before the run

  // `removed` bytes at `pos` (today's offsets) were replaced by `inserted` bytes.
  void Add(ByteOffset pos, ByteOffset removed, ByteOffset inserted) {
    const ByteOffset end = pos + inserted;
    if (!any) {
      *this = {true, pos, end, inserted - removed};
      return;
    }
    // The old end stays before the edit, moves with the bytes after it, or
    // falls inside the removed bytes.
    const ByteOffset oldTo = to <= pos ? to : to >= pos + removed ? to + inserted - removed : end;
    from = std::min(from, pos);
    to = std::max(oldTo, end);
    grown += inserted - removed;
  }
  ByteOffset Removed() const { return to - from - grown; }
};

}  // namespace tekpal
