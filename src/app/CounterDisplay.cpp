#include "CounterDisplay.h"

#include <QMouseEvent>

namespace tekpal {

CounterDisplay::CounterDisplay(Qt::Alignment alignment, QWidget* parent) : QLineEdit(parent) {
  setReadOnly(true);
  setFrame(false);
  setAlignment(alignment | Qt::AlignVCenter);
  setFocusPolicy(Qt::ClickFocus);
  setContextMenuPolicy(Qt::PreventContextMenu);
  setCursor(Qt::ArrowCursor);
  setTextMargins(0, 0, 0, 0);
  QFont font(QStringLiteral("IPAPGothic"));
  font.setPixelSize(15);
  font.setBold(true);
  setFont(font);
  QPalette p = palette();
  p.setColor(QPalette::Base, Qt::black);
  setPalette(p);
}

void CounterDisplay::SetTextColor(const QColor& color) {
  if (palette().color(QPalette::Text) == color) return;  // a new palette costs a full restyle
  QPalette p = palette();
  p.setColor(QPalette::Text, color);
  setPalette(p);
}

// A read-only field keeps none of the window's shortcuts for itself: Ctrl+U
// undoes in the document, and cut, copy and paste are the window's commands.
bool CounterDisplay::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    event->ignore();
    return true;
  }
  return QLineEdit::event(event);
}

void CounterDisplay::mousePressEvent(QMouseEvent* event) {
  QLineEdit::mousePressEvent(event);
  leftDown_ = event->button() == Qt::LeftButton;
  emit pressed();
}

void CounterDisplay::mouseReleaseEvent(QMouseEvent* event) {
  QLineEdit::mouseReleaseEvent(event);
  const bool click = leftDown_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  leftDown_ = false;
  if (click) emit clicked();
}

// The second press of a double-click is a press, never a click of its own.
void CounterDisplay::mouseDoubleClickEvent(QMouseEvent* event) {
  QLineEdit::mouseDoubleClickEvent(event);
  leftDown_ = false;
  emit pressed();
}

}  // namespace tekpal
