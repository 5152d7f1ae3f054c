#pragma once
// Runs a function when a watched object is sent an event of given types,
// before the object itself sees it. O(types) per event.
#include <QEvent>
#include <QObject>
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace tekpal {

class EventHook : public QObject {
 public:
  EventHook(std::initializer_list<QEvent::Type> types, std::function<void()> run, QObject* parent)
      : QObject(parent), types_(types), run_(std::move(run)) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (std::find(types_.begin(), types_.end(), event->type()) != types_.end()) run_();
    return false;
  }

 private:
  std::vector<QEvent::Type> types_;
  std::function<void()> run_;
};

}  // namespace tekpal
