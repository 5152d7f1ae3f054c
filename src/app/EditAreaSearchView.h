#pragma once
// The main window's side of the search loops (Search.h): the edit area shows
// the match, and the notices go to the plain notice box with the find and
// replacement texts decoded for display.
#include <functional>
#include <string>

#include "Search.h"

namespace tekpal {

class Dialogs;
class EditArea;

class EditAreaSearchView : public SearchView {
 public:
  // The texts are in the document's encoding, as the search uses them. `beforeNotice`
  // runs before a notice is shown (the window brings its status up to date).
  EditAreaSearchView(EditArea& area, Dialogs& dialogs, std::string findText, std::string replaceText,
                     std::function<void()> beforeNotice = {});

  void ScrollCaretIntoView() override;
  // Focuses the edit area and makes its window the active one, while a
  // modeless dialog stays open. Activation completes only once events are
  // processed, so within one search (a Replace All asks a million times) it
  // is asked for once.
  void FocusEditArea() override;
  void ShowNotice(SearchNotice notice, long long count) override;

 private:
  EditArea& area_;
  Dialogs& dialogs_;
  std::string findText_;
  std::string replaceText_;
  std::function<void()> beforeNotice_;
  bool focused_ = false;
};

}  // namespace tekpal
