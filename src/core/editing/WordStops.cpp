/*
 * Finds word boundaries by stepping between caret stops while RunKind stays the same; the two word
 * stops chain these run walks but take line breaks singly.
 */
#include "WordStops.h"

#include "CharClass.h"

namespace tekpal {

namespace {
constexpr int kSpaceRun = static_cast<int>(CharClass::kSpace);
}  // namespace

int RunKind(const ModelBytes& bytes, ByteOffset pos) {
  if (bytes[pos] == '\r' || bytes[pos] == '\n') return kLineBreakRun;  // a caret stop: a whole line break
  return static_cast<int>(ClassOf(encoding::CharacterAt(bytes.encoding(), bytes, pos).code));
}

// Tests only what lies before `pos`, so `pos` may also stand just past the run; it comes back
// unchanged when another kind precedes it.
ByteOffset RunStart(const ModelBytes& bytes, ByteOffset pos, int kind) {
  while (pos > 0) {
    const ByteOffset previous = encoding::PreviousCaretStop(bytes.encoding(), bytes, pos);
    if (RunKind(bytes, previous) != kind) break;
    pos = previous;
  }
  return pos;
}

ByteOffset RunEnd(const ModelBytes& bytes, ByteOffset pos, int kind) {
  while (pos < bytes.size() && RunKind(bytes, pos) == kind) pos = encoding::NextCaretStop(bytes.encoding(), bytes, pos);
  return pos;
}

ByteOffset NextWordStop(const ModelBytes& bytes, ByteOffset pos) {
  if (pos >= bytes.size()) return pos;
  const int kind = RunKind(bytes, pos);
  if (kind == kLineBreakRun) return encoding::NextCaretStop(bytes.encoding(), bytes, pos);
  // In "ab  cd" from 0, the inner call gives 2 and the outer 4.
  return RunEnd(bytes, RunEnd(bytes, pos, kind), kSpaceRun);
}

ByteOffset PreviousWordStop(const ModelBytes& bytes, ByteOffset pos) {
  pos = RunStart(bytes, pos, kSpaceRun);
  if (pos == 0) return 0;
  const ByteOffset previous = encoding::PreviousCaretStop(bytes.encoding(), bytes, pos);
  const int kind = RunKind(bytes, previous);
  // RunStart would merge consecutive line breaks, which share one kind, and skip empty lines.
  return kind == kLineBreakRun ? previous : RunStart(bytes, previous, kind);
}

}  // namespace tekpal
