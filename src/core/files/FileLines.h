#pragma once
// Reads an open file line by line from its start, through one buffer that is
// reused from line to line, so that scanning a large file costs no more memory
// than its longest line.
//
// A line ends at CR LF, a lone CR or a lone LF; the last line may have no
// ending, and a file that ends with a line ending has no empty line after it.
// Each line carries its file offset. The buffer starts at `bufferBytes` and
// doubles while one line does not fit, but a line longer than `maxLineBytes`
// is cut: its first `maxLineBytes` bytes are given out, with its full length,
// and the rest is read past without being kept. So memory stays within
// max(bufferBytes, about 2 * maxLineBytes) plus maxLineBytes whatever the
// file holds. Costs: O(length) per line, amortised, plus one read call per
// buffer's worth of the file. Reads use pread, so the descriptor's file
// position is left alone.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tekpal {

class FileLines {
 public:
  struct Line {
    std::string_view content;  // without its ending; both valid until the next call of Next()
    std::string_view ending;   // "\r\n", "\r" or "\n"; empty at the end of the file
    std::uint64_t offset;      // file offset of the content's first byte
    std::uint64_t length;      // the content's length in the file: more than content.size() when cut
  };

  // A settings file is a few lines: the buffer starts small and grows with a long line.
  explicit FileLines(int fd, std::size_t bufferBytes = 16 * 1024, std::size_t maxLineBytes = 64 * 1024);

  // The next line; nothing at the end of the file or once a read has failed.
  std::optional<Line> Next();

  // Passes over the empty lines that come next, at the speed of a byte scan
  // rather than one call per line.
  void SkipEmptyLines();

  // True when a read failed: the lines given out so far are all that was read.
  bool Failed() const { return failed_; }

 private:
  // Keeps the unconsumed bytes, moved to the front, and reads more after them.
  // False at the end of the file or on an error.
  bool Fill();
  std::size_t FindBreak();
  // The line ending at buffer index `at`, where FindBreak() put it.
  std::string_view EndingAt(std::size_t at) const;
  // Passes over the bytes up to the next line break, keeping none of them.
  void SkipToBreak();

  static constexpr std::size_t kUnknown = static_cast<std::size_t>(-1);

  int fd_;
  std::size_t maxLine_;
  std::string buffer_;
  std::string head_;  // the kept start of a line that was cut
  std::size_t begin_ = 0;  // unconsumed bytes are buffer_[begin_, end_)
  std::size_t end_ = 0;
  std::uint64_t fileOffset_ = 0;  // file offset of buffer_[begin_]
  std::size_t cr_ = kUnknown;     // buffer index of the next CR at or after begin_, end_ for none
  std::size_t lf_ = kUnknown;     // the same for LF
  bool atEnd_ = false;
  bool failed_ = false;
};

}  // namespace tekpal
