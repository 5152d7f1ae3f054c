#pragma once
// The find/replace dialog's three operations over the edit model: Find Next,
// Replace and Replace All. Every search runs forward, case-sensitively and on
// character boundaries (EditModel::FindForward), from a start offset to the end
// of the document; there is no search state besides the model's selection.
//
// Start offset: the upper end of the selection when it is not empty, else 0
// (wherever the caret stands). A match at m is shown in four steps, in order:
// scroll the caret (where it still is) into view, focus the edit area, set the
// selection start to m, set the selection length to the find text's length.
//
// Texts are in the document's encoding; the find text is never empty (the dialog
// offers no button while its find field is empty; an empty one finds nothing).
// Replacements go through EditModel::ReplaceSelection: not recorded for undo,
// and they clear the undo history.
//
// Costs (n = document bytes, r = the range searched):
//   FindNext, Replace ........... O(r), a memory scan, plus one edit
//   ReplaceAll .................. O(n + matches log n) in one pass, whatever
//                                 the line lengths: each search starts after
//                                 the previous replacement, each step's edit
//                                 and selection changes cost O(log n) plus
//                                 the view's refresh, and the display lines
//                                 are re-wrapped once, at the end of the run.
#include <string_view>

#include "EditModel.h"

namespace tekpal {

// The three notices, each modal; the view builds their texts from the find
// and replacement texts it holds.
enum class SearchNotice {
  kNotFound,  // Find Next or Replace found nothing from its start to the end
  kAbsent,    // Replace All: the find text is nowhere in the document
  kReplaced,  // Replace All ended; `count` matches were found and selected
};

// What a search needs besides the model: the edit area's share of showing a
// match, and the notices.
class SearchView {
 public:
  virtual ~SearchView() = default;
  virtual void ScrollCaretIntoView() = 0;
  virtual void FocusEditArea() = 0;
  // Returns when the user has closed the notice. `count` is 0 but for kReplaced.
  virtual void ShowNotice(SearchNotice notice, long long count) = 0;
};

// Find Next: selects the first match after the start offset; when there is
// none, shows kNotFound and puts the caret at 0, so the next search starts at
// the top.
void FindNext(EditModel& model, SearchView& view, std::string_view findText);

// Replace: replaces a non-empty selection (whatever it holds) by
// `replaceText`, then selects the next match after it, or shows kNotFound and
// leaves the caret where it is.
void Replace(EditModel& model, SearchView& view, std::string_view findText, std::string_view replaceText);

// Replace All: shows kAbsent and changes nothing when the find text is nowhere
// in the document. Otherwise repeats Replace without its notice until a search
// finds nothing, then shows kReplaced with the number of matches it selected.
// A selection standing at the start is replaced first, uncounted; the last
// match selected is replaced by the pass whose search then fails. Each search
// starts after the text just inserted, so the run ends even when the
// replacement contains the find text. The run is one EditModel::EditBatch:
// its steps do not scroll; the caret is scrolled into view once, as the
// batch ends, before the notice.
void ReplaceAll(EditModel& model, SearchView& view, std::string_view findText, std::string_view replaceText);

}  // namespace tekpal
