#pragma once
// One of the two read-only fields of the counter on the toolbar: black, bold
// Gothic, no frame, arrow pointer, no context menu at all, not a tab stop.
// A left press takes the focus (its caret stays hidden); `clicked` fires only
// when the left button is pressed and released inside the field.
#include <QLineEdit>

namespace tekpal {

class CounterDisplay : public QLineEdit {
  Q_OBJECT
 public:
  CounterDisplay(Qt::Alignment alignment, QWidget* parent);
  void SetTextColor(const QColor& color);

 signals:
  void pressed();
  void clicked();

 protected:
  bool event(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  bool leftDown_ = false;
};

}  // namespace tekpal
