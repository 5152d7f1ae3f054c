/*
 * Puts chosen bytes on disk and reads them through ReadDocumentFile, or writes text through
 * WriteDocumentFile, and compares what comes out. The checks cover the format and held text found
 * on reading, the bytes on disk after writing, and the message of the Error thrown when either
 * fails. Most tests walk a table inside a fresh folder; a few use files under /proc and /dev to
 * make a call fail.
 */
#include "DocumentFile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "Error.h"
#include "Messages.h"
#include "TempFolder.h"
#include "TextFormat.h"

namespace tekpal {
namespace {

namespace fs = std::filesystem;

class DocumentFileTest : public ::testing::Test {
 protected:
  // mkdtemp fills in the six X characters inside pattern itself, so folder_ is taken from it after
  // the call. If that fails, the test body is not run, folder_ stays empty and TearDown removes
  // nothing.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "DocumentFileTest.XXXXXX").string();
    ASSERT_NE(nullptr, ::mkdtemp(pattern.data()));
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }

  // Reads with a plain stream, so the result does not pass through the code under test.
  static std::string BytesOnDisk(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // Reads with detection and returns the message of the Error thrown. A read that succeeds gives
  // "(no error)", so an unexpected success shows as a failed comparison. Exceptions of other types
  // pass through.
  static std::u8string ReadError(const std::string& path) {
    try {
      ReadDocumentFile(NativePath(path), Charset::kUtf8);
    } catch (const Error& e) {
      return std::u8string(e.Message());
    }
    return u8"(no error)";
  }

  static std::u8string WriteError(const std::string& path) {
    try {
      WriteDocumentFile(NativePath(path), {"text"}, Charset::kShiftJis);
    } catch (const Error& e) {
      return std::u8string(e.Message());
    }
    return u8"(no error)";
  }

  // Builds the expected message: the path fills the format first, the system's words for the error
  // number second. kReadError and kWriteError are compared as they stand, without either.
  static std::u8string FileError(std::u8string_view format, const std::string& path, int error) {
    return FormatText(format, {SystemText(path), SystemText(std::strerror(error))});
  }

  fs::path folder_;
};

// Short and long Japanese text in each legacy character set: 日本語です。
const std::string kShiftJisLine = "\x93\xFA\x96\x7B\x8C\xEA\x82\xC5\x82\xB7\x81\x42";
const std::string kEucJpLine = "\xC6\xFC\xCB\xDC\xB8\xEC\xA4\xC7\xA4\xB9\xA1\xA3";

std::string Repeated(const std::string& line, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += line;
  return text;
}

struct Format {
  Charset charset;
  LineBreak lineBreak;
};

// A byte order mark decides first, even with invalid UTF-8 after it. Where the bytes give no
// evidence the default counts: an empty file takes it whole, while ASCII turns a UTF-16 or marked
// UTF-8 default into plain UTF-8. Text without a line break gets CR LF for Shift_JIS and LF for
// the other charsets here. Mixed breaks go by number: "a\nb\r\nc\n" has two LF and one CR LF, so
// LF.
TEST_F(DocumentFileTest, TheFormatIsFoundFromTheBytes) {
  const struct {
    std::string name;
    std::string file;
    Charset forNewDocuments;
    Format format;
    // UTF-16 is held as UTF-8 and ISO-2022-JP as EUC-JP, without the byte order mark; the other
    // charsets keep the file's bytes. The UTF-16LE bytes E5 65, for example, are U+65E5 and held
    // as E6 97 A5.
    std::string text;  // as held in memory
  } cases[] = {
      {"empty", "", Charset::kEucJp, {Charset::kEucJp, LineBreak::kLf}, ""},
      {"empty, Shift_JIS default", "", Charset::kShiftJis, {Charset::kShiftJis, LineBreak::kCrLf}, ""},
      {"empty, UTF-16 default", "", Charset::kUtf16Be, {Charset::kUtf16Be, LineBreak::kLf}, ""},
      {"ASCII", "a\nb\r\nc\n", Charset::kEucJp, {Charset::kEucJp, LineBreak::kLf}, "a\nb\r\nc\n"},
      {"ASCII, BOM default", "a\r\n", Charset::kUtf8Bom, {Charset::kUtf8, LineBreak::kCrLf}, "a\r\n"},
      {"ASCII, UTF-16 default", "a", Charset::kUtf16Le, {Charset::kUtf8, LineBreak::kLf}, "a"},
      {"UTF-8 BOM", "\xEF\xBB\xBF" "a\rb\r", Charset::kEucJp, {Charset::kUtf8Bom, LineBreak::kCr}, "a\rb\r"},
      {"UTF-8 BOM, invalid after it", "\xEF\xBB\xBF\x82\xA0", Charset::kEucJp, {Charset::kUtf8Bom, LineBreak::kLf},
       "\x82\xA0"},
      {"UTF-8 BOM alone", "\xEF\xBB\xBF", Charset::kShiftJis, {Charset::kUtf8Bom, LineBreak::kLf}, ""},
      {"UTF-16LE", std::string("\xFF\xFE" "A\0\r\0\n\0\xE5\x65", 10), Charset::kEucJp,
       {Charset::kUtf16LeBom, LineBreak::kCrLf}, "A\r\n\xE6\x97\xA5"},
      {"UTF-16BE, a pair and NUL", std::string("\xFE\xFF\xD8\x3D\xDE\x00\0\0\0\n", 10), Charset::kEucJp,
       {Charset::kUtf16BeBom, LineBreak::kLf}, std::string("\xF0\x9F\x98\x80\0\n", 6)},
      {"UTF-16LE BOM alone", "\xFF\xFE", Charset::kShiftJis, {Charset::kUtf16LeBom, LineBreak::kLf}, ""},
      // UTF-16 without a mark: 日本語 CR LF abc, an indented paragraph (U+3000 has a zero byte too), a pair.
      {"UTF-16LE without a mark", std::string("\xE5\x65\x2C\x67\x9E\x8A\r\0\n\0a\0b\0c\0", 16), Charset::kEucJp,
       {Charset::kUtf16Le, LineBreak::kCrLf}, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\r\nabc"},
      {"UTF-16BE without a mark, indented", std::string("\x30\x00\x65\xE5\x30\x02\0\n\x30\x00\x67\x2C\0\n", 14),
       Charset::kShiftJis, {Charset::kUtf16Be, LineBreak::kLf},
       "\xE3\x80\x80\xE6\x97\xA5\xE3\x80\x82\n\xE3\x80\x80\xE6\x9C\xAC\n"},
      {"UTF-16LE without a mark, a pair", std::string("x\0\x3D\xD8\x00\xDE", 6), Charset::kEucJp,
       {Charset::kUtf16Le, LineBreak::kLf}, "x\xF0\x9F\x98\x80"},
      {"UTF-16 in its head, a lone surrogate after it", Repeated(std::string("a\0", 2), 40000) + std::string("\0\xD8", 2),
       Charset::kUtf8, {Charset::kShiftJis, LineBreak::kCrLf}, Repeated(std::string("a\0", 2), 40000) + std::string("\0\xD8", 2)},
      {"NULs are no UTF-16", std::string("\0\0\0\0", 4), Charset::kEucJp, {Charset::kEucJp, LineBreak::kLf},
       std::string("\0\0\0\0", 4)},
      {"odd length is no UTF-16", std::string("a\0b\0c", 5), Charset::kEucJp, {Charset::kEucJp, LineBreak::kLf},
       std::string("a\0b\0c", 5)},
      // ISO-2022-JP in the mail form and in the others, held as EUC-JP: 漢字, ｶﾀ.
      {"ISO-2022-JP", "\x1B$B4A;z\x1B(B abc\n\x1B(I6@\x1B(B\n", Charset::kUtf8, {Charset::kIso2022Jp, LineBreak::kLf},
       "\xB4\xC1\xBB\xFA abc\n\x8E\xB6\x8E\xC0\n"},
      {"ISO-2022-JP, JIS C 6226 and Roman", "\x1B$@4A\x1B(J\\~\r\n", Charset::kUtf8, {Charset::kIso2022Jp, LineBreak::kCrLf},
       "\xB4\xC1\\~\r\n"},
      {"ISO-2022-JP, a line left in JIS X 0208", "\x1B$B4A\n;z \x1B(B", Charset::kUtf8,
       {Charset::kIso2022Jp, LineBreak::kLf}, "\xB4\xC1\n\xBB\xFA "},
      {"ISO-2022-JP, ending in JIS X 0208", "\x1B$B4A", Charset::kUtf8, {Charset::kIso2022Jp, LineBreak::kLf}, "\xB4\xC1"},
      {"other escapes are no ISO-2022-JP", "\x1B[31mred\x1B$B4A\x1B(B", Charset::kEucJp, {Charset::kEucJp, LineBreak::kLf},
       "\x1B[31mred\x1B$B4A\x1B(B"},
      {"ASCII selected alone", "a\x1B(Bb", Charset::kEucJp, {Charset::kEucJp, LineBreak::kLf}, "a\x1B(Bb"},
      {"half a kanji", "\x1B$B4\x1B(B", Charset::kEucJp, {Charset::kEucJp, LineBreak::kLf}, "\x1B$B4\x1B(B"},
      {"an escape cut short", "\x1B$B4A\x1B(", Charset::kEucJp, {Charset::kEucJp, LineBreak::kLf}, "\x1B$B4A\x1B("},
      {"kana outside its set", "\x1B(I`\x1B(B", Charset::kEucJp, {Charset::kEucJp, LineBreak::kLf}, "\x1B(I`\x1B(B"},
      {"escapes and 8-bit bytes", "\x1B$B4A\x1B(B\xA4\xA2", Charset::kUtf8, {Charset::kEucJp, LineBreak::kLf},
       "\x1B$B4A\x1B(B\xA4\xA2"},
      {"UTF-8", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\n", Charset::kShiftJis, {Charset::kUtf8, LineBreak::kLf},
       "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\n"},
      {"UTF-8 of four bytes", "\xF4\x8F\xBF\xBF", Charset::kShiftJis, {Charset::kUtf8, LineBreak::kLf},
       "\xF4\x8F\xBF\xBF"},
      {"Shift_JIS, short", kShiftJisLine, Charset::kUtf8, {Charset::kShiftJis, LineBreak::kCrLf}, kShiftJisLine},
      {"Shift_JIS, two bytes", "\x96\xBC", Charset::kUtf8, {Charset::kShiftJis, LineBreak::kCrLf}, "\x96\xBC"},
      {"Shift_JIS, long", Repeated(kShiftJisLine + "\r\n", 20000), Charset::kUtf8,
       {Charset::kShiftJis, LineBreak::kCrLf}, Repeated(kShiftJisLine + "\r\n", 20000)},
      {"Shift_JIS, half-width kana", "\xC3\xBD\xC4\n", Charset::kEucJp, {Charset::kShiftJis, LineBreak::kLf},
       "\xC3\xBD\xC4\n"},
      {"EUC-JP, short", kEucJpLine, Charset::kUtf8, {Charset::kEucJp, LineBreak::kLf}, kEucJpLine},
      {"EUC-JP, long", Repeated(kEucJpLine + "\n", 20000), Charset::kShiftJis, {Charset::kEucJp, LineBreak::kLf},
       Repeated(kEucJpLine + "\n", 20000)},
      {"EUC-JP, half-width kana", "\x8E\xD5\x8E\xB0\x8E\xBB\x8E\xDE\xA4\xCE\x8E\xCE\x8E\xB0\x8E\xD1\r\n",
       Charset::kShiftJis, {Charset::kEucJp, LineBreak::kCrLf},
       "\x8E\xD5\x8E\xB0\x8E\xBB\x8E\xDE\xA4\xCE\x8E\xCE\x8E\xB0\x8E\xD1\r\n"},
      // Short texts whose bytes are valid both ways: 前, 名前, ｶﾀｶﾅ in EUC-JP; ﾃﾞｰﾀ in Shift_JIS.
      {"EUC-JP, one kanji", "\xC1\xB0", Charset::kUtf8, {Charset::kEucJp, LineBreak::kLf}, "\xC1\xB0"},
      {"EUC-JP, two kanji among ASCII", ".SH \xCC\xBE\xC1\xB0\n", Charset::kUtf8, {Charset::kEucJp, LineBreak::kLf},
       ".SH \xCC\xBE\xC1\xB0\n"},
      {"EUC-JP, half-width katakana alone", "\x8E\xB6\x8E\xC0\x8E\xB6\x8E\xC5", Charset::kUtf8,
       {Charset::kEucJp, LineBreak::kLf}, "\x8E\xB6\x8E\xC0\x8E\xB6\x8E\xC5"},
      {"Shift_JIS, a half-width word with its sound mark", "\xC3\xDE\xB0\xC0", Charset::kUtf8,
       {Charset::kShiftJis, LineBreak::kCrLf}, "\xC3\xDE\xB0\xC0"},
      // Not UTF-8: overlong, surrogate, beyond U+10FFFF, cut short.
      // (C0 AF is a kanji in EUC-JP, and two half-width kana in Shift_JIS: a lone kanji is likelier.)
      {"overlong", "\xC0\xAF" "a", Charset::kUtf8, {Charset::kEucJp, LineBreak::kLf}, "\xC0\xAF" "a"},
      {"surrogate", "\xED\xA0\x80", Charset::kUtf8, {Charset::kShiftJis, LineBreak::kCrLf}, "\xED\xA0\x80"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", Charset::kUtf8, {Charset::kShiftJis, LineBreak::kCrLf},
       "\xF4\x90\x80\x80"},
      {"cut short", "a\xE6\x97", Charset::kUtf8, {Charset::kShiftJis, LineBreak::kCrLf}, "a\xE6\x97"},
  };
  for (const auto& c : cases) {
    const std::string path = PathOf("detect.txt");
    TempFolder::Put(path, c.file);
    const DocumentText read = ReadDocumentFile(NativePath(path), c.forNewDocuments);
    EXPECT_EQ(NameOf(c.format.charset).name, NameOf(read.format.charset).name) << c.name;
    EXPECT_EQ(NameOf(c.format.lineBreak).name, NameOf(read.format.lineBreak).name) << c.name;
    EXPECT_EQ(c.text, read.bytes) << c.name;
  }
}

// In the first file CR is the last byte of one piece and LF the first of the next. Counted apart
// they would add a CR and a second LF, and LF would win; joined, there is one CR LF and one LF,
// and the tie goes to CR LF.
TEST_F(DocumentFileTest, CharactersAndLineBreaksAcrossThePiecesOfTheRead) {
  // The file is read, scanned and counted in pieces of 256 KiB.
  constexpr std::size_t kPiece = std::size_t{256} << 10;
  // The UTF-8 rows cut a three-byte character after its second byte and a four-byte one after its
  // first. The Shift_JIS rows start a UTF-8 character that never completes: in one CR comes where
  // the third byte is due, in the other the file ends after three full pieces.
  const struct {
    std::string file;
    Format format;
  } cases[] = {
      {std::string(kPiece - 1, 'a') + "\r\nb\n", {Charset::kEucJp, LineBreak::kCrLf}},  // one of each: CR LF
      {std::string(kPiece - 2, 'a') + "\xE6\x97\xA5\n", {Charset::kUtf8, LineBreak::kLf}},
      {std::string(kPiece - 1, 'a') + "\xF0\x9F\x98\x80", {Charset::kUtf8, LineBreak::kLf}},
      {std::string(kPiece - 1, 'a') + "\xE6\x97\r\n", {Charset::kShiftJis, LineBreak::kCrLf}},
      {std::string(3 * kPiece, 'a') + "\xE6\x97", {Charset::kShiftJis, LineBreak::kCrLf}},
  };
  for (const auto& c : cases) {
    const std::string path = PathOf("pieces.txt");
    TempFolder::Put(path, c.file);
    const DocumentText read = ReadDocumentFile(NativePath(path), Charset::kEucJp);
    EXPECT_EQ(NameOf(c.format.charset).name, NameOf(read.format.charset).name) << c.file.substr(kPiece - 4);
    EXPECT_EQ(NameOf(c.format.lineBreak).name, NameOf(read.format.lineBreak).name) << c.file.substr(kPiece - 4);
    // EXPECT_EQ would print both strings, each longer than 256 KiB, on a failure.
    EXPECT_TRUE(c.file == read.bytes);
  }
}

// A charset given as the third argument switches detection off. The BOM charsets drop a mark that
// is there and accept its absence; those without keep it as text, so FF FE under plain UTF-16LE is
// held as U+FEFF, the bytes EF BB BF. Bytes that do not fit Shift_JIS or EUC-JP are held
// unchanged.
TEST_F(DocumentFileTest, AChosenCharsetIsTakenAsItIs) {
  const struct {
    std::string name;
    std::string file;
    Charset chosen;
    std::string text;
  } cases[] = {
      {"UTF-16LE without a BOM", std::string("a\0\n\0", 4), Charset::kUtf16Le, "a\n"},
      {"UTF-16BE without a BOM", std::string("\0a", 2), Charset::kUtf16Be, "a"},
      {"UTF-16LE (BOM) with its BOM", std::string("\xFF\xFE" "a\0", 4), Charset::kUtf16LeBom, "a"},
      {"UTF-16LE (BOM) without one", std::string("a\0", 2), Charset::kUtf16LeBom, "a"},
      {"UTF-16LE of a BOM file keeps the BOM", std::string("\xFF\xFE" "a\0", 4), Charset::kUtf16Le, "\xEF\xBB\xBF" "a"},
      {"UTF-16BE (BOM) with the other BOM", "\xFF\xFE", Charset::kUtf16BeBom, "\xEF\xBF\xBE"},  // U+FFFE
      {"ISO-2022-JP of ASCII", "abc", Charset::kIso2022Jp, "abc"},
      {"UTF-8 of a BOM file keeps the BOM", "\xEF\xBB\xBF" "a", Charset::kUtf8, "\xEF\xBB\xBF" "a"},
      {"UTF-8 (BOM) without one", "a", Charset::kUtf8Bom, "a"},
      {"Shift_JIS of UTF-8", "\xE6\x97\xA5", Charset::kShiftJis, "\xE6\x97\xA5"},
      {"EUC-JP of Shift_JIS", kShiftJisLine, Charset::kEucJp, kShiftJisLine},
  };
  for (const auto& c : cases) {
    const std::string path = PathOf("chosen.txt");
    TempFolder::Put(path, c.file);
    const DocumentText read = ReadDocumentFile(NativePath(path), Charset::kUtf8, c.chosen);
    EXPECT_EQ(NameOf(c.chosen).name, NameOf(read.format.charset).name) << c.name;
    EXPECT_EQ(c.text, read.bytes) << c.name;
  }
}

// Both charsets are converted on reading, so bytes that do not decode have no held form and the
// open fails with EILSEQ. Rows without a chosen charset carry a byte order mark, which rules out
// another charset. With neither mark nor choice, such bytes are detected as something else, as the
// rows of TheFormatIsFoundFromTheBytes show.
TEST_F(DocumentFileTest, UTF16OrISO2022JPThatIsNotValidFailsToOpenAndStaysUntouched) {
  const struct {
    std::string name;
    // A UTF-16 unit from D800 to DBFF needs one from DC00 to DFFF after it. FE FF D8 3D 00 61
    // gives D83D followed by 0061, a letter, so the pair is broken.
    std::string file;
    std::optional<Charset> chosen;
  } cases[] = {
      {"odd length", std::string("\xFF\xFE" "a\0b", 5), {}},
      {"lone high surrogate at the end", std::string("\xFF\xFE" "a\0\x3D\xD8", 6), {}},
      {"high surrogate before a letter", std::string("\xFE\xFF\xD8\x3D\0a", 6), {}},
      {"lone low surrogate", std::string("\xFE\xFF\xDE\x00", 4), {}},
      {"chosen, odd length", "abc", Charset::kUtf16Le},
      {"chosen, lone surrogate", std::string("\xDC\x00", 2), Charset::kUtf16Be},
      {"ISO-2022-JP chosen, 8-bit bytes", "\xA4\xA2", Charset::kIso2022Jp},
      {"ISO-2022-JP chosen, another escape", "\x1B[0m", Charset::kIso2022Jp},
      {"ISO-2022-JP chosen, half a kanji at the end", "\x1B$B4", Charset::kIso2022Jp},
  };
  for (const auto& c : cases) {
    const std::string path = PathOf("bad16.txt");
    TempFolder::Put(path, c.file);
    std::u8string message = u8"(no error)";
    try {
      ReadDocumentFile(NativePath(path), Charset::kUtf8, c.chosen);
    } catch (const Error& e) {
      message = e.Message();
    }
    EXPECT_EQ(FileError(kOpenError, path, EILSEQ), message) << c.name;
    EXPECT_EQ(c.file, BytesOnDisk(path)) << c.name;
  }
}

// Reads with detection and writes in the charset found; bytes that do not decode and U+FEFF inside
// the text must survive too. The ISO-2022-JP files are already in the form the encoder writes,
// since other forms come back changed.
TEST_F(DocumentFileTest, EveryCharsetWritesBackTheBytesItRead) {
  const std::string files[] = {
      "",
      "\xEF\xBB\xBF",
      "\xEF\xBB\xBF" "a\r\nb\nc\r\x82\xA0\xFF",
      std::string("\xFF\xFE", 2),
      std::string("\xFF\xFE" "a\0\r\0\n\0\x3D\xD8\x00\xDE\xFF\xFE\0\0\xFF\xFF", 18),  // U+FEFF and NUL inside
      std::string("\xFE\xFF\0a\xDB\xFF\xDF\xFF\x30\x42\0\r", 12),
      std::string("\xE5\x65\x2C\x67\r\0\n\0a\0\xFF\xFE", 12),  // UTF-16LE without a mark, U+FEFF inside
      std::string("\x30\x00\x65\xE5\0\n\0a", 8),                  // UTF-16BE without a mark
      "\x1B$B4A;z\x1B(B abc\r\n\x1B(I6@\x1B(B\n\x1B$B!!\x1B(I1\x1B(B\t\x1B$B~~\x1B(B",  // ISO-2022-JP, mail form
      "\x1B$B6uGr\x1B(B",
      "\xE6\x97\xA5\xE6\x9C\xAC\r\n\xF0\x9F\x98\x80\n",
      kShiftJisLine + "\r\n\x82\r\n\x80\xA0\xFD",
      "\xC1\xB0",
      kEucJpLine + "\n\x8F\xA1\xA1\x8E\xB1\r",
      "plain ASCII\n",
  };
  for (const std::string& file : files) {
    const std::string path = PathOf("round.txt");
    TempFolder::Put(path, file);
    const DocumentText read = ReadDocumentFile(NativePath(path), Charset::kShiftJis);
    // Every split into two pieces with an empty one between, as a gap buffer
    // hands them over: a character of the UTF-8 text may be cut anywhere.
    const std::string_view text = read.bytes;
    // A held text of up to 64 bytes is cut at each position, both ends included, so an empty first
    // or last piece is tried as well. A longer one is cut at every 97th byte, which bounds the
    // number of writes.
    for (std::size_t cut = 0; cut <= text.size(); cut += text.size() > 64 ? 97 : 1) {
      // The file still holds the expected bytes from Put or the round before, so without the
      // removal a write that did nothing would pass.
      std::remove(path.c_str());
      WriteDocumentFile(NativePath(path), {text.substr(0, cut), {}, text.substr(cut)}, read.format.charset);
      ASSERT_EQ(file, BytesOnDisk(path)) << ::testing::PrintToString(file) << " cut at " << cut;
    }
  }
}

// A hard link is a second name for the same file. Replacing the file with a new one would leave
// the old content under link.txt, so reading through the link shows whether it was changed in
// place.
TEST_F(DocumentFileTest, UTF16IsWrittenInPlaceWhenTheFileHasOtherLinks) {
  // Written in place, the text beyond the old size goes first, then the rest:
  // the conversion is produced from the middle as well as from the start.
  std::string text;
  // The loop ends at 200,010 bytes of UTF-8 in 15,080 lines, which make 279,382 bytes of UTF-16
  // with the mark. The running number makes the lines differ, so a block written twice or at a
  // wrong offset is noticed.
  for (int i = 0; text.size() < 200'000; ++i) text += std::to_string(i) + " \xE6\x97\xA5\xF0\x9F\x98\x80\n";
  const std::string path = PathOf("linked.txt"), link = PathOf("link.txt");
  // The old sizes lie far below, within and above the new one. 150,001 is odd and falls between
  // the two bytes of a UTF-16 unit, so the part beyond it starts inside a unit. From 1,000,000 the
  // file must be shortened, or old x characters would follow the text.
  for (const std::size_t oldSize : {std::size_t{10}, std::size_t{150'001}, std::size_t{1'000'000}}) {
    // link() fails if its new name exists, and Put has to start a file without a second name.
    std::remove(path.c_str());
    std::remove(link.c_str());
    TempFolder::Put(path, std::string(oldSize, 'x'));
    ASSERT_EQ(0, ::link(path.c_str(), link.c_str()));
    WriteDocumentFile(NativePath(path), {text}, Charset::kUtf16BeBom);
    const DocumentText read = ReadDocumentFile(NativePath(link), Charset::kUtf8);
    EXPECT_EQ(Charset::kUtf16BeBom, read.format.charset) << oldSize;
    EXPECT_TRUE(text == read.bytes) << oldSize;
  }
}

// Each byte that is part of no valid character becomes one U+FFFD, so the cut-off E6 97 gives two
// of them. The mark, the letter and three replacements make 2 + 2 + 6 = 10 bytes.
TEST_F(DocumentFileTest, UTF16ReplacesBytesThatAreNoUTF8) {
  const std::string path = PathOf("replaced.txt");
  WriteDocumentFile(NativePath(path), {"a\x82", "\xE6\x97"}, Charset::kUtf16LeBom);
  EXPECT_EQ(std::string("\xFF\xFE" "a\0\xFD\xFF\xFD\xFF\xFD\xFF", 10), BytesOnDisk(path));
}

// A file in another form of ISO-2022-JP, and text as edits leave it, are
// written in the mail form: escapes only where the set changes, ASCII before
// each control byte and at the end.
TEST_F(DocumentFileTest, ISO2022JPIsWrittenInTheMailForm) {
  // An EUC-JP pair is written with the top bits cleared: B4 C1 becomes 34 41, the letters 4A,
  // after the JIS X 0208 escape. Half-width kana also loses its 8E, so 8E B1 becomes 31 after its
  // own escape. A JIS X 0212 character and a lone high byte fit neither set and go out unchanged
  // while ASCII is selected.
  const struct {
    std::string name;
    std::string text;  // as held
    std::string file;
  } cases[] = {
      {"JIS X 0208 and ASCII", "\xB4\xC1\xBB\xFA abc", "\x1B$B4A;z\x1B(B abc"},
      {"a line break and a tab in JIS X 0208", "\xB4\xC1\n\xBB\xFA\t", "\x1B$B4A\x1B(B\n\x1B$B;z\x1B(B\t"},
      {"kana after kanji, at the end", "a\xB4\xC1\x8E\xB1", "a\x1B$B4A\x1B(I1\x1B(B"},
      {"JIS X 0212 and lone bytes are kept", "\x8F\xB0\xA1\xB4\xC1\xA4", "\x8F\xB0\xA1\x1B$B4A\x1B(B\xA4"},
      {"ASCII alone", "abc\n", "abc\n"},
  };
  for (const auto& c : cases) {
    const std::string path = PathOf("jis.txt");
    const std::string_view text = c.text;
    // A cut inside a character checks that its first bytes are carried over to the next piece,
    // past the empty one between.
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
      WriteDocumentFile(NativePath(path), {text.substr(0, cut), {}, text.substr(cut)}, Charset::kIso2022Jp);
      ASSERT_EQ(c.file, BytesOnDisk(path)) << c.name << " cut at " << cut;
    }
  }
  const struct {
    std::string name;
    // The two differ because the held text keeps no record of the file's escapes: those for JIS C
    // 6226 and JIS X 0208 lead to the same held bytes.
    std::string file, written;
  } forms[] = {
      {"JIS C 6226", "\x1B$@4A\x1B(B", "\x1B$B4A\x1B(B"},
      {"JIS X 0201 Roman", "\x1B(Jabc\x1B(B", "abc"},
      {"a line left in JIS X 0208", "\x1B$B4A\n;z\x1B(B\n", "\x1B$B4A\x1B(B\n\x1B$B;z\x1B(B\n"},
      {"ending in JIS X 0208", "\x1B$B4A", "\x1B$B4A\x1B(B"},
      {"an escape that changes nothing", "\x1B$B4A\x1B$B;z\x1B(B", "\x1B$B4A;z\x1B(B"},
      {"a space in JIS X 0208", "\x1B$B4A ;z\x1B(B", "\x1B$B4A\x1B(B \x1B$B;z\x1B(B"},
  };
  for (const auto& form : forms) {
    const std::string path = PathOf("form.txt");
    TempFolder::Put(path, form.file);
    const DocumentText read = ReadDocumentFile(NativePath(path), Charset::kUtf8);
    // UTF-8 as the default ensures that the escapes alone led to ISO-2022-JP. In another charset
    // the write below would prove nothing, so the test stops here.
    ASSERT_EQ(Charset::kIso2022Jp, read.format.charset) << form.name;
    WriteDocumentFile(NativePath(path), {read.bytes}, read.format.charset);
    EXPECT_EQ(form.written, BytesOnDisk(path)) << form.name;
  }
}

TEST_F(DocumentFileTest, ReadsALargeFileWhole) {
  // Longer than a load's first piece: read in pieces.
  const std::string path = PathOf("large.txt");
  std::string text;
  // The running number makes the lines differ, so a piece lost, doubled or out of order breaks the
  // comparison.
  for (int i = 0; text.size() < 6'000'000; ++i) text += std::to_string(i) + " \x82\xA0\n";
  WriteDocumentFile(NativePath(path), {text}, Charset::kShiftJis);
  EXPECT_EQ(text, ReadDocumentFile(NativePath(path), Charset::kUtf8).bytes);
}

TEST_F(DocumentFileTest, WritingReplacesTheOldContent) {
  const std::string path = PathOf("old.txt");
  WriteDocumentFile(NativePath(path), {"a much longer old content"}, Charset::kUtf8);
  // The old content has 25 bytes and the new 3; a write that merely overlaid it would leave 22 old
  // bytes behind.
  WriteDocumentFile(NativePath(path), {"new"}, Charset::kUtf8);
  EXPECT_EQ("new", BytesOnDisk(path));
}

// A folder, a pipe and a device are refused, not read. Opening a pipe in the ordinary way would
// wait for a writer, and /dev/zero has no end, so a mistake here can hang the test instead of
// failing it.
TEST_F(DocumentFileTest, WhatCannotBeOpened) {
  const std::string fifo = PathOf("fifo");
  ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
  EXPECT_EQ(FileError(kOpenError, PathOf("missing.txt"), ENOENT), ReadError(PathOf("missing.txt")));
  EXPECT_EQ(FileError(kOpenError, folder_.string(), EISDIR), ReadError(folder_.string()));
  EXPECT_EQ(FileError(kOpenError, fifo, EINVAL), ReadError(fifo));  // returns at once
  EXPECT_EQ(FileError(kOpenError, "/dev/zero", EINVAL), ReadError("/dev/zero"));
}

TEST_F(DocumentFileTest, WhatCannotBeOpenedWhole) {
  // Larger than memory can hold: refused before a byte is read (sparse, so it costs no disk).
  const std::string huge = PathOf("huge.txt");
  TempFolder::Put(huge, "");
  ASSERT_EQ(0, ::truncate(huge.c_str(), MaxFileBytes() + 1));
  EXPECT_EQ(FileError(kOpenError, huge, EFBIG), ReadError(huge));
  if (::geteuid() == 0) return;  // root reads any file
  const std::string unreadable = PathOf("unreadable.txt");
  TempFolder::Put(unreadable, "x");
  // With owner write alone, opening for reading fails with EACCES. TearDown can still delete the
  // file, as that depends on the folder's permissions.
  fs::permissions(unreadable, fs::perms::owner_write);
  EXPECT_EQ(FileError(kOpenError, unreadable, EACCES), ReadError(unreadable));
}

TEST_F(DocumentFileTest, AFileTooBigForMemoryFailsToRead) {
#ifdef TEKPAL_SANITIZE
  GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#endif
  const std::string path = PathOf("big.txt");
  TempFolder::Put(path, "");
  ASSERT_EQ(0, ::truncate(path.c_str(), std::int64_t{1} << 30));
  std::string message;
  // The limit belongs in a child process, as it would otherwise hold for the rest of the run:
  // without privileges a lowered hard limit cannot be raised again. The child answers through its
  // exit code, 0 for the expected message.
  const pid_t child = ::fork();
  if (child == 0) {
    // With 256 MiB of address space a file of 1 GiB passes the size check at opening, but the
    // memory for its text cannot be had: hence kReadError and not kOpenError with EFBIG. _exit
    // skips the exit handlers and buffers inherited from the parent.
    const rlimit limit{std::size_t{256} << 20, std::size_t{256} << 20};
    ::setrlimit(RLIMIT_AS, &limit);
    ::_exit(ReadError(path) == kReadError ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child ended by a signal has no exit code, so a crash is told apart from a wrong message.
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(0, WEXITSTATUS(status));
}

// A file name on Linux is a string of bytes in no particular charset, so 82 A0 FF has to reach the
// system unchanged. For the message, FileError passes the name through SystemText.
TEST_F(DocumentFileTest, ANameThatIsNoUtf8) {
  const std::string path = PathOf("\x82\xA0\xFF.txt");
  WriteDocumentFile(NativePath(path), {"\x82\xA0"}, Charset::kShiftJis);
  EXPECT_EQ("\x82\xA0", ReadDocumentFile(NativePath(path), Charset::kUtf8).bytes);
  const std::string missing = PathOf("\x82\xA0\xFE.txt");
  EXPECT_EQ(FileError(kOpenError, missing, ENOENT), ReadError(missing));
}

TEST_F(DocumentFileTest, AFailedReadPartWay) {
  // A regular file whose read fails: the memory of this process at address 0.
  EXPECT_EQ(kReadError, ReadError("/proc/self/mem"));
}

TEST_F(DocumentFileTest, WhatCannotBeCreated) {
  const std::string inMissingFolder = PathOf("missing/new.txt");
  EXPECT_EQ(FileError(kCreateError, inMissingFolder, ENOENT), WriteError(inMissingFolder));
  EXPECT_EQ(FileError(kCreateError, folder_.string(), EISDIR), WriteError(folder_.string()));
  // The error number /proc gives is left open here, so the check looks for the fixed words of the
  // message alone.
  EXPECT_NE(std::u8string::npos, WriteError("/proc/tekpal-test.txt").find(u8"を作成できません"));
}

// /dev/full opens normally and fails writes with ENOSPC, so the error comes after opening:
// kWriteError, not kCreateError.
TEST_F(DocumentFileTest, AFailedWrite) { EXPECT_EQ(kWriteError, WriteError("/dev/full")); }

// The current folder belongs to the whole process, so it is put back before the check and before
// TearDown removes folder_. The expected path is the folder, a slash and the name as given: "./"
// and "sub/.." stay, though sub does not exist.
TEST_F(DocumentFileTest, MessagesNameTheRelativePathMadeAbsoluteNotResolved) {
  const fs::path before = fs::current_path();
  fs::current_path(folder_);
  const std::u8string message = ReadError("./sub/../missing.txt");
  fs::current_path(before);
  EXPECT_EQ(FileError(kOpenError, folder_.string() + "/./sub/../missing.txt", ENOENT), message);
}

}  // namespace
}  // namespace tekpal
