// The wrap: the rule as a table (a text and a width give the characters each
// screen row starts with, the same in every encoding), the rows an edit model
// shows, and long texts wrapped in stretches by two threads. Half-width
// characters are 8 px, full-width ones 16 px, tab stops every 32 px
// (FixedWidths).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "Codec.h"
#include "EditModel.h"
#include "EncodedText.h"
#include "FixedWidths.h"
#include "ReferenceChars.h"
#include "TestText.h"
#include "WrapLayout.h"

namespace tekpal {
namespace {

TEST(WrapLayoutTest, RowsStartWhereTheRuleBreaks) {
  const struct {
    const char* name;
    std::string text;
    Pixels width;
    std::vector<CharIndex> rows;  // the character each row starts with
  } cases[] = {
      {"between any two Japanese characters", "あいうえお", 40, {0, 2, 4}},
      {"a closing mark never begins a row", "あい。う", 40, {0, 1, 3}},
      {"an opening bracket never ends a row", "あ「いう", 40, {0, 1, 3}},
      {"small kana stay with the one before", "あいっう", 40, {0, 1, 3}},
      {"blanks hang past the edge", "abc   def", 40, {0, 6}},
      {"a word moves to the next row whole", "ab cdefg", 40, {0, 3}},
      {"tabs advance to tab stops and hang", "a\tb\tc", 40, {0, 4}},
      {"a word wider than the row is cut", "abcdefghij", 40, {0, 5}},
      {"a line break ends a row", "ab\r\ncd", 200, {0, 4}},
      {"half-width katakana are half as wide", "ｱｲｳｴｵｶ", 40, {0, 5}},
      {"a Latin word after Japanese text", "あいword", 40, {0, 2}},
      {"every row holds a character", "あい", 8, {0, 1}},
  };
  testing::FixedWidths widths;
  for (const auto& c : cases) {
    for (const Encoding encoding : testing::kEncodings) {
      SCOPED_TRACE(::testing::Message() << c.name << ", encoding " << static_cast<int>(encoding));
      const std::string text = testing::Encoded(c.text, encoding);
      EditModel model(testing::Cp932LeadBytes());
      model.SetText(text, encoding, LineBreak::kCrLf, &widths, c.width);
      const std::vector<ByteOffset> starts = testing::ReferenceStarts(text, encoding);
      std::vector<CharIndex> rows;
      for (RowIndex line = 0; line < model.LineTextRowCount(); ++line) {
        rows.push_back(std::lower_bound(starts.begin(), starts.end(), model.RowStart(line)) - starts.begin());
      }
      EXPECT_EQ(rows, c.rows);
    }
  }
}

// A layout that wraps a text of another encoding reads its characters anew:
// the Shift_JIS byte 0xC0 is the half-width katakana ﾀ, between which rows may
// break, and in UTF-8 the key of the Latin letter À (U+00C0).
TEST(WrapLayoutTest, ALayoutReusedForAnotherEncodingForgetsTheFirstOnesCharacters) {
  testing::FixedWidths widths;
  WrapLayout layout;
  layout.SetMeasurer(&widths, 40);
  layout.Rebuild(testing::Encoded("ﾀﾀﾀﾀﾀﾀ", Encoding::kShiftJis), Encoding::kShiftJis);
  TextBuffer text(Encoding::kUtf8, testing::Cp932LeadBytes(), 4);
  text.SetText("ab ÀÀÀÀ");
  layout.Rebuild(text.Contiguous(), Encoding::kUtf8);
  ASSERT_EQ(layout.RowCount(), 2);
  EXPECT_EQ(layout.RowStart(text, 1), 3);  // the word moves to the next row whole
}

TEST(WrapLayoutTest, DisplayLinesFollowTheWrap) {
  testing::FixedWidths widths;
  EditModel model(testing::Cp932LeadBytes());
  const std::string kAiu = "\x82\xA0\x82\xA2\x82\xA4";  // あいう
  model.SetText("abcd efgh\r\n" + kAiu + kAiu + "\r\n\r\n");
  EXPECT_EQ(model.LineTextRowCount(), 3);  // the empty last line is left out
  model.SetWrap(&widths, 40);              // 5 one-byte or 2 two-byte characters a row
  ASSERT_EQ(model.LineTextRowCount(), 6);
  const ByteOffset starts[] = {0, 5, 11, 15, 19, 25};
  for (RowIndex line = 0; line < 6; ++line) EXPECT_EQ(model.RowStart(line), starts[line]) << line;
  EXPECT_EQ(model.RowFromOffset(4), 0);
  EXPECT_EQ(model.RowFromOffset(5), 1);
  EXPECT_EQ(model.RowFromOffset(27), 6);  // the caret after the final CR LF
  EXPECT_EQ(model.RowStart(6), 27);
  EXPECT_EQ(model.RowEnd(1), 9);
  EXPECT_EQ(model.LineText(), "abcd \r\nefgh\r\n\x82\xA0\x82\xA2\r\n\x82\xA4\x82\xA0\r\n\x82\xA2\x82\xA4\r\n\r\n");
  EXPECT_EQ(model.XFromOffset(2, 13), 16);
  EXPECT_EQ(model.OffsetFromX(2, 23), 13);
  EXPECT_EQ(model.OffsetFromX(2, 24), 15);
  model.SetText("");
  EXPECT_EQ(model.LineTextRowCount(), 0);
  EXPECT_EQ(model.LineText(), "");
  EXPECT_EQ(model.RowFromOffset(0), 0);
}

// A long text is wrapped by two threads in stretches between line breaks, the
// second one with the widths the first has learnt: the rows are those of one
// wrap of the whole, loaded in pieces (cut inside characters and CR LF pairs,
// the width changed half-way), re-wrapped at another width, or set whole, in
// every encoding, with characters first met late in the text (which the
// second thread leaves to the first), characters no width table holds,
// paragraphs longer than a stretch, and tabs.
TEST(WrapLayoutTest, ALongTextWrapsAsOneWrapOfTheWhole) {
  const unsigned seed = testing::TestSeed();
  SCOPED_TRACE(::testing::Message() << "TEKPAL_SEED=" << seed);
  std::mt19937 rng(seed);
  const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
  std::u32string kanji;  // those every encoding holds
  for (char32_t c = 0x4E00; c < 0x9FA0; ++c) {
    std::string bytes;
    if (encoding::EncodeChar(Encoding::kShiftJis, c, bytes) && encoding::EncodeChar(Encoding::kEucJp, c, bytes)) {
      kanji.push_back(c);
    }
  }
  testing::FixedWidths widths;
  for (const Encoding encoding : {Encoding::kShiftJis, Encoding::kEucJp, Encoding::kUtf8}) {
    SCOPED_TRACE(static_cast<int>(encoding));
    std::string text;
    const std::string_view breaks[] = {"\r\n", "\n", "\r"};
    while (text.size() < 40 * WrapLayout::kStretch) {
      const int length = pick(0, 40) == 0 ? static_cast<int>(WrapLayout::kStretch) : pick(0, 300);
      for (int i = 0; i < length; ++i) {
        const int kind = pick(0, 99);
        // More kanji come into use as the text grows.
        const auto used = static_cast<int>(std::min<std::size_t>(kanji.size() - 1, 40 + text.size() / 256));
        const char32_t c = kind < 30   ? kanji[pick(0, used)]
                           : kind < 60 ? static_cast<char32_t>(pick(0x3041, 0x3093))
                           : kind < 62 ? U'\t'
                           : kind < 63 ? U'\U00020B9F'  // 4 bytes in UTF-8, "?" elsewhere
                           : kind < 64 ? U'\u4E28'      // JIS X 0212: 3 bytes in EUC-JP
                           : kind < 75 ? U' '
                                       : static_cast<char32_t>(pick('a', 'z'));
        encoding::EncodeChar(encoding, c, text);
      }
      if (pick(0, 50) == 0) text += '\x80';  // a byte that does not decode
      text += breaks[pick(0, 2)];
    }
    EditModel pieces(testing::Cp932LeadBytes(), 4);
    std::size_t cut = WrapLayout::kStretch / 2;
    std::string first = text.substr(0, cut);
    first.reserve(text.size());
    pieces.SetText(std::move(first), encoding, LineBreak::kCrLf, &widths, 300);
    bool resized = false;  // once, half-way: the window's width changes during the load
    while (cut < text.size()) {
      const std::size_t piece = std::min<std::size_t>(text.size() - cut, pick(1, 6 * WrapLayout::kStretch));
      pieces.AppendLoaded(std::string_view(text).substr(cut, piece));
      cut += piece;
      if (!resized && cut > text.size() / 2) {
        pieces.SetWrap(&widths, 260);
        resized = true;
      }
    }
    ASSERT_EQ(text, pieces.Text());
    EXPECT_NO_THROW(pieces.Check());  // the rows of a fresh wrap of the whole
    pieces.SetWrap(&widths, 200);
    EXPECT_NO_THROW(pieces.Check());
    EditModel whole(testing::Cp932LeadBytes(), 4);
    whole.SetText(text, encoding, LineBreak::kCrLf, &widths, 300);
    EXPECT_NO_THROW(whole.Check());
  }
}

// The rows of a long text are laid out from the anchor before them when
// asked, the last spans kept: asked for in any order, before and after edits
// that cross anchors (a paragraph typed in, a stretch deleted, a long paste),
// they are those of a model whose anchors lie a few bytes apart.
TEST(WrapLayoutTest, RowsAskedForInAnyOrderAreThoseOfTheWrap) {
  const unsigned seed = testing::TestSeed();
  SCOPED_TRACE(::testing::Message() << "TEKPAL_SEED=" << seed);
  std::mt19937 rng(seed);
  const auto pick = [&](ByteOffset low, ByteOffset high) { return std::uniform_int_distribution<ByteOffset>(low, high)(rng); };
  const std::string kAiu = "\x82\xA0\x82\xA2\x82\xA4";  // あいう
  std::string text;
  while (text.size() < 60000) {
    for (ByteOffset words = pick(0, 40); words > 0; --words) text += pick(0, 1) ? kAiu : std::string(pick(1, 9), 'w') + " ";
    text += "\r\n";
  }
  testing::FixedWidths widths;
  EditModel model(testing::Cp932LeadBytes());
  model.SetText(text, Encoding::kShiftJis, LineBreak::kCrLf, &widths, 120);
  model.SetTextLimit(EditModel::kRaisedTextLimit);
  const auto agree = [&] {
    ASSERT_NO_THROW(model.Check());
    EditModel fresh(testing::Cp932LeadBytes(), 2);
    fresh.SetText(model.Text(), Encoding::kShiftJis, LineBreak::kCrLf, &widths, 120);
    std::vector<ByteOffset> starts;
    for (RowIndex row = 0; row < fresh.RowCount(); ++row) starts.push_back(fresh.RowStart(row));
    ASSERT_EQ(model.RowCount(), fresh.RowCount());
    for (int ask = 0; ask < 3000; ++ask) {
      const RowIndex row = ask % 3 == 0 ? pick(0, model.RowCount() - 1) : (ask * 7) % model.RowCount();
      ASSERT_EQ(model.RowStart(row), starts[static_cast<std::size_t>(row)]) << row;
      const ByteOffset pos = ask % 2 == 0 ? pick(0, model.Length()) : starts[(row + ask % 5) % starts.size()] - ask % 4 / 3;
      ASSERT_EQ(model.RowFromOffset(pos), std::upper_bound(starts.begin(), starts.end(), pos) - starts.begin() - 1)
          << pos;
    }
  };
  agree();
  model.SetSelectionStart(30000);
  model.Type("\r\n" + kAiu + " word\r\n");
  agree();
  model.SetSelection(20000, 37000);
  model.DeleteForward();
  agree();
  model.SetSelectionStart(100);
  model.ReplaceSelection(text.substr(0, 30000));
  agree();
}

// An update begun on bytes added at the end must be finished before another
// begins; the layout's check tells one left open.
TEST(WrapLayoutTest, AnUpdateBegunTwiceIsRefused) {
  const testing::FixedWidths widths;
  TextBuffer text(Encoding::kShiftJis, testing::Cp932LeadBytes(), 4);
  std::string bytes = "some words";
  bytes.reserve(64);
  text.SetText(std::move(bytes));
  WrapLayout layout;
  layout.SetMeasurer(&widths, 40);
  layout.Rebuild(text.Contiguous(), Encoding::kShiftJis);
  text.Replace(text.Length(), 0, " and more");
  layout.BeginUpdate(text, 10, 0, 9);
  EXPECT_THROW(layout.Check(text), std::logic_error);
  EXPECT_THROW(layout.BeginUpdate(text, 10, 0, 9), std::logic_error);
  layout.Update(text, 10, 0, 9);
  EXPECT_NO_THROW(layout.Check(text));
  EXPECT_EQ(4, layout.RowCount());  // "some " "words " "and " "more"
}

}  // namespace
}  // namespace tekpal
