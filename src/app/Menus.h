#pragma once
// The menu bar's menus with the File menu's format submenus, and menus off the
// bar (the right-click menu), filled from the menu tables with the window's
// actions. Every menu gives its items access keys each time it opens and
// reports the hint of its highlighted item (an empty one when it closes)
// through `hint`; a title's hint is reported as its menu opens. A format
// submenu has one checkable item per choice, exclusive (radio style);
// choosing one runs `choose` with the submenu and the item's index. Building
// is O(items).
#include <QString>
#include <cstddef>
#include <functional>
#include <map>

#include "CommandActions.h"
#include "CommandTable.h"

class QMenu;
class QMenuBar;
class QWidget;

namespace tekpal {

class Menus {
 public:
  struct Callbacks {
    std::function<void(FormatMenuId, std::size_t)> choose;
    std::function<void(const QString&)> hint;
  };

  // Fills `bar` with MainMenus(); the menus belong to `owner`.
  Menus(QMenuBar& bar, const CommandActions& actions, Callbacks callbacks, QWidget* owner);

  QMenu& FormatMenu(FormatMenuId id) const { return *formatMenus_.at(id); }
  // The format submenu's item for the choice at `index` (kCharsets' or kLineBreaks' order).
  QAction* FormatAction(FormatMenuId id, std::size_t index) const;
  // A menu filled from `menu`, owned by `parent`.
  QMenu* Create(const Menu& menu, QWidget* parent) const;

 private:
  void Fill(QMenu& qmenu, const Menu& menu) const;
  QMenu* CreateFormatMenu(const tekpal::FormatMenu& menu, QWidget* parent) const;
  void AddMenuBehaviour(QMenu& qmenu) const;

  const CommandActions& actions_;
  Callbacks callbacks_;
  std::map<FormatMenuId, QMenu*> formatMenus_;
};

}  // namespace tekpal
