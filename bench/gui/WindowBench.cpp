// Replace All in a main window, as the user runs it from the find dialog: the
// edit area, the status refresh held during the run and written once, the
// notice. 10 MB and 100 MB of Japanese prose with "速く" about every 100
// bytes, replaced by "早く"; the two times should stand about 1 to 10.
// Drawn by the offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "EditArea.h"
#include "WindowFixtures.h"
#include "GuiBench.h"
#include "ReplaceDialog.h"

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

}  // namespace

int main(int argc, char** argv) { return tekpal::bench::RunOffscreen(argc, argv); }
