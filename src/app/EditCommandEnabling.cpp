/*
 * Keeps three actions in step with the focus, the selection and the clipboard. Clipboard changes
 * only update a cached flag; Update combines it with the focused field's state, and runs at idle,
 * before shortcuts and once at construction.
 */
#include "EditCommandEnabling.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <algorithm>

#include "Clipboard.h"
#include "EditArea.h"
#include "EventHook.h"

namespace tekpal {

EditCommandEnabling::EditCommandEnabling(const CommandActions& actions, EditArea& area, std::vector<QLineEdit*> fields,
                                         Clipboard& clipboard)
    : actions_(actions), area_(area), fields_(std::move(fields)) {
  // Called once by hand for the text already on the clipboard, then at each change, so Update need
  // not query the clipboard itself.
  const auto followClipboard = [this, &clipboard] { clipboardHasText_ = clipboard.HasText(); };
  followClipboard();
  connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, followClipboard);
  connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this, [this] {
    if (QApplication::activePopupWidget() == nullptr) Update();
  });
  // The hook runs Update and lets the event pass on, so the shortcut lookup that follows finds the
  // actions already current.
  auto* beforeShortcuts = new EventHook({QEvent::ShortcutOverride}, [this] { Update(); }, this);
  area_.installEventFilter(beforeShortcuts);
  for (QLineEdit* field : fields_) field->installEventFilter(beforeShortcuts);
  Update();
}

QWidget* EditCommandEnabling::FocusedField() const {
  QWidget* focus = QApplication::focusWidget();
  if (focus == &area_ || std::ranges::find(fields_, focus) != fields_.end()) return focus;
  return nullptr;
}

void EditCommandEnabling::Update() {
  QWidget* field = FocusedField();
  // The cast holds because FocusedField returns only the area, a member of fields_ or null; with
  // null, nothing counts as selected.
  const bool selected = field == &area_ ? area_.Model().SelectionLength() > 0
                                        : field != nullptr && static_cast<QLineEdit*>(field)->hasSelectedText();
  actions_.at(CommandId::kEditCut1)->setEnabled(selected);
  actions_.at(CommandId::kEditCopy1)->setEnabled(selected);
  actions_.at(CommandId::kEditPaste1)->setEnabled(field != nullptr && clipboardHasText_);
}

}  // namespace tekpal
