#include "Application.h"

namespace tekpal {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
  if (!dispatch_) return QApplication::notify(receiver, event);
  // One pointer captured, so the handler needs no allocation of its own.
  struct Delivery {
    Application* application;
    QObject* receiver;
    QEvent* event;
    bool handled;
  } delivery{this, receiver, event, false};
  dispatch_([&delivery] {
    delivery.handled = delivery.application->QApplication::notify(delivery.receiver, delivery.event);
  });
  return delivery.handled;
}

}  // namespace tekpal
