#pragma once
// The application object. Once a dispatcher is set, every event a widget
// handles runs through it (the main window's Dispatch), so an error or an
// allocation failure in any event handler, not only in a command, is shown in
// the error box instead of ending the program. Costs nothing per event beyond
// one call through the dispatcher.
#include <QApplication>
#include <functional>

namespace tekpal {

class Application : public QApplication {
 public:
  using Dispatcher = std::function<void(const std::function<void()>& handler)>;

  Application(int& argc, char** argv);
  // Clear it (an empty dispatcher) before whatever it dispatches to goes away.
  void SetDispatcher(Dispatcher dispatcher) { dispatch_ = std::move(dispatcher); }

  bool notify(QObject* receiver, QEvent* event) override;

 private:
  Dispatcher dispatch_;
};

}  // namespace tekpal
