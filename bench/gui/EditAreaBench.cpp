// The edit area's own work on large documents: a keystroke at the end with the
// repaint it causes, a full repaint of the view, and a caret move, at 1 MB and
// 100 MB of Japanese prose. Drawn by the offscreen platform into its image.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>

#include <random>
#include <string>

#include "EditArea.h"
#include "Locale.h"
#include "Search.h"
#include "TextCodec.h"

namespace {

// Paragraphs of 10 to 400 characters of words drawn from a fixed seed, CR LF after each.
std::string Prose(std::size_t bytes) {
  const char* words[] = {"日本語の", "文章を", "書いて", "います。", "テキスト", "エディタ", "は、",
                         "速く", "動きます", "100", "MB", "の", "ファイルでも", "「かぎかっこ」", "abc "};
  std::vector<std::string> pool;
  for (const char* word : words) pool.push_back(tekpal::ToDocumentBytes(QString::fromUtf8(word)));
  std::mt19937 rng(20240611u);
  std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
  std::uniform_int_distribution<int> paragraph(10, 400);
  std::string text;
  text.reserve(bytes + 1024);
  while (text.size() < bytes) {
    for (int chars = paragraph(rng); chars > 0; chars -= 3) text += pool[pick(rng)];
    text += "\r\n";
  }
  return text;
}

struct View {
  explicit View(std::size_t bytes) : area(tekpal::LeadBytesOf(932)) {
    area.resize(800, 600);
    area.show();
    area.setFocus();
    area.Model().SetTextLimit(tekpal::EditModel::kRaisedTextLimit);
    area.Model().SetText(Prose(bytes));
    QApplication::processEvents();
  }
  void Key(int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&area, &press);
    QApplication::processEvents();  // the repaint the key asked for
  }
  tekpal::EditArea area;
};

std::size_t Megabytes(const benchmark::State& state) { return static_cast<std::size_t>(state.range(0)) << 20; }

// Two keystrokes per iteration: a letter typed at the end, then Backspace. The
// first edit after a load moves the buffer's gap to the caret once; it is
// made before timing, so the figure is the steady cost of typing.
void BM_KeystrokeAtEnd(benchmark::State& state) {
  View view(Megabytes(state));
  view.area.Model().SetSelectionStart(view.area.Model().Length());
  view.Key(Qt::Key_A, QStringLiteral("a"));
  view.Key(Qt::Key_Backspace);
  for (auto _ : state) {
    view.Key(Qt::Key_A, QStringLiteral("a"));
    view.Key(Qt::Key_Backspace);
  }
}
BENCHMARK(BM_KeystrokeAtEnd)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_RepaintWholeView(benchmark::State& state) {
  View view(Megabytes(state));
  view.area.Model().SetSelectionStart(view.area.Model().Length() / 2);
  view.area.ScrollCaretIntoView();
  for (auto _ : state) view.area.viewport()->repaint();
}
BENCHMARK(BM_RepaintWholeView)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

// Down and Up again from the middle of the document, each with its repaint.
void BM_CaretDownUp(benchmark::State& state) {
  View view(Megabytes(state));
  view.area.Model().SetSelectionStart(view.area.Model().Length() / 2);
  view.area.ScrollCaretIntoView();
  for (auto _ : state) {
    view.Key(Qt::Key_Down);
    view.Key(Qt::Key_Up);
  }
}
BENCHMARK(BM_CaretDownUp)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

// Replace All through the view: each step scrolls the caret into view, focuses
// the area and selects the match, as the find dialog does. "の" → "ノ" at
// about one match per 16 bytes.
class AreaSearchView : public tekpal::SearchView {
 public:
  explicit AreaSearchView(tekpal::EditArea& area) : area_(area) {}
  void ScrollCaretIntoView() override { area_.ScrollCaretIntoView(); }
  void FocusEditArea() override { area_.setFocus(Qt::OtherFocusReason); }
  void ShowNotice(tekpal::SearchNotice, long long count) override { replaced = count; }
  long long replaced = 0;

 private:
  tekpal::EditArea& area_;
};

void BM_ReplaceAllInView(benchmark::State& state) {
  const std::string find = tekpal::ToDocumentBytes(QStringLiteral("の"));
  const std::string replacement = tekpal::ToDocumentBytes(QStringLiteral("ノ"));
  const std::string text = Prose(Megabytes(state));
  View view(0);
  long long replaced = 0;
  for (auto _ : state) {
    state.PauseTiming();
    view.area.LoadText(text);
    QApplication::processEvents();
    state.ResumeTiming();
    AreaSearchView search(view.area);
    tekpal::ReplaceAll(view.area.Model(), search, find, replacement);
    QApplication::processEvents();
    replaced = search.replaced;
  }
  state.counters["matches"] = static_cast<double>(replaced);
  state.counters["per_match_ns"] = benchmark::Counter(static_cast<double>(replaced) * 1e-9,
                                                      benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReplaceAllInView)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
