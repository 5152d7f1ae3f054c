#include "LogoMain.h"

TTekpalForm::TTekpalForm(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("TTekpalForm"));
  setWindowTitle(QStringLiteral("　テクパル　　"));
  resize(670, 324);
}
