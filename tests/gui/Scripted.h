#pragma once
// Scripted stand-ins for the boxes and the screen: answers are queued before
// an action, and every box shown is recorded, so no test waits in a modal loop.
#include <QRect>
#include <QStringList>
#include <deque>
#include <stdexcept>
#include <vector>

#include "Dialogs.h"
#include "Screen.h"

namespace tekpal {

class ScriptedDialogs : public Dialogs {
 public:
  struct Shown {
    QString kind;  // "error box", "error dialog", "notice", "confirm", "open", "save", "manuscript counts"
    QString text;
  };

  std::deque<Answer> confirmations;
  std::deque<std::optional<FileDialogAnswer>> fileAnswers;
  std::vector<Shown> shown;
  std::vector<FileDialogRequest> fileRequests;
  int beeps = 0;

  void ShowErrorBox(const QString& text) override { shown.push_back({"error box", text}); }
  void ShowErrorDialog(const QString& text) override { shown.push_back({"error dialog", text}); }
  void ShowNotice(const QString& text) override { shown.push_back({"notice", text}); }
  Answer Confirm(const QString& text) override {
    shown.push_back({"confirm", text});
    return Take(confirmations);
  }
  std::optional<FileDialogAnswer> AskOpenFile(const FileDialogRequest& request) override {
    shown.push_back({"open", {}});
    fileRequests.push_back(request);
    return Take(fileAnswers);
  }
  std::optional<FileDialogAnswer> AskSaveFile(const FileDialogRequest& request) override {
    shown.push_back({"save", {}});
    fileRequests.push_back(request);
    return Take(fileAnswers);
  }
  // The box's heading and details as first shown, then those of each size
  // in `chosenSizes` in turn; the last one is the answer.
  std::deque<std::vector<int>> chosenSizes;
  struct CountsShown {
    QString heading;
    QList<QPair<QString, QString>> details;
  };
  std::vector<CountsShown> counts;
  int ShowManuscriptCounts(const ManuscriptCountsRequest& request) override {
    shown.push_back({"manuscript counts", request.sizeNames.join(u'|')});
    counts.push_back({request.heading, request.details(request.sizeIndex)});
    int size = request.sizeIndex;
    for (const int chosen : chosenSizes.empty() ? std::vector<int>{} : Take(chosenSizes)) {
      counts.push_back({request.heading, request.details(size = chosen)});
    }
    return size;
  }
  void QuestionBeep() override { ++beeps; }

  QStringList Kinds() const {
    QStringList kinds;
    for (const Shown& s : shown) kinds << s.kind;
    return kinds;
  }

 private:
  template <class T>
  static T Take(std::deque<T>& queue) {
    // The box is already recorded when this throws, so `shown` still names it. Without the check,
    // front() on an empty deque would be undefined.
    if (queue.empty()) throw std::logic_error("a box asked for an answer the test did not script");
    T answer = queue.front();
    queue.pop_front();
    return answer;
  }
};

class ScriptedScreen : public Screen {
 public:
  QRect geometry{0, 0, 1280, 1024};
  // Full width, but 40 pixels less high than the geometry (1024 - 984), as if a bar lay along the
  // bottom edge.
  QRect workArea{0, 0, 1280, 984};
  QRect virtualDesktop{0, 0, 1280, 1024};
  QRect Geometry() const override { return geometry; }
  QRect WorkArea() const override { return workArea; }
  QRect VirtualDesktop() const override { return virtualDesktop; }
};

}  // namespace tekpal
