// Replace All in a main window, as the user runs it from the find dialog: the
// edit area, the status refresh held during the run and written once, the
// notice. 10 MB and 100 MB of Japanese prose with "速く" about every 100
// bytes, replaced by "早く"; the two times should stand about 1 to 10. And a
// keystroke at the end of 100 MB with the whole refresh it causes: buttons,
// counter, caret panels and manuscript counts. Drawn by the offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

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
  for (auto _ : state) {
    key(Qt::Key_A, QStringLiteral("a"));
    key(Qt::Key_Backspace, QString());
  }
  if (window.form->Status().PanelText(tekpal::StatusBar::kManuscriptPanel).isEmpty()) state.SkipWithError("no manuscript panel");
}
BENCHMARK(BM_KeystrokeAtEndInWindow)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return tekpal::bench::RunOffscreen(argc, argv); }
