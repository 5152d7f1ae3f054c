#include "DocumentLoad.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CharsetDetection.h"
#include "TempFolder.h"
#include "Utf16.h"

namespace tekpal {
namespace {

// Every arrival of a load, taken in turn.
std::vector<DocumentLoad::Arrival> TakeAll(DocumentLoad& load) {
  std::vector<DocumentLoad::Arrival> arrivals;
  do arrivals.push_back(load.Take(true));
  while (!arrivals.back().complete);
  return arrivals;
}

// The text a load of `file` hands over, each arrival checked to tell `charset`.
std::string LoadedAs(const std::string& file, Charset forNewDocuments, Charset charset) {
  const TempFolder folder;
  const std::string path = folder.PathOf("loaded.txt");
  TempFolder::Put(path, file);
  DocumentLoad load(NativePath(path), forNewDocuments, {}, {});
  std::string text;
  for (const DocumentLoad::Arrival& arrival : TakeAll(load)) {
    EXPECT_EQ(charset, arrival.format.charset) << text.size();
    text += arrival.piece;
  }
  return text;
}

TEST(DocumentLoadTest, PiecesCutWhereAllowedTellTheCharsetOfTheWhole) {
  const std::string texts[] = {
      std::string(40, 'a'),
      std::string(20, 'a') + "\xE6\x97\xA5\xE6\x9C\xAC\xF0\x9F\x98\x80" + std::string(20, 'b'),
      std::string(30, 'a') + "\xE6\x97",  // cut short at the end
      std::string(15, 'a') + "\xE6\x97" + std::string(30, 'a'),
      std::string(1100, 'a') + "\xED\xA0\x80" + std::string(1100, 'a'),  // a surrogate
      std::string(20, 'a') + "\x82\xA0\x82\xA2" + std::string(20, 'b'),  // Shift_JIS
      std::string(20, 'a') + "\x80\x80\x80\x80" + std::string(20, 'b'),  // stray continuation bytes
      std::string("a\0b\0\x3D\xD8\x00\xDE\n\0\xE5\x65", 12),           // UTF-16LE without a mark
      std::string("a\0b\0\x3D\xD8\n\0", 8),                             // the same with a lone surrogate
      "ab\x1B$B4A;z\x1B(B\n\x1B(I6\x1B(Bc",                                // ISO-2022-JP
      "ab\x1B$B4A;z\x1B(B\n\x1B(I6\x1B(",                                  // cut short in an escape
  };
  for (const std::string& text : texts) {
    const std::string_view whole = text;
    // The text read in two reads, split at every place; the first piece ends where PieceEnd allows.
    for (std::size_t read = 0; read <= whole.size(); ++read) {
      const std::size_t cut = PieceEnd(whole.substr(0, read), false);
      ASSERT_LE(read - cut, 3u);
      CharsetEvidence evidence(whole.size());
      evidence.Add(whole.substr(0, cut));
      evidence.Add(whole.substr(cut));
      EXPECT_EQ(DetectCharset(whole, Charset::kEucJp), evidence.Detect(Charset::kEucJp))
          << read << ::testing::PrintToString(text);
    }
  }
}

TEST(DocumentLoadTest, ALargeFileComesInPiecesWithTheFirstPiecesFormatThenTheWholeFiles) {
  // ASCII lines with LF for the first piece and more, then Shift_JIS with CR LF, more of them.
  const std::string head = [] {
    std::string lines;
    while (lines.size() < DocumentLoad::kFirstPiece + 1000) lines += "plain ascii line\n";
    return lines;
  }();
  std::string japanese;
  while (japanese.size() < DocumentLoad::kPiece + DocumentLoad::kFirstPiece) japanese += "\x93\xfa\x96\x7b\x8c\xea\r\n";
  const TempFolder folder;
  const std::string path = folder.PathOf("mixed.txt");
  TempFolder::Put(path, head + japanese);

  DocumentLoad load(NativePath(path), Charset::kUtf8, {}, {});
  EXPECT_EQ(0, load.PercentTaken());
  std::vector<DocumentLoad::Arrival> arrivals{load.Take(true)};
  // The first megabyte of about six read.
  EXPECT_EQ(static_cast<int>(DocumentLoad::kFirstPiece * 100 / (head.size() + japanese.size())), load.PercentTaken());
  for (DocumentLoad::Arrival& arrival : TakeAll(load)) arrivals.push_back(std::move(arrival));
  ASSERT_GE(arrivals.size(), 3u);
  std::string text;
  for (const DocumentLoad::Arrival& arrival : arrivals) {
    text += arrival.piece;
    const TextFormat expected = arrival.complete ? TextFormat{Charset::kShiftJis, LineBreak::kCrLf}
                                                 : TextFormat{Charset::kUtf8, LineBreak::kLf};
    EXPECT_EQ(expected.charset, arrival.format.charset) << text.size();
    EXPECT_EQ(expected.lineBreak, arrival.format.lineBreak) << text.size();
  }
  EXPECT_EQ(DocumentLoad::kFirstPiece, arrivals.front().piece.size());
  EXPECT_EQ(head + japanese, text);
  EXPECT_EQ(100, load.PercentTaken());
}

// The first read of a UTF-8 file ends inside a character (7-byte lines,
// 2^20 = 4 mod 7): UTF-8 from the first piece on, not a guess misled by it.
TEST(DocumentLoadTest, AUTF8FileIsUTF8FromItsFirstPieceWhereverTheReadEnds) {
  std::string lines;
  while (lines.size() < DocumentLoad::kFirstPiece + DocumentLoad::kPiece)
    lines += "\xE6\x97\xA5\xE6\x9C\xAC\n";  // 日本
  ASSERT_EQ(4u, DocumentLoad::kFirstPiece % 7);
  EXPECT_TRUE(lines == LoadedAs(lines, Charset::kShiftJis, Charset::kUtf8));
}

TEST(DocumentLoadTest, UTF16IsConvertedPieceByPieceWithPairsSplitBetweenReads) {
  // After the mark, U+1F600 (a surrogate pair) and "a": six bytes each, so
  // that pairs straddle the reads' ends in turn.
  std::string units = "\xFF\xFE";
  std::string expected;
  while (units.size() < DocumentLoad::kFirstPiece + 2 * DocumentLoad::kPiece) {
    units += std::string("\x3D\xD8\x00\xDE" "a\0", 6);
    expected += "\xF0\x9F\x98\x80" "a";
  }
  EXPECT_TRUE(expected == LoadedAs(units, Charset::kShiftJis, Charset::kUtf16LeBom));
}

TEST(DocumentLoadTest, ISO2022JPIsConvertedPieceByPieceWithEscapesSplitBetweenReads) {
  // 漢 in JIS X 0208, ｶ in kana, "a" in ASCII: 11 bytes a round, so that escapes
  // and characters straddle the reads' ends in turn.
  std::string file, expected;
  while (file.size() < DocumentLoad::kFirstPiece + 2 * DocumentLoad::kPiece) {
    file += "\x1B$B4A\x1B(I6\x1B(Ba";
    expected += "\xB4\xC1\x8E\xB6" "a";
  }
  EXPECT_TRUE(expected == LoadedAs(file, Charset::kShiftJis, Charset::kIso2022Jp));
}

// Escapes first met after the first piece: the text came as its bytes, and stays so.
TEST(DocumentLoadTest, ISO2022JPMustShowInTheFirstPiece) {
  const std::string file = std::string(DocumentLoad::kFirstPiece + 10, 'a') + "\x1B$B4A\x1B(B\n";
  EXPECT_TRUE(file == LoadedAs(file, Charset::kUtf8, Charset::kUtf8));
}

TEST(DocumentLoadTest, ALoadEndsAtOnceWhenDroppedWhilePiecesWait) {
  // Far more than the pieces that may wait: the reader blocks until it is told to stop.
  const TempFolder folder;
  const std::string path = folder.PathOf("large.txt");
  TempFolder::Put(path, std::string((DocumentLoad::kWaitingPieces + 4) * DocumentLoad::kPiece, 'x'));
  int arrived = 0;
  {
    DocumentLoad load(NativePath(path), Charset::kUtf8, {}, [&] { ++arrived; });
    EXPECT_FALSE(load.Take(true).complete);
  }
  EXPECT_LE(arrived, static_cast<int>(DocumentLoad::kWaitingPieces) + 1);
}

}  // namespace
}  // namespace tekpal
