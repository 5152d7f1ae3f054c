#pragma once
// Words of a document: a run of characters of one CharClass (Ctrl+Left and
// Ctrl+Right, a double-click, and the words a screen reader reads). A line
// break (CR LF, LF or CR) is a run of its own.
//
// Each function walks one run or two, O(their length); positions must be
// caret stops (CharBoundaries.h).
#include "CharBoundaries.h"
#include "EditModel.h"

namespace tekpal {

// The model's bytes as the boundary functions read them, and their encoding.
struct ModelBytes {
  const EditModel& model;
  Encoding encoding() const { return model.TextEncoding(); }
  ByteOffset size() const { return model.Length(); }
  unsigned char operator[](ByteOffset pos) const { return model.ByteAt(pos); }
};

inline constexpr int kLineBreakRun = -1;

// The kind of run the character at `pos` < size belongs to: a CharClass, or kLineBreakRun.
int RunKind(const ModelBytes& bytes, ByteOffset pos);
// The start and end of the run of `kind` around `pos`.
ByteOffset RunStart(const ModelBytes& bytes, ByteOffset pos, int kind);
ByteOffset RunEnd(const ModelBytes& bytes, ByteOffset pos, int kind);

// Ctrl+Right: past the run at `pos` and the blanks after it; a line break is one step.
ByteOffset NextWordStop(const ModelBytes& bytes, ByteOffset pos);
// Ctrl+Left: back over blanks, then to the start of the run before them.
ByteOffset PreviousWordStop(const ModelBytes& bytes, ByteOffset pos);

}  // namespace tekpal
