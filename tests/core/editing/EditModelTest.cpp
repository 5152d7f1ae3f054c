#include "EditModel.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <vector>

#include "Codec.h"
#include "FixedWidths.h"
#include "PlainModel.h"
#include "ReferenceChars.h"
#include "TestText.h"
#include "TextBuffer.h"
#include "UiText.h"
#include "WrapLayout.h"

namespace tekpal {
namespace {

using testing::FixedWidths;
using testing::PlainModel;
using testing::StringClipboard;

using testing::Cp932LeadBytes;

class EditModelTest : public ::testing::Test {
 protected:
  EditModelTest() : model(Cp932LeadBytes()) {
    model.SetObserver({[this] { ++selectionChanges; }, [this](ByteOffset, ByteOffset, ByteOffset) { ++textChanges; },
                       [this] { ++scrollRequests; }, {}, {}});
  }

  EditModel model;
  int selectionChanges = 0;
  int textChanges = 0;
  int scrollRequests = 0;
};

// "あいう" = 82 A0 82 A2 82 A4
const std::string kAiu = "\x82\xA0\x82\xA2\x82\xA4";

TEST_F(EditModelTest, ProgramSelectionStaysOnCaretStops) {
  model.SetText("A" + kAiu + "\r\nB");  // A あ い う CR LF B: 10 bytes
  model.SetSelectionStart(2);           // inside あ: moved back
  EXPECT_EQ(model.SelectionStart(), 1);
  EXPECT_EQ(model.SelectionLength(), 0);
  model.SetSelectionLength(3);  // upper end 4 is inside い: moved forward
  EXPECT_EQ(model.SelectionStart(), 1);
  EXPECT_EQ(model.SelectionLength(), 4);
  EXPECT_EQ(model.Caret(), 5);
  EXPECT_EQ(scrollRequests, 1);
  model.SetSelectionStart(8);  // between CR and LF
  EXPECT_EQ(model.Caret(), 7);
  model.SetSelection(9, 4);  // right to left: the caret is the lower end
  EXPECT_EQ(model.Anchor(), 9);
  EXPECT_EQ(model.Caret(), 3);
  EXPECT_EQ(model.SelectionStart(), 3);
  EXPECT_EQ(model.SelectionLength(), 6);
  model.SetSelectionLength(1000);
  EXPECT_EQ(model.SelectionLength(), 7);
}

TEST_F(EditModelTest, EverySelectionChangeIsNotifiedOnce) {
  model.SetText("abc");
  selectionChanges = 0;
  model.SetSelectionStart(2);
  model.SetSelectionStart(2);  // nothing moved
  model.SetSelectionLength(1);
  model.SelectAll();
  model.Type("xy");
  model.SetSelectionStart(0);
  model.DeleteForward();  // caret stays, text changes: still a refresh
  EXPECT_EQ(selectionChanges, 6);
}

TEST_F(EditModelTest, ReplaceSelectionIsAProgramEdit) {
  model.SetText("one two");
  model.Type("!");
  ASSERT_TRUE(model.CanUndo());
  model.SetModified(false);
  model.SetSelectionStart(5);
  model.SetSelectionLength(3);
  model.SetTextLimit(3);  // program edits are never cut
  model.ReplaceSelection("three\nfour");
  EXPECT_EQ(model.Text(), "!one three\r\nfour");
  EXPECT_EQ(model.Caret(), 16);
  EXPECT_EQ(model.SelectionLength(), 0);
  EXPECT_TRUE(model.Modified());
  EXPECT_FALSE(model.CanUndo());
  model.Undo();
  EXPECT_EQ(model.Text(), "!one three\r\nfour");
}

TEST_F(EditModelTest, TypingRunIsOneUndoStepAndUndoGoesBackStepByStep) {
  model.SetText("ab");
  model.SetSelectionStart(2);
  model.Type("c");
  model.Type("d");
  model.Type("\r");  // a lone CR typed becomes CR LF
  model.SetSelectionStart(0);
  model.Type("X");
  model.SetSelection(1, 3);
  model.DeleteBackward();
  EXPECT_EQ(model.Text(), "Xcd\r\n");
  model.Undo();
  EXPECT_EQ(model.Text(), "Xabcd\r\n");
  EXPECT_EQ(model.SelectionStart(), 1);
  EXPECT_EQ(model.SelectionLength(), 2);
  model.Undo();
  EXPECT_EQ(model.Text(), "abcd\r\n");
  model.Undo();
  EXPECT_EQ(model.Text(), "ab");
  EXPECT_EQ(model.Caret(), 2);
  EXPECT_FALSE(model.CanUndo());
  model.Undo();  // nothing left: nothing happens
  EXPECT_EQ(model.Text(), "ab");
  model.Redo();
  model.Redo();
  EXPECT_EQ(model.Text(), "Xabcd\r\n");
  model.Type("y");  // a new edit drops the redo steps
  EXPECT_FALSE(model.CanRedo());
}

TEST_F(EditModelTest, DeletionsTakeWholeCharactersAndLineBreaks) {
  model.SetText("A" + kAiu + "\r\nB");
  model.SetSelectionStart(9);
  model.DeleteBackward();  // CR LF together
  EXPECT_EQ(model.Text(), "A" + kAiu + "B");
  model.DeleteBackward();  // う
  EXPECT_EQ(model.Text(), "A\x82\xA0\x82\xA2" "B");
  model.SetSelectionStart(0);
  model.DeleteForward();
  model.DeleteForward();
  EXPECT_EQ(model.Text(), "\x82\xA2" "B");
  model.SetSelectionStart(3);
  model.DeleteForward();  // at the end: nothing
  model.SetSelectionStart(0);
  model.DeleteBackward();  // at the start: nothing
  EXPECT_EQ(model.Text(), "\x82\xA2" "B");
}

TEST_F(EditModelTest, CutCopyPasteAndSelectAll) {
  StringClipboard clipboard;
  model.SetText("abc");
  model.SelectAll();
  EXPECT_EQ(model.SelectionLength(), 3);
  model.Cut(clipboard);
  EXPECT_EQ(model.Text(), "");
  EXPECT_EQ(clipboard.Text(), "abc");
  model.Paste(clipboard);
  model.Paste(clipboard);
  EXPECT_EQ(model.Text(), "abcabc");
  model.Undo();  // one paste is one step, not merged with the next
  EXPECT_EQ(model.Text(), "abc");
  model.SetSelection(1, 2);
  model.Copy(clipboard);
  EXPECT_EQ(clipboard.Text(), "b");
  clipboard.SetText("x\ny");
  model.Paste(clipboard);
  EXPECT_EQ(model.Text(), "ax\r\nyc");
  model.SetText("");
  model.SelectAll();
  EXPECT_EQ(model.SelectionLength(), 0);
}

TEST_F(EditModelTest, TextLimitCutsTypingAndPasteNotLoads) {
  EXPECT_EQ(model.TextLimit(), EditModel::kDefaultTextLimit);
  model.SetTextLimit(5);
  model.SetText("abc" + kAiu);  // 5 characters, 9 bytes: loads are never cut
  EXPECT_EQ(model.Length(), 9);
  model.SetSelectionStart(9);
  model.Type("z");
  EXPECT_EQ(model.Length(), 9);
  EXPECT_FALSE(model.CanUndo());

  StringClipboard clipboard;
  clipboard.SetText(kAiu + "xy");
  model.SetText("ab");
  model.SetSelectionStart(2);
  model.Paste(clipboard);  // room for 3 characters: あいう
  EXPECT_EQ(model.Text(), "ab" + kAiu);
  model.SetSelection(0, 2);
  model.Paste(clipboard);  // replacing the selection frees its characters
  EXPECT_EQ(model.Text(), kAiu.substr(0, 4) + kAiu);
  model.SetText("a");
  model.SetSelectionStart(1);
  clipboard.SetText("bbb\r\ncc");
  model.Paste(clipboard);  // a CR LF that does not fit is not split
  EXPECT_EQ(model.Text(), "abbb");
  model.SetText("\nb", Encoding::kShiftJis, LineBreak::kCr);
  model.SetTextLimit(4);
  clipboard.SetText("x\ry");
  model.Paste(clipboard);  // room for "x\r", but that CR would join the LF after it
  EXPECT_EQ(model.Text(), "x\nb");
}

TEST_F(EditModelTest, FindForwardMatchesOnlyOnCharacterBoundaries) {
  // 82 A0 = あ; its trail byte A0 is not a lead byte. 83 41 = ア: trail byte 'A'.
  model.SetText("\x83" "A" "xA" "\x82\xA0" "A");
  EXPECT_EQ(model.FindForward("A", 0, model.Length()), 3);
  EXPECT_EQ(model.FindForward("A", 4, model.Length()), 6);
  EXPECT_EQ(model.FindForward("A", 4, 6), -1);  // must lie wholly inside the range
  EXPECT_EQ(model.FindForward("\x82\xA0", 0, 6), 4);
  EXPECT_EQ(model.FindForward("\x82\xA0", 0, 5), -1);
  EXPECT_EQ(model.FindForward("a", 0, model.Length()), -1);  // case-sensitive
  EXPECT_EQ(model.FindForward("", 0, model.Length()), -1);
  EXPECT_EQ(model.FindForward("A", -5, 100), 3);  // the range is clamped
  // In a run of lead bytes the pairs count from its start.
  model.SetText("\x81\x81\x81\x81\x81" "A\r\n");
  EXPECT_EQ(model.FindForward("\x81\x81", 0, model.Length()), 0);
  EXPECT_EQ(model.FindForward("\x81\x81", 1, model.Length()), 2);  // 1 is inside the first pair
  EXPECT_EQ(model.FindForward("\x81\x81", 2, model.Length()), 2);
  EXPECT_EQ(model.FindForward("\x81" "A", 0, model.Length()), 4);
  EXPECT_EQ(model.FindForward("\x81" "A", 2, model.Length()), 4);
  EXPECT_EQ(model.FindForward("\x81\x81" "A", 0, model.Length()), -1);  // would begin at 3, inside a pair
  EXPECT_EQ(model.FindForward("\n", 0, model.Length()), -1);  // never between CR and LF
  EXPECT_EQ(model.FindForward("\r\n", 0, model.Length()), 6);
}

TEST_F(EditModelTest, ModifiedFlagAndLoads) {
  model.SetText("x");
  EXPECT_FALSE(model.Modified());
  model.Type("y");
  EXPECT_TRUE(model.Modified());
  model.SetModified(false);
  model.Undo();
  EXPECT_TRUE(model.Modified());
  model.SetText("a\rb\nc\r\n\n\r", Encoding::kShiftJis, LineBreak::kLf);  // every byte kept
  EXPECT_EQ(model.Text(), "a\rb\nc\r\n\n\r");
  EXPECT_EQ(model.DocumentLineBreak(), LineBreak::kLf);
  EXPECT_FALSE(model.Modified());
  EXPECT_FALSE(model.CanUndo());
  EXPECT_EQ(model.Caret(), 0);
  model.SetText("d");  // New keeps the line break
  EXPECT_EQ(model.DocumentLineBreak(), LineBreak::kLf);
  // A conversion of the whole text is a program edit: modified, undo cleared.
  model.Type("e");
  model.SetSelectionStart(1);
  model.ReplaceText("f\rg", Encoding::kShiftJis, LineBreak::kCr);
  EXPECT_EQ(model.Text(), "f\rg");
  EXPECT_EQ(model.DocumentLineBreak(), LineBreak::kCr);
  EXPECT_EQ(model.TextEncoding(), Encoding::kShiftJis);
  EXPECT_TRUE(model.Modified());
  EXPECT_FALSE(model.CanUndo());
  EXPECT_EQ(model.Caret(), 0);
  EXPECT_NO_THROW(model.Check());
}

// A load in pieces ends as the same text loaded whole: indexes, rows and
// counts, wherever the pieces split a character or a CR LF, with the user's
// edits of the part already in kept, undoable, and the modified flag set.
TEST(EditModelLoadTest, ALoadInPiecesEndsAsTheWholeTextLoadedAtOnce) {
  FixedWidths widths;
  const std::string text = "\x82\xA0\x82\xA2 word word\r\nline two\r\rthree\n" + std::string(40, 'x') + "\x82\xA4\r\n";
  EditModel whole(Cp932LeadBytes(), 4);
  whole.SetText(text, Encoding::kShiftJis, LineBreak::kCrLf, &widths, 50);
  for (std::size_t cut = 1; cut < text.size(); ++cut) {
    for (const bool typing : {false, true}) {
      EditModel pieces(Cp932LeadBytes(), 4);
      std::string first = text.substr(0, cut);
      first.reserve(text.size() + 8);
      pieces.SetText(std::move(first), Encoding::kShiftJis, LineBreak::kCrLf, &widths, 50);
      pieces.SetSelectionStart(pieces.Length());  // at the end of what is in, maybe after a lead byte
      if (typing) {
        pieces.SetSelectionStart(0);
        pieces.Type("T");
      }
      const std::string_view rest = std::string_view(text).substr(cut);
      pieces.AppendLoaded(rest.substr(0, rest.size() / 2));
      pieces.AppendLoaded(rest.substr(rest.size() / 2));
      ASSERT_NO_THROW(pieces.Check()) << cut;
      EXPECT_EQ(typing, pieces.Modified()) << cut;
      if (typing) {
        EXPECT_EQ("T" + text, pieces.Text());
        pieces.Undo();
      }
      ASSERT_EQ(text, pieces.Text()) << cut;
      EXPECT_EQ(whole.CountCharacters(whole.Length()), pieces.CountCharacters(pieces.Length())) << cut;
      ASSERT_EQ(whole.RowCount(), pieces.RowCount()) << cut;
      for (RowIndex row = 0; row < whole.RowCount(); ++row) EXPECT_EQ(whole.RowStart(row), pieces.RowStart(row)) << cut;
    }
  }
}

// The encoding a whole file turns out to have, when its start told another:
// the same bytes read again, the edits and the modified flag kept.
TEST(EditModelLoadTest, SettlingALoadInAnotherEncodingReadsTheSameBytesAgain) {
  FixedWidths widths;
  const std::string eucJp = "\xA4\xA2\xA4\xA4\xA4\xA6\n\xA4\xA8\n";  // あいう, え in EUC-JP
  EditModel model(Cp932LeadBytes(), 4);
  model.SetText("ascii\n", Encoding::kUtf8, LineBreak::kLf, &widths, 30);
  model.AppendLoaded(eucJp);
  model.SetSelectionStart(6 + 2);
  model.Type("z");
  model.SettleLoaded(Encoding::kEucJp, LineBreak::kCrLf);
  EXPECT_EQ(Encoding::kEucJp, model.TextEncoding());
  EXPECT_EQ(LineBreak::kCrLf, model.DocumentLineBreak());
  EXPECT_EQ("ascii\n\xA4\xA2z\xA4\xA4\xA4\xA6\n\xA4\xA8\n", model.Text());
  EXPECT_TRUE(model.Modified());
  EXPECT_EQ(5, model.CountShownCharacters(model.Length()) - 6 - 2);  // あzいう え after "ascii\n", two line breaks
  EditModel whole(Cp932LeadBytes(), 4);
  whole.SetText(model.Text(), Encoding::kEucJp, LineBreak::kCrLf, &widths, 30);
  ASSERT_EQ(whole.RowCount(), model.RowCount());
  for (RowIndex row = 0; row < whole.RowCount(); ++row) EXPECT_EQ(whole.RowStart(row), model.RowStart(row));
  EXPECT_NO_THROW(model.Check());
  model.Undo();
  EXPECT_EQ("ascii\n" + eucJp, model.Text());
}

// `chars` in `encoding`.
std::string In(Encoding encoding, std::u32string_view chars) {
  std::string bytes;
  for (const char32_t c : chars) EXPECT_TRUE(encoding::EncodeChar(encoding, c, bytes));
  return bytes;
}

// A file whose start reads as one encoding and whose rest settles it as
// another: what the user typed, pasted and committed through an input method
// while it loaded ends as the same characters in the final encoding (its line
// breaks the final ones), every byte of the file as it was, in each pair of
// encodings. The undo history, which holds bytes of the first encoding, is
// cleared; it is kept where what the user put in reads the same in both.
TEST(EditModelLoadTest, WhatTheUserPutInDuringALoadKeepsItsCharactersAsTheEncodingSettles) {
  FixedWidths widths;
  StringClipboard clipboard;
  for (const Encoding first : testing::kEncodings) {
    for (const Encoding final : testing::kEncodings) {
      if (first == final) continue;
      SCOPED_TRACE(::testing::Message() << static_cast<int>(first) << " to " << static_cast<int>(final));
      const std::string rest = In(final, U"かな漢字\r\n");  // the file's bytes after the first piece
      std::string piece = "ascii text\r\n";
      piece.reserve(200);
      EditModel model(Cp932LeadBytes(), 4);
      model.SetText(std::move(piece), first, LineBreak::kCrLf, &widths, 60);
      model.StartLoad();
      model.SetSelectionStart(5);
      model.Type(In(first, U"日本"));  // typing, in a run
      model.Type(In(first, U"語"));
      model.SetSelectionStart(model.Length());  // at the end of what has loaded
      clipboard.SetText(In(first, U"貼り付け\n"));
      model.Paste(clipboard);
      model.SetSelectionStart(1);  // the file's own bytes, deleted and put back
      model.DeleteForward();
      model.Undo();
      const ByteOffset hon = 5 + std::ssize(In(first, U"日"));  // an input method's commit over 本
      model.SetSelection(hon, hon + std::ssize(In(first, U"本")));
      model.Type(In(first, U"ほん"));
      model.AppendLoaded(rest);
      EXPECT_TRUE(model.SettleLoaded(final, LineBreak::kLf));
      EXPECT_EQ(final, model.TextEncoding());
      EXPECT_EQ("ascii" + In(final, U"日ほん語") + " text\r\n" + In(final, U"貼り付け\n") + rest, model.Text());
      EXPECT_EQ(5 + std::ssize(In(final, U"日ほん")), model.Caret());
      EXPECT_TRUE(model.Modified());
      EXPECT_FALSE(model.CanUndo());
      EXPECT_NO_THROW(model.Check());
      EditModel whole(Cp932LeadBytes(), 4);
      whole.SetText(model.Text(), final, LineBreak::kLf, &widths, 60);
      ASSERT_EQ(whole.RowCount(), model.RowCount());
      for (RowIndex row = 0; row < whole.RowCount(); ++row) EXPECT_EQ(whole.RowStart(row), model.RowStart(row));

      // What reads the same in both keeps its undo history across the settle.
      model.SetText("ascii\n", first, LineBreak::kLf);
      model.StartLoad();
      model.SetSelectionStart(6);
      model.Type("typed");
      model.AppendLoaded(rest);
      EXPECT_TRUE(model.SettleLoaded(final, LineBreak::kLf));
      model.Undo();
      EXPECT_EQ("ascii\n" + rest, model.Text());

      // A character the final encoding cannot hold keeps the first one: one
      // outside JIS in UTF-8, é (JIS X 0212) in EUC-JP; none in Shift_JIS.
      if (first == Encoding::kShiftJis) continue;
      model.SetText("ascii\n", first, LineBreak::kLf);
      model.StartLoad();
      model.Type(In(first, first == Encoding::kUtf8 ? U"\U0001F600" : U"\u00E9"));
      model.AppendLoaded(rest);
      const std::string kept = model.Text();
      const bool holds = final == Encoding::kUtf8;
      EXPECT_EQ(holds, model.SettleLoaded(final, LineBreak::kLf));
      if (!holds) {
        EXPECT_EQ(first, model.TextEncoding());
        EXPECT_EQ(kept, model.Text());
      }
      EXPECT_NO_THROW(model.Check());
    }
  }
}

// Every line break typed, pasted or put in by a program edit becomes the
// document's, whatever its style and whatever the text holds already; one that
// would join a lone CR or LF beside it goes in as a CR LF.
TEST_F(EditModelTest, InsertedLineBreaksAreTheDocuments) {
  const struct {
    std::string loaded;
    ByteOffset at;
    std::string inserted;
    std::string expected[3];  // by document line break: CR LF, LF, CR
  } cases[] = {
      {"a", 1, "\r\n", {"a\r\n", "a\n", "a\r"}},
      {"a", 1, "\n", {"a\r\n", "a\n", "a\r"}},
      {"a", 1, "\r", {"a\r\n", "a\n", "a\r"}},
      {"a", 1, "1\n2\r3\r\n4\n\r5", {"a1\r\n2\r\n3\r\n4\r\n\r\n5", "a1\n2\n3\n4\n\n5", "a1\r2\r3\r4\r\r5"}},
      {"a\nb\rc\r\n", 7, "\r\n", {"a\nb\rc\r\n\r\n", "a\nb\rc\r\n\n", "a\nb\rc\r\n\r"}},
      {"", 0, "\r\r\n\n", {"\r\n\r\n\r\n", "\n\n\n", "\r\r\r"}},
      {"a\r", 2, "\n", {"a\r\r\n", "a\r\r\n", "a\r\r"}},          // after a lone CR
      {"\nb", 0, "x\r", {"x\r\n\nb", "x\n\nb", "x\r\n\nb"}},    // before a lone LF
      {"a\r\nb", 1, "\n", {"a\r\n\r\nb", "a\n\r\nb", "a\r\r\nb"}},  // beside a CR LF: nothing joins
  };
  StringClipboard clipboard;
  for (const LineBreak lineBreak : {LineBreak::kCrLf, LineBreak::kLf, LineBreak::kCr}) {
    for (const auto& c : cases) {
      const std::string& expected = c.expected[static_cast<int>(lineBreak)];
      SCOPED_TRACE(::testing::Message() << BytesOf(NameOf(lineBreak).name) << " "
                                        << ::testing::PrintToString(c.inserted) << " into "
                                        << ::testing::PrintToString(c.loaded));
      const auto insert = [&](auto how) {
        model.SetText(c.loaded, Encoding::kShiftJis, lineBreak);
        model.SetSelectionStart(c.at);
        const RowIndex lastLine = model.RowFromOffset(model.Length());
        how();
        EXPECT_EQ(model.Text(), expected);
        EXPECT_EQ(model.Caret(), model.Length() - (std::ssize(c.loaded) - c.at));
        if (c.inserted == "\n") {
          EXPECT_EQ(model.RowFromOffset(model.Length()), lastLine + 1);  // Enter always adds a line
        }
        EXPECT_NO_THROW(model.Check());
      };
      insert([&] { model.Type(c.inserted); });
      insert([&] {
        clipboard.SetText(c.inserted);
        model.Paste(clipboard);
      });
      insert([&] { model.ReplaceSelection(c.inserted); });
    }
  }
}

// A load keeps every line break as it is; each ends a paragraph, and the line
// and column panels count lines by them and columns in bytes after them.
TEST_F(EditModelTest, EveryLineBreakStyleEndsALine) {
  const struct {
    std::string text;
    std::vector<ByteOffset> caretStops;  // every one, in order
    std::vector<RowIndex> lines;         // of each caret stop
    std::vector<ByteOffset> lineStarts;  // of each line
  } cases[] = {
      {"ab\ncd\n", {0, 1, 2, 3, 4, 5, 6}, {0, 0, 0, 1, 1, 1, 2}, {0, 3, 6}},
      {"ab\rcd\r", {0, 1, 2, 3, 4, 5, 6}, {0, 0, 0, 1, 1, 1, 2}, {0, 3, 6}},
      {"a\r\nb\nc\rd", {0, 1, 3, 4, 5, 6, 7, 8}, {0, 0, 1, 1, 2, 2, 3, 3}, {0, 3, 5, 7}},
      {"\n\r\r\n\n", {0, 1, 2, 4, 5}, {0, 1, 2, 3, 4}, {0, 1, 2, 4, 5}},
  };
  FixedWidths widths;
  for (const bool wrapped : {false, true}) {
    model.SetWrap(wrapped ? &widths : nullptr, 1000);
    for (const auto& c : cases) {
      SCOPED_TRACE(::testing::Message() << ::testing::PrintToString(c.text) << (wrapped ? " wrapped" : ""));
      model.SetText(c.text, Encoding::kShiftJis, LineBreak::kCrLf);
      EXPECT_EQ(model.Text(), c.text);
      std::vector<ByteOffset> stops{0};
      for (model.SetSelectionStart(0); model.Caret() < model.Length();) {
        model.SetSelection(model.Caret(), model.Caret() + 1);  // the next caret stop
        stops.push_back(model.Caret());
      }
      EXPECT_EQ(stops, c.caretStops);
      for (std::size_t i = 0; i < stops.size(); ++i) {
        const RowIndex line = model.RowFromOffset(stops[i]);
        EXPECT_EQ(line, c.lines[i]) << "at " << stops[i];
        EXPECT_EQ(model.RowStart(line), c.lineStarts[c.lines[i]]) << "at " << stops[i];
      }
      for (RowIndex line = 0; line + 1 < std::ssize(c.lineStarts); ++line) {
        const ByteOffset next = c.lineStarts[line + 1];
        const ByteOffset breakBytes = c.text[next - 1] == '\n' && next >= 2 && c.text[next - 2] == '\r' ? 2 : 1;
        EXPECT_EQ(model.RowEnd(line), next - breakBytes) << "line " << line;
      }
      // A line break counts as its bytes.
      EXPECT_EQ(model.CountCharacters(model.Length()), model.Length());
    }
  }
}

// With the address space nearly used up, no thread can get its stack: a long
// text is indexed and wrapped in turn instead.
TEST(EditModelLoadTest, ALongTextLoadsWhereNoSecondThreadCanStart) {
#ifdef TEKPAL_SANITIZE
  GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#endif
  std::string text(2 * TextBuffer::kParallelBytes, 'a');
  const pid_t child = ::fork();
  if (child == 0) {
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t room = static_cast<rlim_t>(pages) * ::sysconf(_SC_PAGESIZE) + (4 << 20);  // half a stack
    const rlimit limit{room, room};
    ::setrlimit(RLIMIT_AS, &limit);
    try {
      EditModel model(Cp932LeadBytes());
      model.SetText(text);
      ::_exit(model.CountCharacters(model.Length()) == static_cast<CharIndex>(text.size()) ? 0 : 1);
    } catch (...) {
      ::_exit(2);
    }
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(0, WEXITSTATUS(status));
}

// In a paragraph of letters without a break opportunity, a character put in
// moves every row break after it: an edit re-wraps about a MiB of it, the
// rest waits for SettleRows, a MiB a call, while the rows after it are laid
// out from where rows began before; a load's pieces go on coming meanwhile.
// Settled, they are those of a fresh wrap.
TEST(EditModelLoadTest, AnEditReWrapsALongParagraphAMiBAtATime) {
  FixedWidths widths;
  constexpr ByteOffset kLength = 3 * WrapLayout::kSettleBytes + 1000;
  std::string text(kLength, 'a');
  text.reserve(kLength + 1000);
  EditModel model(Cp932LeadBytes());
  model.SetText(std::move(text), Encoding::kShiftJis, LineBreak::kCrLf, &widths, 80);  // 10 letters a row
  model.SetTextLimit(EditModel::kRaisedTextLimit);
  model.SetSelectionStart(15);
  const ByteOffset wrapped = model.WrappedBytes();
  model.Type("b");
  EXPECT_LE(model.WrappedBytes() - wrapped, WrapLayout::kSettleBytes + 100);
  EXPECT_FALSE(model.RowsSettled());
  EXPECT_NO_THROW(model.Check());
  EXPECT_EQ(20, model.RowStart(2));
  model.AppendLoaded(std::string(500, 'c'));
  int calls = 0;
  for (; !model.RowsSettled() && calls < 10; ++calls) model.SettleRows();
  EXPECT_EQ(3, calls);  // the piece's rows were wrapped from the last row, and are settled through too
  EXPECT_NO_THROW(model.Check());  // settled: the rows of a fresh wrap
  EXPECT_EQ((kLength + 1 + 500 + 9) / 10, model.RowCount());
}

TEST_F(EditModelTest, BadBytesAreKeptAndCounted) {
  const std::string bytes("\x00\x82\x80\xA0\xFD\xFF\x82", 7);
  model.SetText(bytes);
  EXPECT_EQ(model.Text(), bytes);
  EXPECT_EQ(model.CountCharacters(model.Length()), CountCharacters(bytes, 7, Cp932LeadBytes()));
  model.SetSelectionStart(7);
  model.DeleteBackward();  // the lone lead byte at the end is one character
  EXPECT_EQ(model.Length(), 6);
  model.SetSelectionStart(2);  // 82 80 is a pair: 2 is inside it
  EXPECT_EQ(model.Caret(), 1);
}

// Thousands of random edits against the plain model, on texts with every kind
// of line break mixed; after each one the text, the selection, the counts at
// every offset and the display lines (incremental against a fresh wrap of the
// same text; without wrapping, one a paragraph) must agree.
TEST(EditModelOracleTest, RandomEditsAgreeWithThePlainModel) {
  const unsigned seed = testing::TestSeed();
  SCOPED_TRACE(::testing::Message() << "TEKPAL_SEED=" << seed);
  std::mt19937 rng(seed);
  FixedWidths widths;
  StringClipboard clipboard;
  for (int sequence = 0; sequence < 60; ++sequence) {
    const LeadByteSet lead = sequence % 5 == 4 ? LeadByteSet() : Cp932LeadBytes();
    const Encoding encoding = testing::kEncodings[sequence / 2 % 3];
    const CharIndex limit = sequence % 3 == 0 ? 60 : EditModel::kRaisedTextLimit;
    const Pixels width = std::uniform_int_distribution<Pixels>(20, 90)(rng);
    const LineBreak lineBreak = kLineBreaks[sequence / 6 % kLineBreaks.size()].lineBreak;
    EditModel model(lead, 2 + sequence % 7);
    PlainModel plain(lead, encoding, limit, NameOf(lineBreak).bytes);
    const bool wrapped = sequence % 6 != 5;
    model.SetWrap(wrapped ? &widths : nullptr, width);
    plain.text = testing::RandomBytes(rng, 60);
    model.SetText(plain.text, encoding, lineBreak);
    model.SetTextLimit(limit);
    for (int step = 0; step < 150; ++step) {
      const auto at = [&] { return std::uniform_int_distribution<ByteOffset>(-2, plain.text.size() + 2)(rng); };
      const int op = std::uniform_int_distribution<int>(0, 12)(rng);
      switch (op) {
        case 0:
        case 1:
        case 2: {
          const std::string bytes = testing::RandomBytes(rng, op == 2 ? 12 : 2);
          model.Type(bytes);
          plain.Type(bytes, true);
          break;
        }
        case 3:
          model.DeleteBackward();
          plain.Delete(true);
          break;
        case 4:
          model.DeleteForward();
          plain.Delete(false);
          break;
        case 5: {
          const std::string bytes = testing::RandomBytes(rng, 10);
          model.ReplaceSelection(bytes);
          plain.Replace(bytes);
          break;
        }
        case 6:
          model.Undo();
          plain.Undo();
          break;
        case 7:
          model.Redo();
          plain.Redo();
          break;
        case 8: {
          const ByteOffset a = at(), c = at();
          model.SetSelection(a, c);
          plain.SetSelection(a, c);
          break;
        }
        case 9: {
          const ByteOffset p = at();
          model.SetSelectionStart(p);
          plain.SetSelectionStart(p);
          const ByteOffset length = std::uniform_int_distribution<ByteOffset>(-1, 8)(rng);
          model.SetSelectionLength(length);
          plain.SetSelectionLength(length);
          break;
        }
        case 10: {
          clipboard.SetText(testing::RandomBytes(rng, 8));
          model.Paste(clipboard);
          plain.Type(clipboard.Text(), false);
          break;
        }
        case 12: {  // program edits in one batch, the lines re-wrapped as it ends
          EditModel::EditBatch batch(model);
          for (int edit = std::uniform_int_distribution<int>(1, 4)(rng); edit > 0; --edit) {
            const ByteOffset a = plain.Outside(std::clamp<ByteOffset>(at(), 0, plain.text.size()), false);
            const ByteOffset c = plain.Outside(std::clamp<ByteOffset>(at(), 0, plain.text.size()), true);
            model.SetSelection(a, c);
            plain.Select(a, c);
            const std::string bytes = testing::RandomBytes(rng, 6);
            model.ReplaceSelection(bytes);
            plain.Replace(bytes);
          }
          break;
        }
        default:
          if (model.SelectionLength() > 0) {
            model.Cut(clipboard);
            ASSERT_EQ(clipboard.Text(), plain.text.substr(plain.Start(), plain.End() - plain.Start()));
            plain.Delete(true);
          }
      }
      SCOPED_TRACE(::testing::Message() << "sequence " << sequence << " step " << step << " op " << op);
      ASSERT_NO_THROW(model.Check());
      ASSERT_EQ(model.Text(), plain.text);
      ASSERT_EQ(model.Anchor(), plain.anchor);
      ASSERT_EQ(model.Caret(), plain.caret);
      for (ByteOffset pos = 0; pos <= model.Length(); ++pos) {
        ASSERT_EQ(model.CountCharacters(pos), plain.Count(plain.text, pos)) << "at " << pos;
      }
      EditModel fresh(lead);
      fresh.SetWrap(wrapped ? &widths : nullptr, width);
      fresh.SetText(plain.text, encoding, lineBreak);
      ASSERT_EQ(model.LineTextRowCount(), fresh.LineTextRowCount());
      for (RowIndex line = 0; line <= fresh.LineTextRowCount(); ++line) {
        ASSERT_EQ(model.RowStart(line), fresh.RowStart(line)) << "line " << line;
      }
      ParagraphIndex paragraph = 0;  // one begins after an LF, and after a CR no LF follows
      for (ByteOffset pos = 0; pos <= model.Length(); ++pos) {
        ASSERT_EQ(model.RowFromOffset(pos), fresh.RowFromOffset(pos)) << "at " << pos;
        const char before = pos > 0 ? plain.text[pos - 1] : '\0';
        paragraph += before == '\n' || (before == '\r' && (pos == model.Length() || plain.text[pos] != '\n'));
        if (!wrapped) {
          ASSERT_EQ(model.RowFromOffset(pos), paragraph) << "at " << pos;
        }
      }
    }
  }
}

}  // namespace
}  // namespace tekpal
