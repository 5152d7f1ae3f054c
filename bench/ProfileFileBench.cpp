// Start-up and shutdown against a 100 MB settings file of various shapes: open
// it and read what start-up reads; open it and write the four window keys.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "Settings.h"

namespace tekpal {
namespace {

constexpr std::size_t kSize = 100 << 20;

enum Shape { kKeysThenForm, kFormThenKeys, kBinary, kLineBreaksOnly, kHugeFormSection };

std::string Contents(Shape shape) {
  std::string text;
  text.reserve(kSize + 64);
  switch (shape) {
    case kKeysThenForm:  // a long file whose section "Form" comes last
      for (int i = 0; text.size() < kSize; ++i) {
        if (i % 1000 == 0) text += "[Section" + std::to_string(i) + "]\r\n";
        text += "Key" + std::to_string(i) + "=value\r\n";
      }
      text += "[Form]\r\nTop=10\r\nLeft=20\r\nWidth=670\r\nHeight=324\r\n";
      break;
    case kFormThenKeys:  // section "Form" first: a value of another length moves 100 MB
      text = "[Form]\r\nTop=10\r\nLeft=20\r\nWidth=670\r\nHeight=324\r\n";
      for (int i = 0; text.size() < kSize; ++i) text += "Key" + std::to_string(i) + "=value\r\n";
      break;
    case kBinary: {
      std::mt19937 random(1);
      while (text.size() < kSize) text += static_cast<char>(random());
      break;
    }
    case kLineBreaksOnly:
      text.assign(kSize, '\n');
      break;
    case kHugeFormSection:  // the header first, then nothing but lines without a key
      text = "[Form]\n";
      while (text.size() < kSize) text += "  ; no key here\n\n";
      break;
  }
  return text;
}

std::string MakeFile(Shape shape) {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("tekpal-bench-" + std::to_string(::getpid()) + ".ini"))
          .string();
  std::ofstream(path, std::ios::binary) << Contents(shape);
  return path;
}

void BM_OpenAndReadBounds(benchmark::State& state) {
  const std::string path = MakeFile(static_cast<Shape>(state.range(0)));
  for (auto _ : state) {
    const ProfileFile file{NativePath(path)};
    benchmark::DoNotOptimize(ReadSettings(file, WorkArea{0, 0, 1920, 1040}, 670, 324));
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_OpenAndReadBounds)
    ->ArgName("shape")
    ->DenseRange(kKeysThenForm, kHugeFormSection)
    ->Unit(benchmark::kMillisecond);

void BM_OpenAndWriteBounds(benchmark::State& state) {
  const std::string path = MakeFile(static_cast<Shape>(state.range(0)));
  bool wide = false;
  for (auto _ : state) {
    ProfileFile file{tekpal::NativePath(path)};
    wide = !wide;  // a value of another length each time, so that the bytes after it move
    WriteWindowBounds(file, WindowBounds{wide ? 1000000 : 1, 20, 670, 324});
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_OpenAndWriteBounds)
    ->ArgName("shape")
    ->DenseRange(kKeysThenForm, kHugeFormSection)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tekpal

BENCHMARK_MAIN();
