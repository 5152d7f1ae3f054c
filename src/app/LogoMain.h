#pragma once
// The main window.
#include <QMainWindow>

class TTekpalForm : public QMainWindow {
  Q_OBJECT
 public:
  explicit TTekpalForm(QWidget* parent = nullptr);
};
