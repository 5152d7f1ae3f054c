/*
 * Places five labels and a size grip by hand, without a layout. A new text for panel 2, 3 or 4
 * runs the same placement as a resize, since their widths depend on one another's texts. Panel 4's
 * label may hold a shortened text, so the whole one is kept in manuscriptText_ and shortened
 * afresh from there at each placement.
 */
#include "StatusBar.h"

#include <QLabel>
#include <QMouseEvent>
#include <QSizeGrip>
#include <algorithm>

#include "AccessibleRoles.h"
#include "Messages.h"
#include "Utf8Text.h"

namespace tekpal {

StatusBar::StatusBar(QWidget* parent) : QWidget(parent) {
  setFixedHeight(kHeight);
  InstallAccessibleRoles();
  for (std::size_t i = 0; i < panels_.size(); ++i) {
    auto* panel = new QLabel(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setAlignment((i == 0 || i == kFormatPanel ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    panel->setTextFormat(Qt::PlainText);
    panel->setIndent(2);
    panels_[i] = panel;
  }
  // Its text is its accessible name, read as it changes; the description says what it is.
  panels_[kFormatPanel]->setAccessibleDescription(Utf8(kFormatPanelDescription));
  panels_[kManuscriptPanel]->setAccessibleDescription(Utf8(kManuscriptPanelDescription));
  // QLabel has no click signal, so the bar watches this label's mouse events.
  panels_[kManuscriptPanel]->installEventFilter(this);
  grip_ = new QSizeGrip(this);
}

void StatusBar::SetPanelText(int panel, const QString& text) {
  if (panel == kManuscriptPanel) {
    // Compared with the whole text, as the label's own may be cut.
    if (text == manuscriptText_) return;
    manuscriptText_ = text;
    panels_[panel]->setToolTip(text);
    panels_[panel]->setAccessibleName(text);
  } else {
    if (panels_[panel]->text() == text) return;
    panels_[panel]->setText(text);
  }
  if (panel != 0 && panel != 1) resizeEvent(nullptr);  // panels 2 to 4 share their room by their texts
}

// With a text 50 pixels wide, an indent of 2 and a frame of 1: 50 + 4 + 2 + 4 = 60.
int StatusBar::WidthFor(const QLabel& panel, const QString& text) const {
  return panel.fontMetrics().horizontalAdvance(text) + 2 * panel.indent() + 2 * panel.frameWidth() + 4;
}

// A release counts only inside the panel, so dragging off it before letting go cancels the click.
bool StatusBar::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
      panels_[kManuscriptPanel]->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
    emit manuscriptPanelClicked();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

QString StatusBar::PanelText(int panel) const {
  return panel == kManuscriptPanel ? manuscriptText_ : panels_[panel]->text();
}

int StatusBar::FormatPanelWidth() const {
  const QLabel& panel = *panels_[kFormatPanel];
  return WidthFor(panel, panel.text()) + grip_->sizeHint().boundedTo(QSize(kHeight, kHeight)).width();
}

void StatusBar::resizeEvent(QResizeEvent*) {
  int x = 0;
  for (std::size_t i = 0; i < kFixedWidths.size(); ++i) {
    panels_[i]->setGeometry(x, 0, kFixedWidths[i], kHeight);
    x += kFixedWidths[i];
  }
  const int formatWidth = FormatPanelWidth();
  // In a narrow window the format panel stops at the fixed panels' end, 375, and runs past the
  // right edge instead of covering them.
  const int formatX = std::max(x, width() - formatWidth);
  QLabel& manuscript = *panels_[kManuscriptPanel];
  const int lineWidth = std::max(kLinePanelWidth, WidthFor(*panels_[2], panels_[2]->text()));
  // At width 670 with a format panel of 100, formatX is 570; a line panel of 75 leaves 570 - 375 -
  // 75 = 120. A manuscript text needing 150 gets 120 and is cut.
  const int room = std::max(0, formatX - x - lineWidth);
  const int manuscriptWidth = manuscriptText_.isEmpty() ? 0 : std::min(room, WidthFor(manuscript, manuscriptText_));
  // The width for an empty text is the padding alone; taking it off leaves the pixels for letters,
  // which can be negative when there is no room.
  const int shown = manuscriptWidth - WidthFor(manuscript, QString());
  manuscript.setText(manuscript.fontMetrics().elidedText(manuscriptText_, Qt::ElideRight, std::max(0, shown)));
  const int manuscriptX = formatX - manuscriptWidth;
  panels_[2]->setGeometry(x, 0, manuscriptX - x, kHeight);
  manuscript.setGeometry(manuscriptX, 0, manuscriptWidth, kHeight);
  panels_[kFormatPanel]->setGeometry(formatX, 0, formatWidth, kHeight);
  const QSize grip = grip_->sizeHint().boundedTo(QSize(kHeight, kHeight));
  grip_->setGeometry(width() - grip.width(), kHeight - grip.height(), grip.width(), grip.height());
  // The grip overlaps the format panel's right end, so it must be on top to be seen and dragged.
  grip_->raise();
}

}  // namespace tekpal
