#pragma once
// The window's actions, one per row of the command table, each with the row's
// caption, picture, tooltip, status tip and Ctrl shortcut, checkable for a
// check item's command; menu items and toolbar buttons share them. Triggering
// one runs `run` with its command. Building them is O(commands).
#include <functional>
#include <map>

#include "CommandTable.h"

class QAction;
class QObject;

namespace tekpal {

using CommandActions = std::map<CommandId, QAction*>;

CommandActions CreateCommandActions(QObject* owner, const std::function<void(CommandId)>& run);

}  // namespace tekpal
