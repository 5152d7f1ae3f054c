/*
 * Turns the menu tables into Qt menus that share one set of command actions. The constructor
 * builds the format submenus first and then the bar's menus, and Create can later fill further
 * menus from the same actions and submenus. Each menu passes through AddMenuBehaviour, which
 * connects its access keys and hint reporting. The signal handlers hold copies of the callbacks,
 * so they do not reach back into this object.
 */
#include "Menus.h"

#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "AccessKeys.h"
#include "Messages.h"
#include "Utf8Text.h"

namespace tekpal {

// The actions are kept by reference, so they must outlive this object and already hold each
// command the tables name; a missing one makes at() throw.
Menus::Menus(QMenuBar& bar, const CommandActions& actions, Callbacks callbacks, QWidget* owner)
    : actions_(actions), callbacks_(std::move(callbacks)) {
  // These must exist before the loop below, because Fill looks them up with at().
  for (const tekpal::FormatMenu& menu : FormatMenus()) formatMenus_[menu.id] = CreateFormatMenu(menu, owner);
  for (const Menu& menu : MainMenus()) {
    QMenu* qmenu = bar.addMenu(Utf8(menu.caption));
    qmenu->menuAction()->setStatusTip(Utf8(LongHint(menu.hint)));
    QObject::connect(qmenu, &QMenu::aboutToShow, qmenu,
                     [hint = callbacks_.hint, qmenu] { hint(qmenu->menuAction()->statusTip()); });
    Fill(*qmenu, menu);
  }
}

// The index works as a menu position because a format submenu holds just its choices, in table
// order. It must be in range, as QList::at does not throw.
QAction* Menus::FormatAction(FormatMenuId id, std::size_t index) const {
  return formatMenus_.at(id)->actions().at(static_cast<qsizetype>(index));
}

QMenu* Menus::Create(const Menu& menu, QWidget* parent) const {
  auto* qmenu = new QMenu(parent);
  Fill(*qmenu, menu);
  return qmenu;
}

void Menus::Fill(QMenu& qmenu, const Menu& menu) const {
  qmenu.setObjectName(QString::fromLatin1(menu.name));
  for (const MenuItem& item : menu.items) {
    // An item with neither a command nor a submenu becomes a separator.
    if (item.command) {
      qmenu.addAction(actions_.at(*item.command));
    } else if (item.submenu) {
      // Adding a submenu does not transfer ownership; it stays with the parent given at creation.
      qmenu.addMenu(formatMenus_.at(*item.submenu));
    } else {
      qmenu.addSeparator()->setObjectName(QString::fromLatin1(item.name));
    }
  }
  AddMenuBehaviour(qmenu);
}

QMenu* Menus::CreateFormatMenu(const tekpal::FormatMenu& menu, QWidget* parent) const {
  auto* qmenu = new QMenu(Utf8(menu.caption), parent);
  qmenu->setObjectName(QString::fromLatin1(menu.name));
  qmenu->menuAction()->setStatusTip(Utf8(LongHint(menu.hint)));
  auto* group = new QActionGroup(qmenu);
  const std::span<const std::u8string_view> names = ChoiceNames(menu.choices);
  for (std::size_t index = 0; index < names.size(); ++index) {
    QAction* action = group->addAction(Utf8(names[index]));
    action->setCheckable(true);
    action->setStatusTip(Utf8(FormatText(menu.itemHint, {names[index]})));
    // Listening to triggered rather than toggled means that setting a check mark from code does
    // not run the callback, while picking the item already checked still does.
    QObject::connect(action, &QAction::triggered, qmenu, [choose = callbacks_.choose, id = menu.id, index] {
      choose(id, index);
    });
  }
  qmenu->addActions(group->actions());
  AddMenuBehaviour(*qmenu);
  return qmenu;
}

void Menus::AddMenuBehaviour(QMenu& qmenu) const {
  qmenu.setToolTipsVisible(false);
  // A command action can sit in several menus and has one text, so the keys are worked out anew
  // for the menu being opened.
  QObject::connect(&qmenu, &QMenu::aboutToShow, &qmenu, [menu = &qmenu] {
    std::vector<std::u8string> captions;
    const QList<QAction*> items = menu->actions();
    for (const QAction* action : items) {
      // Separators keep an empty entry so that positions match: with item, separator, item, the
      // second item's caption is at index 2 in both lists.
      captions.push_back(action->isSeparator() ? std::u8string() : InterfaceText(action->text()));
    }
    const std::vector<std::u8string> keyed = WithAccessKeys(captions);
    for (qsizetype i = 0; i < items.size(); ++i) {
      if (!items[i]->isSeparator()) items[i]->setText(Utf8(keyed[static_cast<std::size_t>(i)]));
    }
  });
  QObject::connect(&qmenu, &QMenu::hovered, &qmenu, [hint = callbacks_.hint](QAction* action) { hint(action->statusTip()); });
  QObject::connect(&qmenu, &QMenu::aboutToHide, &qmenu, [hint = callbacks_.hint] { hint(QString()); });
}

}  // namespace tekpal
