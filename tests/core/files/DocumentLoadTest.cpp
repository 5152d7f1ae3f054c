#include "DocumentLoad.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "CharBoundaries.h"
#include "CharsetDetection.h"
#include "FileError.h"
#include "Messages.h"
#include "ScriptedSource.h"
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

// The pieces a load hands over before it ends, and what it ended with.
struct Taken {
  std::string text;
  std::exception_ptr end;  // none for a load that came in whole
};
Taken TakeUntilEnd(DocumentLoad& load) {
  Taken taken;
  try {
    for (;;) {
      DocumentLoad::Arrival arrival = load.Take(true);
      taken.text += arrival.piece;
      if (arrival.complete) return taken;
    }
  } catch (...) {
    taken.end = std::current_exception();
  }
  return taken;
}

std::unique_ptr<DocumentLoad> Scripted(std::string bytes, ScriptedSource::Script script,
                                       Charset forNewDocuments = Charset::kUtf8) {
  return std::make_unique<DocumentLoad>(std::make_unique<ScriptedSource>(std::move(bytes), std::move(script)),
                                        NativePath("/documents/file.txt"), forNewDocuments, std::nullopt,
                                        std::function<void()>{});
}

// A cut is safe when the text before it has the same characters whatever
// follows, and a character, not the LF of a CR LF, begins at it.
TEST(DocumentLoadTest, PiecesEndWhereACharacterBeginsWhateverFollows) {
  const struct {
    Charset charset;
    std::string text;
  } cases[] = {
      {Charset::kShiftJis, "ab\x82\xA0\x82\xA2\x93\xFA\x96\x7B\x8C\xEA" "c"},
      {Charset::kShiftJis, "a\x81\x81\x81\x81\x81\x81\x81\x40\xE0\xE0\xE0"},  // a run of lead bytes
      {Charset::kShiftJis, "\xB1\xB2\x82\xA0\r\n\r\n\x82\r\nz"},           // kana, CR LF, a lone lead
      {Charset::kEucJp, "a\xA4\xA2\xA4\xA4\x8E\xB1\x8F\xA1\xA1\x8F\xB0\xA1" "b"},  // 3-byte characters
      {Charset::kEucJp, "\xA1\xA1\xA1\xA1\xA1\r\n\x8F\xA1\r\n"},
      {Charset::kUtf8, "a\xE6\x97\xA5\xF0\x9F\x98\x80\r\n\xE6\x97\r\n\x80" "b"},
  };
  // What may follow a piece: the file's own next bytes, or any of these.
  const std::string tails[] = {"\n", "\xA1\xA1\xA1", "\x40\x40", "\x80\x80\x80", "a"};
  for (const auto& c : cases) {
    const Encoding encoding = EncodingOf(c.charset);
    for (std::size_t read = 0; read <= c.text.size(); ++read) {
      const std::string_view bytes = std::string_view(c.text).substr(0, read);
      const std::size_t cut = PieceEnd(bytes, c.charset);
      const std::string context = ::testing::PrintToString(c.text) + " read " + std::to_string(read);
      ASSERT_LE(cut, read) << context;
      EXPECT_LE(read - cut, 2u * encoding::kMaxCharLength) << context;
      const std::string piece(bytes.substr(0, cut));
      std::vector<std::string> followed = {c.text};
      for (const std::string& tail : tails) followed.push_back(std::string(bytes) + tail);
      for (const std::string& whole : followed) {
        const auto at = static_cast<ByteOffset>(cut);
        EXPECT_TRUE(encoding::IsCharBoundary(encoding, whole, at)) << context;
        EXPECT_FALSE(at > 0 && whole[cut - 1] == '\r' && whole[cut] == '\n') << context;
        for (ByteOffset pos = 0; pos <= at; ++pos) {
          EXPECT_EQ(encoding::IsCharBoundary(encoding, piece, pos), encoding::IsCharBoundary(encoding, whole, pos))
              << context << " at " << pos;
        }
      }
    }
  }
}

TEST(DocumentLoadTest, UTF16PiecesEndOnWholeUnitsPairsAndLineBreaks) {
  const struct {
    Charset charset;
    std::string units;
    std::size_t read, cut;
  } cases[] = {
      {Charset::kUtf16Le, std::string("a\0b\0c\0", 6), 6, 4},
      {Charset::kUtf16Le, std::string("a\0b\0c\0", 6), 5, 2},
      {Charset::kUtf16Le, std::string("a\0\x3D\xD8\x00\xDE" "b\0", 8), 6, 2},  // the pair waits whole
      {Charset::kUtf16Le, std::string("a\0\x3D\xD8\x00\xDE" "b\0", 8), 8, 6},
      {Charset::kUtf16Le, std::string("a\0\r\0\n\0b\0", 8), 6, 2},          // so does CR LF
      {Charset::kUtf16Le, std::string("a\0\r\0\n\0b\0", 8), 8, 6},
      {Charset::kUtf16Be, std::string("\0a\0\r\0\n\0b", 8), 6, 2},
      {Charset::kUtf16Be, std::string("\0a\0\r\0b\0c", 8), 6, 4},            // a lone CR need not
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.cut, PieceEnd(std::string_view(c.units).substr(0, c.read), c.charset))
        << ::testing::PrintToString(c.units) << " read " << c.read;
  }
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
      const std::size_t cut = PieceEnd(whole.substr(0, read), Charset::kUtf8);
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
  // The first read, but for the last bytes whose character the next byte may change.
  EXPECT_LE(arrivals.front().piece.size(), DocumentLoad::kFirstPiece);
  EXPECT_GE(arrivals.front().piece.size(), DocumentLoad::kFirstPiece - 2 * encoding::kMaxCharLength);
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

// Reads of a few kilobytes, so that a failure comes after several pieces.
constexpr std::size_t kRead = 64 << 10;
std::string LongText() { return std::string(3 * DocumentLoad::kPiece + 100, 'x'); }

TEST(DocumentLoadTest, ALoadThatCannotGoOnEndsAfterThePiecesReadBeforeItSayingWhy) {
  const struct {
    const char* what;
    ScriptedSource::Script script;
    std::u8string reason;
    std::u8string openMessage;  // the error when it were the first piece
  } cases[] = {
      {"a read error", {.readBytes = kRead, .failAt = 40}, std::u8string(TrimSystemDescription(SystemDescription(EIO))),
       std::u8string(kReadError)},
      {"no memory", {.readBytes = kRead, .failAt = 40, .failure = [] { throw std::bad_alloc(); }},
       std::u8string(TrimSystemDescription(SystemDescription(ENOMEM))), std::u8string(kReadError)},
      {"shortened", {.readBytes = kRead, .shrinkAt = 40, .shrunkTo = 100}, std::u8string(kFileChangedWhileLoading),
       std::u8string(kReadError)},
      {"replaced", {.replaced = true}, std::u8string(kFileReplacedWhileLoading), std::u8string(kReadError)},
  };
  for (const auto& c : cases) {
    const auto load = Scripted(LongText(), c.script);
    const Taken taken = TakeUntilEnd(*load);
    ASSERT_TRUE(taken.end) << c.what;
    try {
      std::rethrow_exception(taken.end);
    } catch (const LoadFailure& failure) {
      EXPECT_EQ(c.reason, failure.Reason()) << c.what;
      EXPECT_EQ(c.openMessage, failure.Message()) << c.what;
    }
    EXPECT_EQ(LongText().substr(0, taken.text.size()), taken.text) << c.what;
    EXPECT_FALSE(taken.text.empty()) << c.what;
  }
}

TEST(DocumentLoadTest, UTF16ThatTurnsOutInvalidEndsTheLoadWithTheOpenErrorsText) {
  std::string units = "\xFF\xFE";
  while (units.size() < 2 * DocumentLoad::kPiece) units += std::string("a\0", 2);
  units += std::string("\x00\xDC", 2);  // a low surrogate alone
  const auto load = Scripted(units, {});
  const Taken taken = TakeUntilEnd(*load);
  ASSERT_TRUE(taken.end);
  try {
    std::rethrow_exception(taken.end);
  } catch (const LoadFailure& failure) {
    EXPECT_EQ(FileError(kOpenError, load->Path(), EILSEQ).Message(), failure.Message());
    EXPECT_EQ(TrimSystemDescription(SystemDescription(EILSEQ)), failure.Reason());
  }
  EXPECT_EQ(std::string(DocumentLoad::kFirstPiece / 2 - 1, 'a'), taken.text.substr(0, DocumentLoad::kFirstPiece / 2 - 1));
}

// Whatever else the reading thread meets is kept and thrown where the pieces are taken.
TEST(DocumentLoadTest, AnythingThrownWhileReadingIsThrownAgainWhereThePiecesAreTaken) {
  const auto load = Scripted(LongText(), {.readBytes = kRead, .failAt = 30, .failure = [] {
                                            throw std::out_of_range("scripted");
                                          }});
  const Taken taken = TakeUntilEnd(*load);
  EXPECT_THROW(std::rethrow_exception(taken.end), std::out_of_range);
  EXPECT_FALSE(taken.text.empty());
}

TEST(DocumentLoadTest, ALoadIsNeitherTakenFromNorGivenRoomAfterItsLastPiece) {
  const auto load = Scripted("short", {});
  EXPECT_TRUE(load->Take(true).complete);
  EXPECT_TRUE(load->Complete());
  EXPECT_THROW(load->Take(false), std::logic_error);
  char room[8];
  EXPECT_THROW(load->PrepareRoom(room, sizeof room), std::logic_error);
}

// A read that never returns (a stalled mount) does not hold up the drop.
TEST(DocumentLoadTest, DroppingALoadWhoseReadStalledReturnsAtOnce) {
  auto source = std::make_unique<ScriptedSource>(LongText(), ScriptedSource::Script{.readBytes = kRead, .stallAt = 20});
  const auto gate = source->StallGate();
  int arrived = 0;
  auto load = std::make_unique<DocumentLoad>(std::move(source), NativePath("/documents/file.txt"), Charset::kUtf8,
                                             std::nullopt, [&] { ++arrived; });
  EXPECT_FALSE(load->Take(true).complete);
  gate->WaitUntilStalled();
  const auto before = std::chrono::steady_clock::now();
  load.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
  const int told = arrived;
  gate->Release();  // the read returns to a load that is gone, and tells no one
  usleep(20000);
  EXPECT_EQ(told, arrived);
}

TEST(DocumentLoadTest, AFileTellsWhetherItChangedOrWasReplacedSinceItWasOpened) {
  const TempFolder folder;
  const std::string path = folder.PathOf("file.txt");
  TempFolder::Put(path, "some text\n");
  const auto unchanged = OpenLoadSource(NativePath(path), 1 << 20);
  EXPECT_EQ(SourceChange::kNone, unchanged->Change());
  const auto shortened = OpenLoadSource(NativePath(path), 1 << 20);
  ASSERT_EQ(0, ::truncate(path.c_str(), 4));
  EXPECT_EQ(SourceChange::kChanged, shortened->Change());
  const auto replaced = OpenLoadSource(NativePath(path), 1 << 20);
  TempFolder::Put(path + ".new", "some");
  ASSERT_EQ(0, ::rename((path + ".new").c_str(), path.c_str()));
  EXPECT_EQ(SourceChange::kReplaced, replaced->Change());
}

// A file of the system's tells a size of 0 and reads its text: no change of the file.
TEST(DocumentLoadTest, ASystemFileThatReadsMoreThanItsSizeComesInWhole) {
  DocumentLoad load(NativePath("/proc/self/status"), Charset::kUtf8, {}, {});
  const Taken taken = TakeUntilEnd(load);
  EXPECT_FALSE(taken.end);
  EXPECT_NE(std::string::npos, taken.text.find("Name:"));
}

}  // namespace
}  // namespace tekpal
