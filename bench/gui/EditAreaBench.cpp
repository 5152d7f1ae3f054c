// The edit area's own work on large documents: a keystroke at the end with the
// repaint it causes (also with a screen reader listening), a full repaint of
// the view, a caret move and a drag of the scroll bar, at 1 MB, 100 MB and (for
// typing and scrolling) 1 GiB of Japanese prose, in rows and (vertical 1) in
// columns; a zoom step, a resize and a switch of direction at 100 MB, and a
// repaint with the marks shown. Drawn by the offscreen platform into its image.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <string>

#include "EditArea.h"
#include "Locale.h"
#include "GuiBench.h"
#include "TextCodec.h"

namespace {

struct View {
  explicit View(std::size_t bytes, bool vertical = false) : area(tekpal::LeadBytesOf(932)) {
    area.resize(800, 600);
    area.show();
    area.setFocus();
    area.SetVertical(vertical);
    area.Model().SetTextLimit(tekpal::EditModel::kRaisedTextLimit);
    area.Model().SetText(tekpal::bench::Prose(bytes));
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
bool Vertical(const benchmark::State& state) { return state.range(1) != 0; }

// Two keystrokes per iteration: a letter typed at the end, then Backspace. The
// first edit after a load moves the buffer's gap to the caret once; it is
// made before timing, so the figure is the steady cost of typing.
void BM_KeystrokeAtEnd(benchmark::State& state) {
  View view(Megabytes(state), Vertical(state));
  view.area.Model().SetSelectionStart(view.area.Model().Length());
  view.Key(Qt::Key_A, QStringLiteral("a"));
  view.Key(Qt::Key_Backspace);
  for (auto _ : state) {
    view.Key(Qt::Key_A, QStringLiteral("a"));
    view.Key(Qt::Key_Backspace);
  }
}
BENCHMARK(BM_KeystrokeAtEnd)
    ->ArgsProduct({{1, 100, 1024}, {0, 1}})
    ->ArgNames({"MB", "vertical"})
    ->Unit(benchmark::kMicrosecond);

void BM_RepaintWholeView(benchmark::State& state) {
  View view(Megabytes(state), Vertical(state));
  view.area.Model().SetSelectionStart(view.area.Model().Length() / 2);
  view.area.ScrollCaretIntoView();
  for (auto _ : state) view.area.viewport()->repaint();
}
BENCHMARK(BM_RepaintWholeView)
    ->ArgsProduct({{1, 100}, {0, 1}})
    ->ArgNames({"MB", "vertical"})
    ->Unit(benchmark::kMicrosecond);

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

// The scroll bar dragged: each step moves the view to a row far from the last
// one (a stride through the document, as a fast drag jumps) and repaints it.
void BM_ScrollBarDrag(benchmark::State& state) {
  View view(Megabytes(state), Vertical(state));
  QScrollBar& bar = Vertical(state) ? *view.area.horizontalScrollBar() : *view.area.verticalScrollBar();
  const int stride = bar.maximum() / 97 + 1;
  int value = 0;
  for (auto _ : state) {
    value = (value + stride) % (bar.maximum() + 1);
    bar.setValue(value);
    view.area.viewport()->repaint();
  }
}
BENCHMARK(BM_ScrollBarDrag)
    ->ArgsProduct({{1, 100, 1024}, {0, 1}})
    ->ArgNames({"MB", "vertical"})
    ->Unit(benchmark::kMicrosecond);

// A full repaint with the marks of spaces, tabs, line breaks and the end shown
// (arg 1) or hidden (arg 0), at 1 MB.
void BM_RepaintWholeViewMarked(benchmark::State& state) {
  View view(1 << 20);
  view.area.SetMarksShown(state.range(0) != 0);
  view.area.Model().SetSelectionStart(view.area.Model().Length() / 2);
  view.area.ScrollCaretIntoView();
  for (auto _ : state) view.area.viewport()->repaint();
}
BENCHMARK(BM_RepaintWholeViewMarked)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A zoom step in and out again, each re-wrapping the whole document with the
// new font, against the same two re-wraps by a resize of the view.
void BM_ZoomInOut(benchmark::State& state) {
  View view(Megabytes(state));
  for (auto _ : state) {
    view.area.SetZoom(125);
    view.area.SetZoom(100);
  }
}
BENCHMARK(BM_ZoomInOut)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_ResizeNarrowerAndBack(benchmark::State& state) {
  View view(Megabytes(state));
  for (auto _ : state) {
    view.area.resize(640, 600);
    view.area.resize(800, 600);
  }
}
BENCHMARK(BM_ResizeNarrowerAndBack)->Arg(100)->Unit(benchmark::kMillisecond);

// 縦書き on and off again: the whole document wrapped in columns, then in rows.
void BM_SwitchDirection(benchmark::State& state) {
  View view(Megabytes(state));
  for (auto _ : state) {
    view.area.SetVertical(true);
    view.area.SetVertical(false);
  }
}
BENCHMARK(BM_SwitchDirection)->Arg(100)->Unit(benchmark::kMillisecond);

// BM_KeystrokeAtEnd with a screen reader listening: the text and caret events
// (sent to a handler that drops them) and the character offsets they carry.
// Registered last: once on, accessibility stays on for the process.
void BM_KeystrokeAtEndHeard(benchmark::State& state) {
  QAccessible::installUpdateHandler([](QAccessibleEvent*) {});
  QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
  BM_KeystrokeAtEnd(state);
}
BENCHMARK(BM_KeystrokeAtEndHeard)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return tekpal::bench::RunOffscreen(argc, argv); }
