#pragma once
// The status bar: five sunken panels with a size grip. Panel 0 (240 pixels)
// shows hints, left aligned; panels 1 (135 pixels) and 2 (the rest) the
// caret's position, right aligned; panel 3, at the right end, the document's
// character set and line-break style, as wide as its text (it changes only
// with the document's format); panel 4, the manuscript counts, just left of it, as wide as
// its text where panel 2 keeps room for its own (its designed 75 pixels at
// least). Where panel 4 has less room it shows the start of its text and
// "…", its whole text being its tooltip and its accessible name. A click on
// panel 4 asks for the counts' details.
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
  static constexpr int kFormatPanel = 3;
  static constexpr int kManuscriptPanel = 4;
  static constexpr int kLinePanelWidth = 75;

  explicit StatusBar(QWidget* parent);
  void SetPanelText(int panel, const QString& text);
  QString PanelText(int panel) const;
  QLabel* Panel(int panel) const { return panels_[panel]; }
  // Panel 3's width: its text in its font, its margins and the size grip.
  int FormatPanelWidth() const;

 signals:
  void manuscriptPanelClicked();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The width a panel needs to show `text` whole.
  int WidthFor(const QLabel& panel, const QString& text) const;

  std::array<QLabel*, 5> panels_{};
  QString manuscriptText_;  // panel 4's whole text
  QSizeGrip* grip_ = nullptr;
};

}  // namespace tekpal
