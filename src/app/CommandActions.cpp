/*
 * Turns the command table into QActions that `owner` owns as their parent; the returned map holds
 * plain pointers, valid no longer than that owner.
 */
#include "CommandActions.h"

#include <QAction>

#include "Pictures.h"
#include "Utf8Text.h"

namespace tekpal {

CommandActions CreateCommandActions(QObject* owner, const std::function<void(CommandId)>& run) {
  CommandActions actions;
  for (const Command& command : Commands()) {
    auto* action = new QAction(Utf8(command.caption), owner);
    action->setObjectName(QString::fromLatin1(command.name));
    action->setIcon(Picture(command.image));
    action->setToolTip(Utf8(ToolTip(command)));
    action->setStatusTip(Utf8(LongHint(command.hint)));
    action->setCheckable(command.kind == CommandKind::kCheck);
    if (command.shortcutKey != '\0') {
      // Qt's key codes for letters equal upper-case ASCII, so 'S' (0x53) gives Ctrl+S.
      action->setShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(command.shortcutKey)));
      action->setShortcutContext(Qt::WindowShortcut);
    }
    // Each connection keeps its own copy of `run`, so the caller's function object may go after
    // this call.
    QObject::connect(action, &QAction::triggered, owner, [run, id = command.id] { run(id); });
    actions[command.id] = action;
  }
  return actions;
}

}  // namespace tekpal
