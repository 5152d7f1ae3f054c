#include "ManuscriptIndex.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <string>

#include "EncodedText.h"
#include "TestText.h"

namespace tekpal {
namespace {

using testing::Cp932LeadBytes;

// A model in a tiny block size whose text changes reach the index, as the window passes them on.
class ManuscriptIndexTest : public ::testing::Test {
 protected:
  ManuscriptIndexTest() : model(Cp932LeadBytes(), 16), index(model, 4, 8) {
    EditModel::Observer observer;
    observer.textChanged = [this](ByteOffset from, ByteOffset removed, ByteOffset inserted) {
      index.TextChanged(from, removed, inserted);
    };
    observer.textChanging = [this](ByteOffset, ByteOffset) { index.TextChanging(); };
    model.SetObserver(std::move(observer));
    model.SetTextLimit(EditModel::kRaisedTextLimit);
  }

  // The index agrees with the text laid out from scratch, whole and for a selection.
  void ExpectFresh(ByteOffset from, ByteOffset to) {
    SCOPED_TRACE(::testing::Message() << "text of " << model.Length() << " bytes, selection " << from << "-" << to);
    EXPECT_EQ(index.Whole(), CountManuscript(model.Text(), model.TextEncoding(), index.Cells()));
    EXPECT_EQ(index.Selected(from, to), CountManuscript(model.TextRange(from, to), model.TextEncoding(), index.Cells()));
    EXPECT_NO_THROW(index.Check());
  }

  EditModel model;
  ManuscriptIndex index;
};

TEST_F(ManuscriptIndexTest, FollowsEditsThatJoinAndSplitParagraphs) {
  model.SetText(testing::Encoded("あいうえお\nかき\n", Encoding::kUtf8), Encoding::kUtf8, LineBreak::kLf);
  EXPECT_EQ(index.Whole().rows, 3);
  struct Edit {
    ByteOffset from, to;
    std::string bytes;
  };
  // Each replaces a stretch by UTF-8 bytes; line breaks go in as LF.
  for (const Edit& e : {Edit{15, 16, ""},                       // joins the paragraphs: あいうえおかき
                        Edit{6, 6, "\n"},                       // splits one
                        Edit{0, 0, "\xE3\x80\x8D\xE3\x80\x82"}, // marks at the start
                        Edit{0, 0, "\n\n"},                     // empty paragraphs before
                        Edit{10, 14, "ab"},
                        Edit{0, 5, ""}}) {
    model.SetSelection(e.from, e.to);
    model.ReplaceSelection(e.bytes);
    ExpectFresh(0, model.Length());
  }
}

TEST_F(ManuscriptIndexTest, ACrMeetingAnLfIsOneLineBreak) {
  model.SetText("ab\rcd", Encoding::kShiftJis, LineBreak::kCr);
  EXPECT_EQ(index.Whole().paragraphs, 2);
  model.SetSelection(3, 5);
  model.ReplaceSelection("");  // the CR ends the text: one paragraph and the empty end
  ExpectFresh(0, 3);
  EXPECT_EQ(index.Whole().paragraphs, 1);
  model.SetText("ab\rx\ncd", Encoding::kShiftJis, LineBreak::kCr);
  model.SetSelection(3, 4);
  model.ReplaceSelection("");  // the CR and the LF meet: one line break
  ExpectFresh(1, 5);
  EXPECT_EQ(index.Whole().paragraphs, 2);
}

TEST_F(ManuscriptIndexTest, SelectionsCountAsTextsOfTheirOwn) {
  model.SetText(testing::Encoded("あいうえお\n\nかきくけこさ\nし", Encoding::kEucJp), Encoding::kEucJp, LineBreak::kLf);
  const ByteOffset length = model.Length();
  for (ByteOffset from = 0; from <= length; from += 2) {
    for (ByteOffset to = from; to <= length; to += 1) {
      model.SetSelection(from, to);
      if (model.SelectionStart() != from || model.SelectionStart() + model.SelectionLength() != to) continue;
      EXPECT_EQ(index.Selected(from, to), CountManuscript(model.TextRange(from, to), Encoding::kEucJp, 4)) << from << "-" << to;
    }
  }
}

TEST_F(ManuscriptIndexTest, ANewRowWidthAndANewEncodingLayTheTextOutAgain) {
  model.SetText(testing::Encoded("あいうえおかきくけこ", Encoding::kShiftJis), Encoding::kShiftJis, LineBreak::kCrLf);
  EXPECT_EQ(index.Whole().rows, 3);
  index.SetCells(20);
  EXPECT_EQ(index.Whole().rows, 1);
  model.SetText(testing::Encoded("あいうえお", Encoding::kUtf8));
  model.SettleLoaded(Encoding::kUtf8, LineBreak::kLf);  // the same bytes, now UTF-8
  EXPECT_EQ(index.Whole().characters, 5);
}

TEST_F(ManuscriptIndexTest, APieceByPieceLoadAndABatchOfEdits) {
  const std::string piece = testing::Encoded("あいうえお。」\r\nかき\r", Encoding::kShiftJis);
  model.SetText(piece.substr(0, 5), Encoding::kShiftJis, LineBreak::kCrLf);
  for (int i = 0; i < 50; ++i) model.AppendLoaded(i == 0 ? piece.substr(5) : piece);
  ExpectFresh(3, 60);
  {
    EditModel::EditBatch batch(model);
    for (ByteOffset at : {100, 60, 20}) {
      model.SetSelection(at, at + 4);
      model.ReplaceSelection("\r\n");
    }
  }
  ExpectFresh(0, model.Length());
}

// Asked while the changes of a run of edits wait to be passed on, it lays the
// text out as it is, and the late notice changes nothing.
TEST_F(ManuscriptIndexTest, AQuestionBeforeTheChangeIsPassedOn) {
  model.SetText(testing::Encoded("あいうえお\nかきくけこ\nさ", Encoding::kUtf8), Encoding::kUtf8, LineBreak::kLf);
  EXPECT_EQ(index.Whole().rows, 5);
  {
    EditModel::EditBatch batch(model);
    model.SetSelection(0, 3);
    model.ReplaceSelection("\n");
    EXPECT_EQ(index.Whole(), CountManuscript(model.Text(), Encoding::kUtf8, 4));
    model.SetSelection(4, 7);
    model.ReplaceSelection("ab");
    EXPECT_EQ(index.Selected(0, 6), CountManuscript(model.TextRange(0, 6), Encoding::kUtf8, 4));
  }
  ExpectFresh(0, model.Length());
}

// Long enough to be laid out in pieces on several threads, cut at line breaks of every style.
TEST_F(ManuscriptIndexTest, ALongTextLaidOutOnSeveralThreads) {
  std::mt19937 rng(testing::TestSeed());
  std::string text;
  while (text.size() < (std::size_t{5} << 20)) text += testing::RandomBytes(rng, 300) + "\r\n\r\r\n\n";
  model.SetText(text, Encoding::kUtf8, LineBreak::kCrLf);
  EXPECT_EQ(index.Whole(), CountManuscript(text, Encoding::kUtf8, 4));
  model.SetSelection(text.size() / 2, text.size() / 2);
  model.Type("\xE3\x80\x82\r");
  EXPECT_NO_THROW(index.Check());
}

// A long text is laid out on other threads while the caller goes on; an edit
// meanwhile drops that layout, and the next one lays out the edited text.
TEST_F(ManuscriptIndexTest, ALongTextLaidOutWhileTheCallerGoesOn) {
  std::mt19937 rng(testing::TestSeed());
  std::string text;
  while (text.size() < (std::size_t{3} << 20)) text += testing::RandomBytes(rng, 300);  // few line breaks, long paragraphs
  text += std::string(std::size_t{3} << 20, 'a') + "\n" + text;                      // and one of 3 MiB
  model.SetText(text, Encoding::kShiftJis, LineBreak::kLf);
  std::mutex mutex;
  std::condition_variable wake;
  int readyCalls = 0;
  const auto ready = [&] {
    const std::lock_guard lock(mutex);
    ++readyCalls;
    wake.notify_all();
  };
  ASSERT_FALSE(index.Ready(ready));
  model.SetSelection(0, 0);
  model.Type("\x82\xA0\n");  // stops the layout under way
  ASSERT_FALSE(index.Ready(ready));
  for (int seen = 0; !index.Ready(ready);) {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(wake.wait_for(lock, std::chrono::minutes(1), [&] { return readyCalls > seen; }));
    seen = readyCalls;
  }
  ExpectFresh(3, model.Length());
}

TEST_F(ManuscriptIndexTest, RandomEditsInEveryEncoding) {
  std::mt19937 rng(testing::TestSeed());
  for (const Encoding encoding : {Encoding::kShiftJis, Encoding::kEucJp, Encoding::kUtf8}) {
    model.SetText(testing::RandomBytes(rng, 200), encoding, LineBreak::kLf);
    for (int step = 0; step < 300; ++step) {
      std::uniform_int_distribution<ByteOffset> at(0, model.Length());
      model.SetSelection(at(rng), at(rng));
      model.Type(testing::RandomBytes(rng, step % 10 == 0 ? 40 : 4));
      if (step % 7 == 0) model.DeleteBackward();
      const ByteOffset from = model.SelectionStart();
      model.SetSelection(from, at(rng));
      ExpectFresh(model.SelectionStart(), model.SelectionStart() + model.SelectionLength());
      if (HasFailure()) return;
    }
  }
}

}  // namespace
}  // namespace tekpal
