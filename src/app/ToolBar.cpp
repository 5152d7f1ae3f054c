/*
 * Turns the toolbar table into child widgets at fixed places and draws the strip's top edge.
 * Buttons take their state and clicks from the QAction objects passed in, and are kept by command
 * for later lookup. The counter item becomes a sunken frame holding two displays, which the owner
 * reaches through Memo1() and Memo2(). Items of other kinds create no widget; their gap comes from
 * the x of the next item.
 */
#include "ToolBar.h"

#include <QAction>
#include <QPainter>
#include <QToolButton>

#include "AccessKeys.h"
#include "AccessibleRoles.h"
#include "CounterDisplay.h"
#include "Pictures.h"
#include "ToolTipStyle.h"
#include "Utf8Text.h"

namespace tekpal {

ToolBar::ToolBar(const std::map<CommandId, QAction*>& actions, QWidget* parent) : QWidget(parent) {
  setFixedHeight(kHeight);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Button);
  InstallAccessibleRoles();
  for (const ToolItem& item : ToolbarItems()) {
    if (item.kind == ToolKind::kButton) {
      auto* button = new QToolButton(this);
      button->setObjectName(QString::fromLatin1(item.name));
      // Every button's command needs an entry in `actions`; a missing one throws
      // std::out_of_range.
      QAction* action = actions.at(*item.command);
      button->setDefaultAction(action);
      // Read out as the command's words, without the menu's "(&N)".
      button->setAccessibleName(Utf8(CaptionWithoutAccessKey(CommandFor(*item.command).caption)));
      if (item.image != CommandFor(*item.command).image) {
        // The print command has no picture of its own; its button keeps one
        // when a change of the action would take the action's (none).
        const QIcon icon = Picture(item.image);
        // Must come after setDefaultAction, which gives the button the action's own icon.
        button->setIcon(icon);
        // With the button as context, the connection ends when the button is destroyed.
        connect(action, &QAction::changed, button, [button, icon] { button->setIcon(icon); });
      }
      button->setAutoRaise(true);
      // A click leaves the keyboard focus where it was, so typing can go on.
      button->setFocusPolicy(Qt::NoFocus);
      button->setToolButtonStyle(Qt::ToolButtonIconOnly);
      button->setGeometry(item.x, kToolButtonY, kToolButtonWidth, kToolButtonHeight);
      button->setToolTipDuration(kToolTipDuration);
      buttons_[*item.command] = button;
    } else if (item.kind == ToolKind::kCounter) {
      auto* panel1 = new QFrame(this);
      panel1->setObjectName(QStringLiteral("Panel1"));
      panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      panel1->setGeometry(item.x, kToolButtonY, 147, 22);
      memo1_ = new CounterDisplay(Qt::AlignRight, panel1);
      memo1_->setObjectName(QStringLiteral("Memo1"));
      // Coordinates inside panel1, not the toolbar.
      memo1_->setGeometry(2, 2, 95, 18);
      memo2_ = new CounterDisplay(Qt::AlignLeft, panel1);
      memo2_->setObjectName(QStringLiteral("Memo2"));
      memo2_->setGeometry(95, 2, 50, 18);
      for (CounterDisplay* memo : {memo1_, memo2_}) memo->setToolTipDuration(kToolTipDuration);
    }
  }
}

// An etched line along the top edge.
void ToolBar::paintEvent(QPaintEvent*) {
  // The dark line at y 0 and the light one at y 1 together look engraved; the background is
  // already filled by then.
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::Dark));
  painter.drawLine(0, 0, width(), 0);
  painter.setPen(palette().color(QPalette::Light));
  painter.drawLine(0, 1, width(), 1);
}

}  // namespace tekpal
