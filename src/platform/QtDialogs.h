#pragma once
// Dialogs shown with Qt: message boxes centred on the screen, file dialogs that
// answer native byte paths.
#include "Dialogs.h"

namespace tekpal {

class QtDialogs : public Dialogs {
 public:
  void ShowErrorBox(const QString& text) override;
  void ShowErrorDialog(const QString& text) override;
  void ShowNotice(const QString& text) override;
  Answer Confirm(const QString& text) override;
  std::optional<FileDialogAnswer> AskOpenFile(const FileDialogRequest& request) override;
  std::optional<FileDialogAnswer> AskSaveFile(const FileDialogRequest& request) override;
  int ShowManuscriptCounts(const ManuscriptCountsRequest& request) override;
  void QuestionBeep() override;
};

}  // namespace tekpal
