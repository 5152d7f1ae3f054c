#include "Search.h"

namespace tekpal {

namespace {

ByteOffset SearchStart(const EditModel& model) {
  return model.SelectionLength() != 0 ? model.SelectionStart() + model.SelectionLength() : 0;
}

ByteOffset SearchFrom(const EditModel& model, ByteOffset start, std::string_view findText) {
  const ByteOffset end = model.Length();
  return model.FindForward(findText, start, end);
}

// Within a Replace All run (`inRun`) the display lines are held, so the caret
// is scrolled into view once, when the run's batch ends.
void SelectMatch(EditModel& model, SearchView& view, ByteOffset match, std::string_view findText, bool inRun) {
  if (!inRun) view.ScrollCaretIntoView();
  view.FocusEditArea();
  model.SetSelectionStart(match);
  model.SetSelectionLength(static_cast<ByteOffset>(findText.size()));
}

// Replaces a non-empty selection and selects the next match after it; the
// answer is whether there was one.
bool ReplaceStep(EditModel& model, SearchView& view, std::string_view findText, std::string_view replaceText,
                 bool inRun) {
  ByteOffset start = 0;
  if (model.SelectionLength() != 0) {
    model.ReplaceSelection(replaceText);
    start = model.SelectionStart() + model.SelectionLength();  // just after the inserted text
  }
  const ByteOffset match = SearchFrom(model, start, findText);
  if (match < 0) return false;
  SelectMatch(model, view, match, findText, inRun);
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
  SelectMatch(model, view, match, findText, false);
}

void Replace(EditModel& model, SearchView& view, std::string_view findText, std::string_view replaceText) {
  if (!ReplaceStep(model, view, findText, replaceText, false)) view.ShowNotice(SearchNotice::kNotFound, 0);
}

void ReplaceAll(EditModel& model, SearchView& view, std::string_view findText, std::string_view replaceText) {
  long long count = 0;
  // The document itself is checked, the same bytes the loop searches.
  if (SearchFrom(model, 0, findText) < 0) return view.ShowNotice(SearchNotice::kAbsent, 0);
  {
    // One re-wrap for the run: per step, a long paragraph would be re-wrapped to its end.
    EditModel::EditBatch batch(model);
    while (ReplaceStep(model, view, findText, replaceText, true)) ++count;
  }
  view.ShowNotice(SearchNotice::kReplaced, count);
}

}  // namespace tekpal
