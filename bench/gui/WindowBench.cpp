// Replace All in a main window, as the user runs it from the find dialog: the
// edit area, the status refresh held during the run and written once, the
// notice. 10 MB and 100 MB of Japanese prose with "速く" about every 100
// bytes, replaced by "早く"; the two times should stand about 1 to 10. A
// keystroke at the end of 100 MB with the whole refresh it causes: buttons,
// counter, caret panels and manuscript counts. The longest stall of the event
// loop in a load of one long line. Drawn by the offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>

#include "EditArea.h"
#include "WindowFixtures.h"
#include "GuiBench.h"
#include "ReplaceDialog.h"
#include "StatusBar.h"

namespace {

struct Window : tekpal::FormFixture {
  Window() { Show(QSize(662, 300)); }
};

void BM_ReplaceAllInWindow(benchmark::State& state) {
  const std::string text = tekpal::bench::Prose(static_cast<std::size_t>(state.range(0)) << 20);
  Window window;
  QString notice;
  for (auto _ : state) {
    state.PauseTiming();
    window.form->RichEdit1().LoadText(text, tekpal::Encoding::kShiftJis, tekpal::LineBreak::kCrLf);
    window.form->Action(tekpal::CommandId::kEditReplace)->trigger();
    window.form->ReplaceDialog1().FindField().setText(QStringLiteral("速く"));
    window.form->ReplaceDialog1().ReplaceField().setText(QStringLiteral("早く"));
    QApplication::processEvents();
    state.ResumeTiming();
    QTest::mouseClick(&window.form->ReplaceDialog1().ReplaceAllButton(), Qt::LeftButton);
    QApplication::processEvents();  // the repaint after the run
    state.PauseTiming();
    notice = window.dialogs.shown.empty() ? QString() : window.dialogs.shown.back().text;
    window.dialogs.shown.clear();
    state.ResumeTiming();
  }
  const qsizetype count = notice.indexOf(QChar(' '));
  if (count <= 0) return state.SkipWithError("no notice of the replacements");
  state.counters["replaced"] = notice.left(count).toDouble();
}
BENCHMARK(BM_ReplaceAllInWindow)->Arg(10)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);

// Two keystrokes per iteration, a letter typed at the end and Backspace, each
// refreshing every panel; the first pair, before timing, moves the gap and
// lays the manuscript out.
void BM_KeystrokeAtEndInWindow(benchmark::State& state) {
  Window window;
  window.form->RichEdit1().LoadText(tekpal::bench::Prose(static_cast<std::size_t>(state.range(0)) << 20),
                                    tekpal::Encoding::kShiftJis, tekpal::LineBreak::kCrLf);
  tekpal::EditArea& area = window.form->RichEdit1();
  area.Model().SetSelectionStart(area.Model().Length());
  const auto key = [&](int code, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&area, &press);
    QApplication::processEvents();
  };
  key(Qt::Key_A, QStringLiteral("a"));
  key(Qt::Key_Backspace, QString());
  // A long text's manuscript counts are laid out off the window's thread; the
  // keys are timed once they are there.
  const auto counted = [&] { return !window.form->Status().PanelText(tekpal::StatusBar::kManuscriptPanel).isEmpty(); };
  QElapsedTimer waited;
  waited.start();
  while (!counted() && waited.elapsed() < 30000) QApplication::processEvents(QEventLoop::AllEvents, 50);
  for (auto _ : state) {
    key(Qt::Key_A, QStringLiteral("a"));
    key(Qt::Key_Backspace, QString());
  }
  if (!counted()) state.SkipWithError("no manuscript panel");
}
BENCHMARK(BM_KeystrokeAtEndInWindow)->Arg(100)->Unit(benchmark::kMicrosecond);

// The longest the window's event loop stops during a progressive open of
// one line of letters and digits (no line break, no break opportunity), a
// key typed at its start once a third has come, until its rows are all
// wrapped: what a key or a repaint waits for at worst.
void BM_LongestStallInALoadOfOneLine(benchmark::State& state) {
  std::mt19937 rng(1);
  std::string text(static_cast<std::size_t>(state.range(0)) << 20, 'a');
  for (char& c : text) c = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"[rng() % 62];
  double longest = 0;
  for (auto _ : state) {
    Window window;
    window.Open("line.txt", text);
    const tekpal::EditModel& document = window.form->Document();
    bool typed = false;
    while (window.form->Loading() || !document.RowsSettled()) {
      const auto start = std::chrono::steady_clock::now();
      if (!typed && document.Length() > std::ssize(text) / 3) {
        QTest::keyClick(&window.form->RichEdit1(), Qt::Key_X);
        typed = true;
      }
      QApplication::processEvents();
      longest = std::max(longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    if (document.ByteAt(0) != 'x') return state.SkipWithError("the key did not reach the document");
  }
  state.counters["longestStallMs"] = longest;
}
BENCHMARK(BM_LongestStallInALoadOfOneLine)->Arg(512)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return tekpal::bench::RunOffscreen(argc, argv); }
