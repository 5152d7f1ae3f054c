// Counts how the character set detection reads a corpus, to measure a change
// of it: every file under a folder whose name says what it holds (sjis,
// eucjp, utf8, iso2022jp, utf16le, utf16be), and every record of files named
// *.records (records of "<length>\n<bytes>"), which hold many short texts.
// Prints one line per text that is read as another character set, then the
// counts per folder. Build and run it against the core library of a build:
//   c++ -O2 -std=c++20 -Isrc/core -Isrc/core/files -Isrc/core/encoding tools/DetectionCount.cpp \
//     build/src/core/libtekpal_core.a -o /tmp/DetectionCount && /tmp/DetectionCount CORPUS
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>

#include "CharsetDetection.h"
#include "TextFormat.h"

namespace {

namespace fs = std::filesystem;

const std::map<std::string, std::u8string_view> kExpected = {
    {"sjis", u8"Shift_JIS"}, {"eucjp", u8"EUC-JP"}, {"utf8", u8"UTF-8"},
    {"iso2022jp", u8"ISO-2022-JP"}, {"utf16le", u8"UTF-16LE"}, {"utf16be", u8"UTF-16BE"},
};

struct Count {
  int texts = 0, right = 0;
};

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string Shown(std::u8string_view name) { return std::string(name.begin(), name.end()); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: DetectionCount CORPUS\n";
    return 2;
  }
  std::map<std::string, Count> counts;
  for (const auto& entry : fs::recursive_directory_iterator(argv[1])) {
    if (!entry.is_regular_file()) continue;
    const std::string folder = entry.path().parent_path().filename().string();
    const auto expected = kExpected.find(folder);
    if (expected == kExpected.end()) continue;
    const std::string bytes = Read(entry.path());
    const auto judge = [&](std::string_view text, const std::string& name) {
      const std::u8string_view found = tekpal::NameOf(tekpal::DetectCharset(text, tekpal::Charset::kUtf8)).name;
      Count& count = counts[folder];
      ++count.texts;
      if (found == expected->second) {
        ++count.right;
      } else {
        std::cout << folder << "/" << name << " " << Shown(found) << "\n";
      }
    };
    if (entry.path().extension() != ".records") {
      judge(bytes, entry.path().filename().string());
      continue;
    }
    std::size_t pos = 0;
    for (int record = 0; pos < bytes.size(); ++record) {
      const std::size_t line = bytes.find('\n', pos);
      const std::size_t length = std::stoul(bytes.substr(pos, line - pos));
      judge(std::string_view(bytes).substr(line + 1, length),
            entry.path().filename().string() + "#" + std::to_string(record));
      pos = line + 1 + length;
    }
  }
  for (const auto& [folder, count] : counts) {
    std::cout << "== " << folder << ": " << count.right << " of " << count.texts << " right\n";
  }
}
