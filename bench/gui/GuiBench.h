#pragma once
// What the benchmarks of the views and the window share: their prose, and a
// main that runs them on the offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QString>

#include <random>
#include <string>
#include <vector>

#include "TextCodec.h"

namespace tekpal::bench {

// Paragraphs of 10 to 400 characters of words drawn from a fixed seed, CR LF after each.
inline std::string Prose(std::size_t bytes) {
  const char* words[] = {"日本語の", "文章を", "書いて", "います。", "テキスト", "エディタ", "は、",
                         "速く", "動きます", "100", "MB", "の", "ファイルでも", "「かぎかっこ」", "abc "};
  std::vector<std::string> pool;
  for (const char* word : words) pool.push_back(tekpal::ToDocumentBytes(QString::fromUtf8(word), tekpal::Encoding::kShiftJis));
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

// The body of a benchmark program's main.
inline int RunOffscreen(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}

}  // namespace tekpal::bench
