#pragma once
// The print copy: a second edit model, never shown, that holds what a print
// job prints. It is rebuilt from the document's display lines at every print,
// one paragraph per screen row, so every point where the edit area wraps a
// line becomes a line break on paper.
//
// The copy keeps its own text limit (the model's default, never raised): the
// rebuild appends each row with a user edit, which the limit cuts, and stops
// at the first row that did not go in whole. What fitted stays in the copy.
#include "EditModel.h"

namespace tekpal {

// Replaces the text of `printCopy` with the line text of `document`: each
// display line followed by CR LF, empty for an empty document. Throws Error
// with kPrintCopyInsertError when the copy's text limit cuts an insertion
// short. O(bytes copied + rows × log n); rows after a failure are not read.
void RebuildPrintCopy(const EditModel& document, EditModel& printCopy);

}  // namespace tekpal
