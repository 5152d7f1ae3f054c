/*
 * Tests an object against a small table of bar types and gives Qt an accessible interface with the
 * matching role.
 */
#include "AccessibleRoles.h"

#include <QAccessibleWidget>

#include "StatusBar.h"
#include "ToolBar.h"

namespace tekpal {
namespace {

template <class Bar>
bool Is(QObject* object) {
  return qobject_cast<Bar*>(object) != nullptr;
}

struct BarRole {
  bool (*is)(QObject*);
  QAccessible::Role role;
};
constexpr BarRole kBarRoles[] = {
    {Is<ToolBar>, QAccessible::ToolBar},
    {Is<StatusBar>, QAccessible::StatusBar},
};

QAccessibleInterface* Create(const QString&, QObject* object) {
  for (const BarRole& bar : kBarRoles) {
    if (bar.is(object)) return new QAccessibleWidget(static_cast<QWidget*>(object), bar.role);
  }
  // Null lets Qt go on to its other factories, so other widgets keep their usual interface.
  return nullptr;
}

}  // namespace

void InstallAccessibleRoles() {
  // The static's initialiser runs once, so later calls install nothing more.
  static const bool installed = [] {
    QAccessible::installFactory(Create);
    return true;
  }();
  (void)installed;
}

}  // namespace tekpal
