#pragma once
// The toolbar: a 30-pixel strip with 23 x 22 buttons, 8-pixel separators and
// the counter panel at the places the toolbar table gives. Items are placed
// at fixed x positions and never wrap: what does not fit is cut off.
#include <QFrame>
#include <QWidget>
#include <map>
#include <string_view>

#include "CommandTable.h"

class QAction;
class QToolButton;

namespace tekpal {

class CounterDisplay;

class ToolBar : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 30;

  // `actions` holds one action per command; each button is bound to its
  // command's action and shows the tool bar row's picture.
  ToolBar(const std::map<CommandId, QAction*>& actions, QWidget* parent);

  CounterDisplay& Memo1() const { return *memo1_; }
  CounterDisplay& Memo2() const { return *memo2_; }
  // The button of a command the tool bar holds (std::out_of_range for another).
  QToolButton* Button(CommandId command) const { return buttons_.at(command); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::map<CommandId, QToolButton*> buttons_;
  CounterDisplay* memo1_ = nullptr;
  CounterDisplay* memo2_ = nullptr;
};

}  // namespace tekpal
