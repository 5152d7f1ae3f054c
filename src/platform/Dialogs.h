#pragma once
// The modal boxes and file dialogs the main window asks the user through. The
// Qt implementation shows real boxes; tests script the answers, so no test
// ever waits in a modal loop.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "NativePath.h"

namespace tekpal {

// A file dialog's settings and what it remembers between showings.
struct FileDialogRequest {
  QStringList filters;        // shown texts, each ending in its "(pattern)"
  int filterIndex = 1;        // 1-based, the filter to preselect
  NativePath path;            // empty for none
  QString defaultSuffix;      // appended to a new name typed without an extension
};

struct FileDialogAnswer {
  NativePath path;  // the full path chosen
  int filterIndex = 1;
};

// The manuscript counts box: a heading, a choice of sheet sizes, and the
// details (label, value) for the size chosen, asked again at each choice.
struct ManuscriptCountsRequest {
  QString heading;
  QStringList sizeNames;
  int sizeIndex = 0;
  std::function<QList<QPair<QString, QString>>(int sizeIndex)> details;
};

class Dialogs {
 public:
  enum class Answer { kYes, kNo, kCancel };

  virtual ~Dialogs() = default;
  // Error box: application title, error icon, OK.
  virtual void ShowErrorBox(const QString& text) = 0;
  // Error dialog: title "エラー", error icon, OK.
  virtual void ShowErrorDialog(const QString& text) = 0;
  // Plain notice: application title, no icon, OK.
  virtual void ShowNotice(const QString& text) = 0;
  // Confirmation dialog: "確認", question icon, Yes / No / Cancel, Yes default,
  // Esc and the close box answer Cancel.
  virtual Answer Confirm(const QString& text) = 0;
  virtual std::optional<FileDialogAnswer> AskOpenFile(const FileDialogRequest& request) = 0;
  virtual std::optional<FileDialogAnswer> AskSaveFile(const FileDialogRequest& request) = 0;
  // The manuscript counts box, modal, with a close button; answers the size
  // chosen when it closed.
  virtual int ShowManuscriptCounts(const ManuscriptCountsRequest& request) = 0;
  // The system's question alert sound.
  virtual void QuestionBeep() = 0;
};

}  // namespace tekpal
