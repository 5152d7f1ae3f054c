/*
 * Checks a document whose file arrives in pieces while its text is already open to editing. Load
 * wraps a scripted byte source in a DocumentLoad, Open puts the first piece into the model, and
 * the tests then type into it before TakeAll brings in the rest. Typed text and arriving pieces
 * meet in the one EditModel, so the tests compare its final text, the settled format and the
 * Loading and Whole states. Failures are scripted at chosen points, to show what is kept when a
 * load breaks off and what a failed Open leaves alone.
 */
#include "LoadedDocument.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <new>
#include <stdexcept>
#include <string>

#include "CharBoundaries.h"
#include "FileError.h"
#include "Messages.h"
#include "ScriptedSource.h"
#include "TestText.h"

namespace tekpal {
namespace {

const NativePath kPath("/documents/file.txt");

// With `chosen` left empty the character set is settled from the bytes, so a file first taken for
// UTF-8 can end as Shift_JIS; a value given here fixes it from the start.
std::unique_ptr<DocumentLoad> Load(std::string bytes, ScriptedSource::Script script = {},
                                   std::optional<Charset> chosen = std::nullopt) {
  return std::make_unique<DocumentLoad>(std::make_unique<ScriptedSource>(std::move(bytes), std::move(script)), kPath,
                                        Charset::kUtf8, chosen, std::function<void()>{});
}

// Takes the rest, waiting for it, until the load ends; its end's error, if any, is thrown.
void TakeAll(LoadedDocument& document) {
  while (document.Loading()) document.Take(std::chrono::steady_clock::time_point::max(), true);
}

// A model whose text limit a load raised, as a window's open does.
struct Document {
  Document() { model.SetTextLimit(EditModel::kRaisedTextLimit); }
  // Declared before `loaded`, which is built on it and works on this same model; the reverse order
  // would hand over a model not yet constructed.
  EditModel model{testing::Cp932LeadBytes()};
  LoadedDocument loaded{model};
  void Check() const {
    model.Check();
    loaded.Check();
  }
};

// A text longer than the first piece, `unit` repeated after `head`: the first
// read ends inside a character or between CR and LF.
std::string Repeated(const std::string& head, const std::string& unit) {
  std::string text = head;
  while (text.size() < 2 * DocumentLoad::kPiece + 50) text += unit;
  return text;
}

TEST(LoadedDocumentTest, TypingAtTheLoadedEndPutsTheTextBetweenWholeCharacters) {
  // After one "a", two-byte characters begin at offsets 1, 3, 5 and so on, so a cut at an even
  // offset falls inside one. The byte 0x81 can be both lead and trail in Shift_JIS, so in that
  // case a boundary shows only by counting from a known start.
  const struct {
    const char* what;
    Charset charset;
    std::string text;
  } cases[] = {
      {"Shift_JIS", Charset::kShiftJis, Repeated("a", "\x82\xA0")},  // あ, its lead byte at odd offsets
      {"Shift_JIS lead bytes", Charset::kShiftJis, Repeated("a", "\x81\x81")},
      {"EUC-JP", Charset::kEucJp, Repeated("a", "\xA4\xA2")},
      {"EUC-JP 3-byte", Charset::kEucJp, Repeated("ab", "\x8F\xB0\xA1")},
      {"CR LF", Charset::kShiftJis, std::string(DocumentLoad::kFirstPiece - 2, 'x') + Repeated("\r\n", "line\r\n")},
      {"UTF-8", Charset::kUtf8, Repeated("a", "\xE6\x97\xA5")},
  };
  for (const auto& c : cases) {
    Document d;
    d.loaded.Open(Load(c.text, {}, c.charset));
    ASSERT_TRUE(d.loaded.Loading()) << c.what;
    // What Open has put in so far; the text typed below goes exactly here, where the next piece
    // will join.
    const ByteOffset loaded = d.model.Length();
    const Encoding encoding = EncodingOf(c.charset);
    EXPECT_TRUE(encoding::IsCharBoundary(encoding, c.text, loaded)) << c.what;
    EXPECT_FALSE(c.text[loaded - 1] == '\r' && c.text[loaded] == '\n') << c.what;
    d.model.SetSelection(loaded, loaded);
    d.model.Type("QR");
    d.Check();
    TakeAll(d.loaded);
    const auto at = static_cast<std::size_t>(loaded);
    const std::string expected = c.text.substr(0, at) + "QR" + c.text.substr(at), text = d.model.Text();
    // Compared as a bool, so that a failure prints the first differing offset rather than two very
    // long texts.
    EXPECT_TRUE(expected == text) << c.what << ": differs from " << std::mismatch(text.begin(), text.end(), expected.begin(), expected.end()).first - text.begin() << " of " << text.size() << ", loaded " << at;
    // The caret stays behind the two typed bytes although it stood at the end of the text: later
    // pieces go in after it without carrying it along.
    EXPECT_EQ(loaded + 2, d.model.Caret()) << c.what;
    EXPECT_EQ(c.charset, d.loaded.Format().charset) << c.what;
    EXPECT_TRUE(d.loaded.Whole()) << c.what;
    d.Check();
  }
}

TEST(LoadedDocumentTest, ALoadThatEndsPartWayKeepsWhatCameInAndWhatWasTyped) {
  constexpr std::size_t kRead = 64 << 10;
  const std::string text = Repeated("", "a line of the file\n");
  // The mark FF FE makes this little-endian UTF-16, so each "a\0" is one letter and the closing
  // bytes 00 DC read as 0xDC00. The explicit length 2 is needed because a plain literal would stop
  // at its zero byte.
  std::string units = "\xFF\xFE";
  while (units.size() < 2 * DocumentLoad::kPiece) units += std::string("a\0", 2);
  units += std::string("\x00\xDC", 2);  // a low surrogate alone
  // Takes the expected reason from the system's own text for the errno value, so the test doesn't
  // depend on that wording or its language.
  const auto description = [](int error) { return std::u8string(TrimSystemDescription(SystemDescription(error))); };
  const struct {
    const char* what;
    std::string file;
    ScriptedSource::Script script;
    std::u8string reason;
  } cases[] = {
      {"a read error", text, {.readBytes = kRead, .failAt = 30}, description(EIO)},
      {"no memory", text, {.readBytes = kRead, .failAt = 30, .failure = [] { throw std::bad_alloc(); }},
       description(ENOMEM)},
      {"invalid UTF-16", units, {}, description(EILSEQ)},
      {"shortened", text, {.readBytes = kRead, .shrinkAt = 30, .shrunkTo = 10}, std::u8string(kFileChangedWhileLoading)},
      {"replaced", text, {.replaced = true}, std::u8string(kFileReplacedWhileLoading)},
  };
  for (const auto& c : cases) {
    Document d;
    d.loaded.Open(Load(c.file, c.script));
    // The failure has to come after the first piece; earlier, Open itself would throw and there
    // would be no partial text to keep.
    ASSERT_TRUE(d.loaded.Loading()) << c.what;
    d.model.Type("typed ");
    const std::string first = d.model.Text();
    try {
      TakeAll(d.loaded);
      ADD_FAILURE() << c.what << " ended whole";
    } catch (const Error& error) {
      EXPECT_EQ(FileError(kLoadIncomplete, kPath, c.reason).Message(), error.Message()) << c.what;
    }
    EXPECT_FALSE(d.loaded.Loading()) << c.what;
    EXPECT_FALSE(d.loaded.Whole()) << c.what;
    EXPECT_TRUE(d.model.Modified()) << c.what;
    const std::string kept = d.model.Text();
    // Only the beginning is compared, since further pieces may have been added before the load
    // broke off.
    EXPECT_TRUE(kept.starts_with(first)) << c.what;
    d.Check();
    // Saving makes the text in the document the complete one, so Whole turns true though the rest
    // of the file never came in.
    d.loaded.Saved();
    EXPECT_TRUE(d.loaded.Whole()) << c.what;
  }
}

TEST(LoadedDocumentTest, AnythingElseThatEndsALoadIsThrownAsItIsWithTheTextKept) {
  Document d;
  d.loaded.Open(Load(Repeated("", "x"), {.readBytes = 64 << 10, .failAt = 30, .failure = [] {
                                           throw std::out_of_range("scripted");
                                         }}));
  // Unlike std::bad_alloc, which the test above sees reported as an Error with the ENOMEM reason,
  // this type passes through unchanged.
  EXPECT_THROW(TakeAll(d.loaded), std::out_of_range);
  EXPECT_FALSE(d.loaded.Whole());
  EXPECT_GT(d.model.Length(), 0);
  d.Check();
}

// The open fails before its first piece: the document and the load under way go on as they were.
TEST(LoadedDocumentTest, AnOpenThatFailsBeforeItsFirstPieceChangesNothing) {
  Document d;
  const std::string text = Repeated("", "previous\r\n");
  d.loaded.Open(Load(text));
  d.model.Type("typed ");
  try {
    d.loaded.Open(Load(text, {.failAt = 1}));
    ADD_FAILURE() << "opened";
  } catch (const Error& error) {
    // The plain read error, not the message for an incomplete load, because nothing of the second
    // file reached the document.
    EXPECT_EQ(kReadError, error.Message());
  }
  EXPECT_TRUE(d.loaded.Loading());
  EXPECT_TRUE(d.model.Modified());
  d.Check();
  // Finishes the first load, which the failed Open must not have replaced or stopped.
  TakeAll(d.loaded);
  EXPECT_EQ("typed " + text, d.model.Text());
  EXPECT_EQ((TextFormat{Charset::kUtf8, LineBreak::kCrLf}), d.loaded.Format());
}

TEST(LoadedDocumentTest, TheWholeFileSettlesTheFormatAndNewStartsAfresh) {
  Document d;
  // ASCII with LF for the first piece, then Shift_JIS with CR LF, more of them.
  std::string text = Repeated("", "plain ascii line\n").substr(0, DocumentLoad::kFirstPiece + 100);
  while (text.size() < 4 * DocumentLoad::kPiece) text += "\x93\xfa\x96\x7b\x8c\xea\r\n";
  d.loaded.Open(Load(text));
  // Plain ASCII fits either character set, so the format stands at UTF-8 with LF until the later
  // bytes decide.
  EXPECT_EQ((TextFormat{Charset::kUtf8, LineBreak::kLf}), d.loaded.Format());
  d.Check();
  TakeAll(d.loaded);
  EXPECT_EQ((TextFormat{Charset::kShiftJis, LineBreak::kCrLf}), d.loaded.Format());
  EXPECT_EQ(Encoding::kShiftJis, d.model.TextEncoding());
  EXPECT_EQ(text, d.model.Text());
  d.Check();
  EXPECT_THROW(d.loaded.SetCharset(Charset::kUtf8), std::logic_error);
  d.loaded.Open(Load(text));
  // Called with the second load just opened: that load must end and its first piece go, or later
  // pieces would land in the new document.
  d.loaded.New({Charset::kEucJp, LineBreak::kLf});
  EXPECT_FALSE(d.loaded.Loading());
  EXPECT_EQ(0, d.model.Length());
  EXPECT_EQ((TextFormat{Charset::kEucJp, LineBreak::kLf}), d.loaded.Format());
  d.Check();
}

// Text typed while such a file comes in: converted to Shift_JIS as the
// format settles; or, a character Shift_JIS has no place for, the document
// keeps UTF-8, which the format says, and the file's bytes as they were.
TEST(LoadedDocumentTest, TextTypedDuringTheLoadEndsInTheCharacterSetTheFormatSays) {
  std::string text = Repeated("", "plain ascii line\n").substr(0, DocumentLoad::kFirstPiece + 100);
  while (text.size() < 4 * DocumentLoad::kPiece) text += "\x93\xfa\x96\x7b\x8c\xea\r\n";
  const struct {
    std::string typed;  // in UTF-8
    std::string settled;
    Charset charset;
  } cases[] = {
      {"\xE6\x97\xA5", "\x93\xfa", Charset::kShiftJis},                   // 日
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", Charset::kUtf8},        // an emoji
  };
  for (const auto& c : cases) {
    Document d;
    d.loaded.Open(Load(text));
    d.model.Type(c.typed);
    TakeAll(d.loaded);
    EXPECT_EQ((TextFormat{c.charset, LineBreak::kCrLf}), d.loaded.Format());
    // The typed text stands at the start, where the caret was after Open. There 日 shrinks from
    // three bytes in UTF-8 to two in Shift_JIS, while the file's bytes behind it stay the same in
    // both cases.
    EXPECT_EQ(c.settled + text, d.model.Text());
    d.Check();
  }
}

}  // namespace
}  // namespace tekpal
