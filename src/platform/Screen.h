#pragma once
// The primary screen as the main window places itself on it.
#include <QRect>

namespace tekpal {

class Screen {
 public:
  virtual ~Screen() = default;
  virtual QRect Geometry() const = 0;  // the whole screen
  virtual QRect WorkArea() const = 0;  // less the desktop's panels
};

// The primary QScreen.
class QtScreen : public Screen {
 public:
  QRect Geometry() const override;
  QRect WorkArea() const override;
};

}  // namespace tekpal
