#include "StatusBar.h"

#include <QLabel>
#include <QSizeGrip>

#include "AccessibleRoles.h"

namespace tekpal {

StatusBar::StatusBar(QWidget* parent) : QWidget(parent) {
  setFixedHeight(kHeight);
  InstallAccessibleRoles();
  for (std::size_t i = 0; i < panels_.size(); ++i) {
    auto* panel = new QLabel(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setAlignment((i == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    panel->setTextFormat(Qt::PlainText);
    panel->setIndent(2);
    panels_[i] = panel;
  }
  grip_ = new QSizeGrip(this);
}

void StatusBar::SetPanelText(int panel, const QString& text) { panels_[panel]->setText(text); }

QString StatusBar::PanelText(int panel) const { return panels_[panel]->text(); }

void StatusBar::resizeEvent(QResizeEvent*) {
  int x = 0;
  for (std::size_t i = 0; i < kFixedWidths.size(); ++i) {
    panels_[i]->setGeometry(x, 0, kFixedWidths[i], kHeight);
    x += kFixedWidths[i];
  }
  panels_[2]->setGeometry(x, 0, std::max(0, width() - x), kHeight);
  const QSize grip = grip_->sizeHint().boundedTo(QSize(kHeight, kHeight));
  grip_->setGeometry(width() - grip.width(), kHeight - grip.height(), grip.width(), grip.height());
  grip_->raise();
}

}  // namespace tekpal
