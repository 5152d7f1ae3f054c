#pragma once
// The About box: product name, version, a notice and a short description
// beside the logo, with one OK button. Created once at start and kept hidden
// between showings; centred on the screen at its first showing only.
#include <QDialog>

class QLabel;

class TAboutBox : public QDialog {
  Q_OBJECT
 public:
  explicit TAboutBox(QWidget* parent = nullptr);

  // Shows the box modally; it opens where it was last closed.
  void ShowModal();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool shownBefore_ = false;
};
