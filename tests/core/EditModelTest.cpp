#include "EditModel.h"

#include <gtest/gtest.h>

#include "FixedWidths.h"

namespace tekpal {
namespace {

using testing::FixedWidths;
using testing::StringClipboard;

LeadByteSet Cp932LeadBytes() {
  LeadByteSet set;
  for (int b = 0x81; b <= 0x9F; ++b) set.set(b);
  for (int b = 0xE0; b <= 0xFC; ++b) set.set(b);
  return set;
}

class EditModelTest : public ::testing::Test {
 protected:
  EditModelTest() : model(Cp932LeadBytes()) {
    model.SetObserver({[this] { ++selectionChanges; }, [this](ByteOffset, ByteOffset, ByteOffset) { ++textChanges; },
                       [this] { ++scrollRequests; }, {}});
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
}

TEST_F(EditModelTest, DisplayLinesFollowTheWrap) {
  FixedWidths widths;
  model.SetText("abcd efgh\r\n" + kAiu + kAiu + "\r\n\r\n");
  EXPECT_EQ(model.LineCount(), 3);  // the empty last line is left out
  model.SetWrap(&widths, 40);       // 5 one-byte or 2 two-byte characters a row
  ASSERT_EQ(model.LineCount(), 6);
  const ByteOffset starts[] = {0, 5, 11, 15, 19, 25};
  for (LineIndex line = 0; line < 6; ++line) EXPECT_EQ(model.LineStart(line), starts[line]) << line;
  EXPECT_EQ(model.LineFromOffset(4), 0);
  EXPECT_EQ(model.LineFromOffset(5), 1);
  EXPECT_EQ(model.LineFromOffset(27), 6);  // the caret after the final CR LF
  EXPECT_EQ(model.LineStart(6), 27);
  EXPECT_EQ(model.LineEnd(1), 9);
  EXPECT_EQ(model.LineText(), "abcd \r\nefgh\r\n\x82\xA0\x82\xA2\r\n\x82\xA4\x82\xA0\r\n\x82\xA2\x82\xA4\r\n\r\n");
  EXPECT_EQ(model.XFromOffset(2, 13), 16);
  EXPECT_EQ(model.OffsetFromX(2, 23), 13);
  EXPECT_EQ(model.OffsetFromX(2, 24), 15);
  model.SetText("");
  EXPECT_EQ(model.LineCount(), 0);
  EXPECT_EQ(model.LineText(), "");
  EXPECT_EQ(model.LineFromOffset(0), 0);
}

TEST_F(EditModelTest, ModifiedFlagAndLoads) {
  model.SetText("x");
  EXPECT_FALSE(model.Modified());
  model.Type("y");
  EXPECT_TRUE(model.Modified());
  model.SetModified(false);
  model.Undo();
  EXPECT_TRUE(model.Modified());
  model.SetText("a\rb\nc");  // line breaks are made CR LF
  EXPECT_EQ(model.Text(), "a\r\nb\r\nc");
  EXPECT_FALSE(model.Modified());
  EXPECT_FALSE(model.CanUndo());
  EXPECT_EQ(model.Caret(), 0);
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

}  // namespace
}  // namespace tekpal
