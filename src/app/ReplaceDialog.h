#pragma once
// The modeless find/replace dialog: a find field, a replacement field, and
// the buttons Find Next, Replace, Replace All and Cancel; no case, whole-word
// or direction controls. The three action buttons are available only while
// the find field holds text. Each field takes at most kMaxTextBytes bytes once
// encoded in the document's encoding: an insertion that would pass the limit is cut
// from its end, so typing stops there.
//
// The dialog lives for the whole run: Cancel, Esc and the close box only hide
// it, so the texts typed last are there when it opens again.
//
// Position: one point in screen coordinates, the window's top-left corner,
// unset at first. It is the point last given by SetPosition, or where the
// window stood when it was last closed.
#include <QDialog>
#include <functional>
#include <optional>
#include <string>

#include "TextFormat.h"

class QLineEdit;
class QPushButton;

namespace tekpal {

class ReplaceDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kMaxTextBytes = 255;

  // `encoding` tells the document's encoding whenever the fields are measured or read.
  ReplaceDialog(QWidget* parent, std::function<Encoding()> encoding);

  // The fields' texts in the document's encoding.
  std::string FindText() const;
  std::string ReplaceText() const;

  // Takes `topLeft` as the position; an open dialog moves there at once,
  // without being activated, but only when the point differs from the last.
  void SetPosition(QPoint topLeft);
  // Opens the dialog at its position, or brings the open dialog to the front.
  void Execute();

  QLineEdit& FindField() const { return *findField_; }
  QLineEdit& ReplaceField() const { return *replaceField_; }
  QPushButton& FindNextButton() const { return *findNext_; }
  QPushButton& ReplaceButton() const { return *replace_; }
  QPushButton& ReplaceAllButton() const { return *replaceAll_; }

 signals:
  void findRequested();               // Find Next
  void replaceRequested(bool all);    // Replace, or Replace All

 protected:
  void done(int result) override;

 private:
  void MoveFrameTo(QPoint topLeft);
  std::function<Encoding()> encoding_;
  QLineEdit* findField_;
  QLineEdit* replaceField_;
  QPushButton* findNext_;
  QPushButton* replace_;
  QPushButton* replaceAll_;
  std::optional<QPoint> position_;
};

}  // namespace tekpal
