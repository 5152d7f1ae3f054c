#pragma once
// Whether Cut, Copy and Paste can act now. They act on the edit field with the
// keyboard focus in the active window: the edit area, or one of the read-only
// counter fields. Cut and Copy need a selection there, Paste text on the
// clipboard. Worked out whenever the program falls idle (not while a menu is
// open: its items keep what they showed when it opened), and once more before
// a shortcut is looked up in one of the fields. Each update is O(1).
#include <QObject>
#include <vector>

#include "CommandActions.h"

class QLineEdit;
class QWidget;

namespace tekpal {

class Clipboard;
class EditArea;

class EditCommandEnabling : public QObject {
 public:
  // The actions, the area, the fields and the clipboard outlive this.
  EditCommandEnabling(const CommandActions& actions, EditArea& area, std::vector<QLineEdit*> fields,
                      Clipboard& clipboard);

  // Enables and disables the three actions for the state as it is now.
  void Update();
  // The edit area or a field if it has the focus in the active window, else null.
  QWidget* FocusedField() const;
  // Follows the clipboard's changes.
  bool ClipboardHasText() const { return clipboardHasText_; }

 private:
  const CommandActions& actions_;
  EditArea& area_;
  std::vector<QLineEdit*> fields_;
  bool clipboardHasText_ = false;
};

}  // namespace tekpal
