#pragma once
// The status bar: three sunken panels, 240 and 135 pixels wide and the last
// reaching the right end, with a size grip. Panel 0 shows hints (left
// aligned); panels 1 and 2 the caret's position (right aligned).
#include <QWidget>
#include <array>

class QLabel;
class QSizeGrip;

namespace tekpal {

class StatusBar : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 17;
  static constexpr std::array<int, 2> kFixedWidths = {240, 135};

  explicit StatusBar(QWidget* parent);
  void SetPanelText(int panel, const QString& text);
  QString PanelText(int panel) const;
  QLabel* Panel(int panel) const { return panels_[panel]; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::array<QLabel*, 3> panels_{};
  QSizeGrip* grip_ = nullptr;
};

}  // namespace tekpal
