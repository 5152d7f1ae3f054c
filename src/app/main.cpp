// Program entry.
#include <QApplication>

#include "LogoMain.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  TTekpalForm form;
  form.show();
  return app.exec();
}
