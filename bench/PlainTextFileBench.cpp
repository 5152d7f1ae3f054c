// Reading and writing a 100 MB document: the time from the path to the text.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "PlainTextFile.h"

namespace {

constexpr std::size_t kDocumentBytes = 100u << 20;

// Lines of Japanese and ASCII text, each ending in `lineBreak`.
std::string Document(std::string_view lineBreak) {
  // Line length is 33 bytes plus the break: 35 with CR LF, 34 with LF.
  const std::string line =
      std::string("\x82\xA0\x82\xA2\x95\x5C abcdefghij 0123456789 \x83\x65\x83\x4E") + std::string(lineBreak);
  std::string text;
  // The loop stops at the first whole line that reaches the target, so the text can run past it by
  // less than one line (20 bytes with CR LF); the extra room avoids a reallocation.
  text.reserve(kDocumentBytes + line.size());
  while (text.size() < kDocumentBytes) text += line;
  return text;
}

// The process id keeps concurrent runs apart, but benchmarks within one process share this path,
// so each removes its file when done.
std::string TempPath() {
  return (std::filesystem::temp_directory_path() / ("tekpal-bench-" + std::to_string(::getpid()))).string();
}

void BM_Read(benchmark::State& state, std::string_view lineBreak) {
  const std::string path = TempPath();
  // Written before the loop, so generating and saving the text stay out of the timing.
  tekpal::WritePlainTextFile(path, {Document(lineBreak)});
  for (auto _ : state) benchmark::DoNotOptimize(tekpal::ReadPlainTextFile(path));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kDocumentBytes));
  std::filesystem::remove(path);
}
BENCHMARK_CAPTURE(BM_Read, CrLf, "\r\n")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Read, Lf, "\n")->Unit(benchmark::kMillisecond);

void BM_Write(benchmark::State& state) {
  const std::string path = TempPath();
  const std::string text = Document("\r\n");
  // Both pieces passed below point into `text`, which must outlive the loop.
  const std::string_view view = text;
  for (auto _ : state)
    tekpal::WritePlainTextFile(path, {view.substr(0, view.size() / 2), view.substr(view.size() / 2)});
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  std::filesystem::remove(path);
}
BENCHMARK(BM_Write)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
