// Opening and saving a 100 MB document: the time from the path to the text in
// memory, character set detection included, and back. With TEKPAL_CORPUS set
// to the folder that shared/bench/make-corpus.sh fills, the Shift_JIS, UTF-8
// and EUC-JP opens read its 100 MB files instead of the generated text.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "CharsetDetection.h"
#include "DocumentFile.h"

namespace {

using tekpal::Charset;

constexpr std::size_t kDocumentBytes = 100u << 20;

// The same line of Japanese and ASCII text: 日本語のテキストです。 … 表示とカナ
std::string_view LineIn(Charset charset) {
  switch (charset) {
    case Charset::kShiftJis:
      return "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x65\x83\x4C\x83\x58\x83\x67\x82\xC5\x82\xB7\x81\x42"
             " abcdefghij 0123456789 \x95\x5C\x8E\xA6\x82\xC6\x83\x4A\x83\x69\r\n";
    case Charset::kEucJp:
    case Charset::kIso2022Jp:  // held as EUC-JP
      return "\xC6\xFC\xCB\xDC\xB8\xEC\xA4\xCE\xA5\xC6\xA5\xAD\xA5\xB9\xA5\xC8\xA4\xC7\xA4\xB9\xA1\xA3"
             " abcdefghij 0123456789 \xC9\xBD\xBC\xA8\xA4\xC8\xA5\xAB\xA5\xCA\n";
    default:
      return "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9\xE3\x83\x88"
             "\xE3\x81\xA7\xE3\x81\x99\xE3\x80\x82 abcdefghij 0123456789 \xE8\xA1\xA8\xE7\xA4\xBA\xE3\x81\xA8"
             "\xE3\x82\xAB\xE3\x83\x8A\n";
  }
}

// About 100 MB of the text as held in memory for `charset`.
std::string Document(Charset charset) {
  const std::string_view line = LineIn(charset);
  std::string text;
  text.reserve(kDocumentBytes + line.size());
  while (text.size() < kDocumentBytes) text += line;
  return text;
}

std::string TempPath() {
  return (std::filesystem::temp_directory_path() / ("tekpal-bench-" + std::to_string(::getpid()))).string();
}

// The corpus file for `charset`, or empty when there is none.
std::string CorpusFile(Charset charset) {
  const char* folder = std::getenv("TEKPAL_CORPUS");
  if (folder == nullptr) return {};
  const char* name = charset == Charset::kShiftJis ? "sjis-100m.txt"
                     : charset == Charset::kEucJp  ? "eucjp-lf-100m.txt"
                     : charset == Charset::kUtf8   ? "utf8-lf-100m.txt"
                                                   : nullptr;
  return name != nullptr ? std::string(folder) + "/" + name : std::string();
}

void BM_Open(benchmark::State& state, Charset charset) {
  std::string path = CorpusFile(charset);
  const bool generated = path.empty();
  if (generated) {
    path = TempPath();
    tekpal::WriteDocumentFile(tekpal::NativePath(path), {Document(charset)}, charset);
  }
  const auto bytes = static_cast<std::int64_t>(std::filesystem::file_size(path));
  for (auto _ : state) {
    const tekpal::DocumentText text = tekpal::ReadDocumentFile(tekpal::NativePath(path), Charset::kUtf8);
    if (text.format.charset != charset) state.SkipWithError("detected another character set");
    benchmark::DoNotOptimize(text.bytes.data());
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  if (generated) std::filesystem::remove(path);
}
BENCHMARK_CAPTURE(BM_Open, ShiftJis, Charset::kShiftJis)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Open, Utf8, Charset::kUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Open, EucJp, Charset::kEucJp)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Open, Utf16Le, Charset::kUtf16LeBom)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Open, Utf16LeWithoutMark, Charset::kUtf16Le)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Open, Iso2022Jp, Charset::kIso2022Jp)->Unit(benchmark::kMillisecond);

// From the open to the first piece of a load: what the first screen waits for.
void BM_FirstPiece(benchmark::State& state) {
  const std::string path = CorpusFile(Charset::kShiftJis);
  if (path.empty()) return state.SkipWithError("no corpus");
  for (auto _ : state) {
    tekpal::DocumentLoad load(tekpal::NativePath(path), Charset::kUtf8, {}, {});
    benchmark::DoNotOptimize(load.Take(true).piece.data());
  }
}
BENCHMARK(BM_FirstPiece)->Unit(benchmark::kMillisecond);

void BM_Detect(benchmark::State& state, Charset charset) {
  const std::string text = Document(charset);
  for (auto _ : state) benchmark::DoNotOptimize(tekpal::DetectCharset(text, Charset::kUtf8));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK_CAPTURE(BM_Detect, ShiftJis, Charset::kShiftJis)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Detect, Utf8, Charset::kUtf8)->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State& state, Charset charset) {
  const std::string path = TempPath();
  const std::string text = Document(charset);
  const std::string_view view = text;
  for (auto _ : state) {
    tekpal::WriteDocumentFile(tekpal::NativePath(path), {view.substr(0, view.size() / 2), view.substr(view.size() / 2)},
                              charset);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
  std::filesystem::remove(path);
}
BENCHMARK_CAPTURE(BM_Save, Utf8, Charset::kUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Save, Utf16Le, Charset::kUtf16LeBom)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Save, Iso2022Jp, Charset::kIso2022Jp)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
