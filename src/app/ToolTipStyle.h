#pragma once
// Tooltips appear after the mouse rests 500 ms over a control and stay for
// 2500 ms (kToolTipDuration, set on each control that has one).
#include <QProxyStyle>

namespace tekpal {

inline constexpr int kToolTipDuration = 2500;

class ToolTipStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_ToolTip_WakeUpDelay) return 500;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

}  // namespace tekpal
