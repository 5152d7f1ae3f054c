/*
 * Finds and replaces text through the model's selection, which carries the position from one call
 * to the next. A search step runs forward from the end of the selection to the end of the
 * document, and its match becomes the new selection. A replace step overwrites whatever is
 * selected, then looks for the next match.
 */
#include "Search.h"

namespace tekpal {

namespace {

// With no selection the search starts at the top, not at the caret; a selection of 3 bytes at 4
// gives 7.
ByteOffset SearchStart(const EditModel& model) {
  return model.SelectionLength() != 0 ? model.SelectionStart() + model.SelectionLength() : 0;
}

ByteOffset SearchFrom(const EditModel& model, ByteOffset start, std::string_view findText) {
  const ByteOffset end = model.Length();
  return model.FindForward(findText, start, end);
}

void SelectMatch(EditModel& model, SearchView& view, ByteOffset match, std::string_view findText) {
  view.ScrollCaretIntoView();
  view.FocusEditArea();
  model.SetSelectionStart(match);
  model.SetSelectionLength(static_cast<ByteOffset>(findText.size()));
}

// Replaces a non-empty selection and selects the next match after it; the
// answer is whether there was one.
bool ReplaceStep(EditModel& model, SearchView& view, std::string_view findText, std::string_view replaceText) {
  ByteOffset start = 0;
  if (model.SelectionLength() != 0) {
    model.ReplaceSelection(replaceText);
    start = model.SelectionStart() + model.SelectionLength();  // just after the inserted text
  }
  // Searching past the inserted text lets ReplaceAll finish when the replacement contains the
  // search text, as with "a" to "aa".
  const ByteOffset match = SearchFrom(model, start, findText);
  if (match < 0) return false;
  SelectMatch(model, view, match, findText);
  return true;
}

}  // namespace

void FindNext(EditModel& model, SearchView& view, std::string_view findText) {
  const ByteOffset match = SearchFrom(model, SearchStart(model), findText);
  if (match < 0) {
    view.ShowNotice(SearchNotice::kNotFound, 0);
    model.SetSelectionStart(0);
    return;
  }
  SelectMatch(model, view, match, findText);
}

// With nothing selected, this only selects a match; the next call replaces it. The notice may also
// follow a replacement, when no later match remains.
void Replace(EditModel& model, SearchView& view, std::string_view findText, std::string_view replaceText) {
  if (!ReplaceStep(model, view, findText, replaceText)) view.ShowNotice(SearchNotice::kNotFound, 0);
}

void ReplaceAll(EditModel& model, SearchView& view, std::string_view findText, std::string_view replaceText) {
  // Counts matches selected: with two matches and no initial selection, the third step replaces
  // the second match, finds none and leaves 2.
  long long count = 0;
  // The document itself is checked, the same bytes the loop searches.
  if (SearchFrom(model, 0, findText) < 0) return view.ShowNotice(SearchNotice::kAbsent, 0);
  while (ReplaceStep(model, view, findText, replaceText)) ++count;
  view.ShowNotice(SearchNotice::kReplaced, count);
}

}  // namespace tekpal
