#pragma once
// The primary screen as the main window places itself on it.
#include <QRect>

namespace tekpal {

class Screen {
 public:
  virtual ~Screen() = default;
  virtual QRect Geometry() const = 0;  // the whole screen
  virtual QRect WorkArea() const = 0;  // less the desktop's panels
  virtual QRect VirtualDesktop() const = 0;  // every screen together
};

// The primary QScreen.
class QtScreen : public Screen {
 public:
  QRect Geometry() const override;
  QRect WorkArea() const override;
  QRect VirtualDesktop() const override;
};

}  // namespace tekpal
