/*
 * Checks the line reader against a deliberately simple splitter that works on a string in memory.
 * Each sample text is written to a file, read back under every mix of line limit, empty-line
 * skipping and buffer size, and compared with the model line by line. A separate case covers a
 * descriptor that cannot be read.
 */
#include "FileLines.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "TempFolder.h"

namespace tekpal {
namespace {

using namespace std::string_literals;
// Each line's content, ending, offset and length.
using Lines = std::vector<std::tuple<std::string, std::string, std::uint64_t, std::uint64_t>>;

// The plain model: one byte at a time, each line's content cut to `maxLine` bytes.
Lines Split(const std::string& text, std::size_t maxLine) {
  Lines lines;
  // A text that closes with a line ending yields no empty line after it, and an empty text yields
  // no lines.
  for (std::size_t i = 0; i < text.size();) {
    std::size_t end = i;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    std::size_t ending = 0;
    // CR LF is one ending of two bytes, so "\r\r\n" makes two empty lines, ended by "\r" and
    // "\r\n". A last line without an ending keeps 0 here.
    if (end < text.size())
      ending = (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1;
    // The length is that of the uncut line: with a limit of 4, "abcde" gives the content "abcd"
    // and the length 5.
    lines.emplace_back(text.substr(i, std::min(end - i, maxLine)), text.substr(end, ending), i, end - i);
    i = end + ending;
  }
  return lines;
}

TEST(FileLinesTest, MatchesAPlainSplitWhateverTheBufferSize) {
  const std::string texts[] = {
      "",
      "a",
      "\r",
      "\n",
      "\r\n",
      "\n\r",
      "a\r\nb",
      "ab\rcd\nef\r\n\r",
      "\r\r\n\n\r\r",
      "\r\n\r\na\n\n\r\n",
      "[Form]\r\nTop=1\r\n\0\0\r\n"s,
      "abc\r\nabcd\r\nabcde\rabcdef\nab\r\rabcdefgh",
      std::string(1000, 'x') + "\r\n" + std::string(999, 'y') + "\r",
  };
  TempFolder folder;
  const std::string path = folder.PathOf("lines");
  for (const std::string& text : texts) {
    TempFolder::Put(path, text);
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // Lines longer than the most a line may hold are cut: 4 bytes, or far more than any here.
    for (const std::size_t maxLine : {std::size_t{4}, std::size_t{64} << 10}) {
      Lines nonEmpty = Split(text, maxLine);
      std::erase_if(nonEmpty, [](const auto& line) { return std::get<3>(line) == 0; });
      for (const bool skipEmpty : {false, true}) {
        for (const std::size_t bufferBytes : {1, 2, 3, 4, 5, 64, 256 * 1024}) {
          // The readers of one text share this descriptor and nothing rewinds it between them, so
          // each must start at the beginning of the file by itself.
          FileLines reader(fd, bufferBytes, maxLine);
          Lines lines;
          for (;;) {
            if (skipEmpty) reader.SkipEmptyLines();
            const std::optional<FileLines::Line> line = reader.Next();
            if (!line) break;
            lines.emplace_back(std::string(line->content), std::string(line->ending), line->offset, line->length);
          }
          // Next returns nothing both at the end and after an error; only Failed tells them apart.
          EXPECT_FALSE(reader.Failed());
          EXPECT_EQ(lines, skipEmpty ? nonEmpty : Split(text, maxLine))
              << "skip " << skipEmpty << ", buffer " << bufferBytes << ", most " << maxLine << ", text "
              << testing::PrintToString(text);
        }
      }
    }
    ::close(fd);
  }
}

TEST(FileLinesTest, AReadErrorEndsTheLines) {
  // No open file has the descriptor -1, so the first read fails.
  FileLines reader(-1);
  EXPECT_EQ(reader.Next(), std::nullopt);
  EXPECT_TRUE(reader.Failed());
}

}  // namespace
}  // namespace tekpal
