/*
 * Runs find next, replace and replace all on an EditModel and checks the resulting text, the final
 * selection and what the view was told. A table covers single operations: each case sets the text
 * and selection, attaches a recording view, runs one operation and compares the outcome. The
 * separate tests cover what a table row can't express, such as the order of calls, undo, wrapping
 * and change notification. The view logs both the calls made on it and the model's selection
 * changes into one list, so their relative order can be compared.
 */
#include "Search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "FixedWidths.h"
#include "TestText.h"

namespace tekpal {
namespace {

using testing::Cp932LeadBytes;

// Records the view's calls and every selection change, in order.
class RecordingView : public SearchView {
 public:
  // The observer captures `this`, so the view must stay alive and in place while the model can
  // still report changes. Tests build the view after setting up the model, which keeps the setup's
  // selection changes out of the log.
  explicit RecordingView(EditModel& model) : model_(model) {
    model.SetObserver({[this] { Log("select " + Selection()); }, {}, {}, {}, {}});
  }

  void ScrollCaretIntoView() override { Log("scroll " + std::to_string(model_.Caret())); }
  void FocusEditArea() override { Log("focus"); }
  void ShowNotice(SearchNotice notice, long long count) override {
    // Indexed by the enumerator's value, so the order here must match SearchNotice, and a value
    // above 2 would read past the end.
    static const char* const kNames[] = {"not found", "absent", "replaced"};
    notices.push_back(std::string(kNames[static_cast<int>(notice)]) + " " + std::to_string(count));
    Log("notice");
  }

  // Shows start and length only, so it can't tell which end of the selection holds the caret.
  std::string Selection() const {
    return std::to_string(model_.SelectionStart()) + "+" + std::to_string(model_.SelectionLength());
  }
  void Log(const std::string& entry) { log.push_back(entry); }

  std::vector<std::string> log;
  std::vector<std::string> notices;

 private:
  EditModel& model_;
};

enum class Operation { kFindNext, kReplace, kReplaceAll };

// Positions and lengths are in bytes, so a double-byte character counts two: in
// FindNextMatchesDoubleByteText the selection 0 to 2 covers one character and the match at "4+2"
// is the third.
struct Case {
  const char* name;
  std::string text;
  ByteOffset anchor, caret;  // the selection before the operation
  Operation operation;
  // FindNext cases leave `replace` empty because the call takes none. For Replace All an empty one
  // deletes: "a-b--c" loses its hyphens at 1, 2 and 2 again, ending as "abc" with the caret at 2.
  std::string find, replace;
  std::string expectedText;
  std::string expectedSelection;  // "start+length" afterwards
  std::string expectedNotice;     // empty for none
};

// "あ" 82 A0, "い" 82 A2; 82 61 is a pair whose trail byte is "a".
const Case kCases[] = {
    {"FindNextIgnoresTheBareCaret", "xabxab", 4, 4, Operation::kFindNext, "ab", "", "xabxab", "1+2", ""},
    {"FindNextGoesOnAfterTheSelection", "abXab", 0, 2, Operation::kFindNext, "ab", "", "abXab", "3+2", ""},
    {"FindNextPastTheLastPutsTheCaretAtZero", "abXab", 3, 5, Operation::kFindNext, "ab", "", "abXab", "0+0",
     "not found 0"},
    {"FindNextIsCaseSensitive", "ABC", 0, 0, Operation::kFindNext, "abc", "", "ABC", "0+0", "not found 0"},
    {"FindNextSkipsATrailByte", "\x82\x61-a", 0, 0, Operation::kFindNext, "a", "", "\x82\x61-a", "3+1", ""},
    {"FindNextSkipsMatchesInsideALeadByteRun", "\x81\x82\x81\x82" "A", 0, 0, Operation::kFindNext, "\x82\x81", "",
     "\x81\x82\x81\x82" "A", "0+0", "not found 0"},
    {"FindNextMatchesDoubleByteText", "\x82\xA0\x82\xA2\x82\xA0", 0, 2, Operation::kFindNext, "\x82\xA0", "",
     "\x82\xA0\x82\xA2\x82\xA0", "4+2", ""},
    {"ReplaceWithoutSelectionOnlySelects", "abab", 2, 2, Operation::kReplace, "ab", "x", "abab", "0+2", ""},
    {"ReplaceTakesAnySelection", "xyab", 0, 1, Operation::kReplace, "ab", "Z", "Zyab", "2+2", ""},
    {"ReplaceNotFoundKeepsTheCaretAfterTheReplacement", "abcd", 0, 2, Operation::kReplace, "ab", "X", "Xcd",
     "1+0", "not found 0"},
    {"ReplaceNotFoundWithoutSelectionKeepsTheCaret", "abcd", 3, 3, Operation::kReplace, "zz", "X", "abcd", "3+0",
     "not found 0"},
    {"ReplaceAllDoesNotLoopOnItsOwnReplacement", "aaa", 0, 0, Operation::kReplaceAll, "a", "aa", "aaaaaa", "6+0",
     "replaced 3"},
    {"ReplaceAllReplacesTheSelectionUncounted", "abab", 0, 2, Operation::kReplaceAll, "ab", "x", "xx", "2+0",
     "replaced 1"},
    {"ReplaceAllWithMatchesOnlyBeforeTheSelection", "abxy", 2, 4, Operation::kReplaceAll, "ab", "Q", "abQ", "3+0",
     "replaced 0"},
    {"ReplaceAllOnAnEmptyDocument", "", 0, 0, Operation::kReplaceAll, "a", "b", "", "0+0", "absent 0"},
    {"ReplaceAllIsCaseSensitive", "ABC", 0, 0, Operation::kReplaceAll, "abc", "x", "ABC", "0+0", "absent 0"},
    {"ReplaceAllSkipsATrailByte", "\x82\x61", 0, 0, Operation::kReplaceAll, "a", "x", "\x82\x61", "0+0",
     "absent 0"},
    {"ReplaceAllWithAnEmptyReplacementDeletes", "a-b--c", 0, 0, Operation::kReplaceAll, "-", "", "abc", "2+0",
     "replaced 3"},
    {"ReplaceAllInARunOfLeadBytes", "\x81\x81\x81\x81\x81", 0, 0, Operation::kReplaceAll, "\x81\x81", "x",
     "xx\x81", "2+0", "replaced 2"},
    {"ReplaceAllOfDoubleByteText", "\x82\xA0\x82\xA2\x82\xA0", 0, 0, Operation::kReplaceAll, "\x82\xA0",
     "\x82\xA0\x82\xA0", "\x82\xA0\x82\xA0\x82\xA2\x82\xA0\x82\xA0", "10+0", "replaced 2"},
};

class SearchCaseTest : public ::testing::TestWithParam<Case> {};

TEST_P(SearchCaseTest, TextSelectionAndNotice) {
  const Case& c = GetParam();
  EditModel model(Cp932LeadBytes());
  model.SetText(c.text);
  model.SetSelection(c.anchor, c.caret);
  RecordingView view(model);
  switch (c.operation) {
    case Operation::kFindNext:
      FindNext(model, view, c.find);
      break;
    case Operation::kReplace:
      // The selection is replaced without being compared with `find`: in "xyab" the selected "x"
      // becomes "Z", and the search then goes on to select "ab" at 2.
      Replace(model, view, c.find, c.replace);
      break;
    case Operation::kReplaceAll:
      // A selection is replaced first and not counted, so "replaced 0" differs from "absent 0". In
      // "abxy" with "xy" selected, "ab" exists but lies before the selection: the text becomes
      // "abQ" and the count stays 0.
      ReplaceAll(model, view, c.find, c.replace);
      break;
  }
  EXPECT_EQ(model.Text(), c.expectedText);
  EXPECT_EQ(view.Selection(), c.expectedSelection);
  // Comparing the whole list also fails a case that shows a second notice, or one where none is
  // expected.
  EXPECT_EQ(view.notices, c.expectedNotice.empty() ? std::vector<std::string>{}
                                                   : std::vector<std::string>{c.expectedNotice});
}

INSTANTIATE_TEST_SUITE_P(Cases, SearchCaseTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// The four steps of showing a match, and the notice before the caret goes to 0.
TEST(SearchTest, StepsRunInOrder) {
  EditModel model(Cp932LeadBytes());
  model.SetText("xabxab");
  model.SetSelectionStart(5);
  RecordingView view(model);
  FindNext(model, view, "ab");
  // The scroll is logged with caret 5, which shows that it comes before the selection moves to the
  // match. The caret is then placed at 1 before the selection is extended by 2.
  EXPECT_EQ(view.log, (std::vector<std::string>{"scroll 5", "focus", "select 1+0", "select 1+2"}));

  view.log.clear();
  // These two setters run with the view attached, so they produce the first two log entries.
  // FindNext itself adds only the notice and the move to 0, with no scroll or focus.
  model.SetSelectionStart(4);
  model.SetSelectionLength(2);
  FindNext(model, view, "ab");
  EXPECT_EQ(view.log, (std::vector<std::string>{"select 4+0", "select 4+2", "notice", "select 0+0"}));
}

// A Replace All run counts what it selected, and a second run finds nothing left.
TEST(SearchTest, ReplaceAllLeavesNothingToUndoOrFind) {
  EditModel model(Cp932LeadBytes());
  model.SetText("one two one");
  model.SetSelectionStart(11);
  model.Type("!");  // an edit that undo could take back
  RecordingView view(model);
  ReplaceAll(model, view, "one", "1");
  EXPECT_EQ(model.Text(), "1 two 1!");
  EXPECT_TRUE(model.Modified());
  model.Undo();
  EXPECT_EQ(model.Text(), "1 two 1!");
  ReplaceAll(model, view, "one", "1");
  EXPECT_EQ(view.notices, (std::vector<std::string>{"replaced 2", "absent 0"}));
}

TEST(SearchTest, ReplaceLeavesNothingToUndo) {
  EditModel model(Cp932LeadBytes());
  model.SetText("abc");
  model.Type("x");
  model.SelectAll();
  RecordingView view(model);
  // "zz" doesn't occur, but the whole text is selected and so becomes "y". The undo that follows
  // must not bring back either the old text or the typed "x".
  Replace(model, view, "zz", "y");
  EXPECT_EQ(model.Text(), "y");
  model.Undo();
  EXPECT_EQ(model.Text(), "y");
}

// The check before Replace All looks at the document, not at its wrapped
// display lines: a text whose only occurrence straddles a wrap point is found.
TEST(SearchTest, ReplaceAllFindsTextAcrossAWrapPoint) {
  testing::FixedWidths widths;
  EditModel model(Cp932LeadBytes());
  model.SetWrap(&widths, 24);  // three one-byte characters a row
  model.SetText("abcdef");
  // Confirms the premise that the row break falls between "c" and "d"; a search over these rows
  // would meet "c\r\nd" and miss "cd".
  ASSERT_EQ(model.LineText(), "abc\r\ndef\r\n");
  RecordingView view(model);
  ReplaceAll(model, view, "cd", "-");
  EXPECT_EQ(model.Text(), "ab-ef");
  EXPECT_EQ(view.notices, std::vector<std::string>{"replaced 1"});
}

// A run in one long paragraph lays the paragraph out about once, not once per
// step (which would be quadratic), and leaves the lines of a fresh wrap.
TEST(SearchTest, ReplaceAllInOneLongParagraphWrapsItOnce) {
  testing::FixedWidths widths;
  EditModel model(Cp932LeadBytes());
  model.SetWrap(&widths, 80);  // ten one-byte characters a row
  std::string text;
  for (int i = 0; i < 3000; ++i) text += i % 2 ? "ab " : "\x82\xA0" "b ";
  model.SetText(text);
  RecordingView view(model);
  // Read after SetText, so laying out the initial text isn't charged to the run. The text grows
  // from 10500 to 13500 bytes, which allows 27000 bytes of wrapping, whereas a full layout for
  // each of the 3000 replacements would take tens of millions.
  const ByteOffset wrappedBefore = model.WrappedBytes();
  ReplaceAll(model, view, "b", "bb");
  ASSERT_EQ(view.notices, std::vector<std::string>{"replaced 3000"});
  EXPECT_LE(model.WrappedBytes() - wrappedBefore, 2 * model.Length());
  EditModel fresh(Cp932LeadBytes());
  fresh.SetWrap(&widths, 80);
  fresh.SetText(model.Text());
  EXPECT_EQ(model.LineText(), fresh.LineText());
  EXPECT_NO_THROW(model.Check());
}

// Inside the run nothing scrolls and the text change waits: both are told
// once, after the last replacement and before the notice.
TEST(SearchTest, ReplaceAllTellsItsChangesOnceAtTheEnd) {
  EditModel model(Cp932LeadBytes());
  model.SetText("a-b-c-d");
  RecordingView view(model);
  model.SetObserver({[&] { view.Log("select " + view.Selection()); },
                     [&](ByteOffset from, ByteOffset removed, ByteOffset inserted) {
                       view.Log("text " + std::to_string(from) + "-" + std::to_string(removed) + "+" +
                                std::to_string(inserted));
                     },
                     [&] { view.Log("scroll request"); },
                     {},
                     {}});
  ReplaceAll(model, view, "-", "==");
  EXPECT_EQ(model.Text(), "a==b==c==d");
  // A ScrollCaretIntoView call would be logged as "scroll" with a position and is not filtered
  // out, so one made during the run would fail the comparison.
  std::vector<std::string> told;  // all but the selection changes and the focus
  std::copy_if(view.log.begin(), view.log.end(), std::back_inserter(told),
               [](const std::string& entry) { return !entry.starts_with("select") && entry != "focus"; });
  // The three changes are told as one range: from the first hyphen at 1 to just after the last at
  // 5, "-b-c-" is 5 bytes and its replacement "==b==c==" is 8.
  EXPECT_EQ(told, (std::vector<std::string>{"text 1-5+8", "scroll request", "notice"}));
}

}  // namespace
}  // namespace tekpal
