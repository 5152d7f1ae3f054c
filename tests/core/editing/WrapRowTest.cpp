// One row of the wrap against the rule written out plainly, a character at a
// time, on random and adversarial bytes in every encoding: line breaks at
// every position, tabs, bytes that do not decode, runs of lead bytes,
// closing and opening marks, blanks that hang, advances that end exactly at
// the edge and characters wider than the row, each seen first unmeasured
// and then known, in one piece and across the buffer's gap.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "CharClass.h"
#include "CharRules.h"
#include "ReferenceChars.h"
#include "TestText.h"
#include "TextBuffer.h"
#include "WrapLayout.h"

namespace tekpal {
namespace {

constexpr Pixels kTabWidth = 20;

// Advances that end rows exactly at the edge (multiples of 4), zero ones,
// and characters wider than any row.
class MixedWidths : public WidthMeasurer {
 public:
  Pixels Advance(CharCode code) const override {
    if (code == U'亜' || code == U'W') return 1000;
    constexpr Pixels kAdvances[] = {8, 16, 0, 12, 8, 16, 4, 24};
    return kAdvances[(code * 2654435761u >> 13) % 8];
  }
  Pixels TabWidth() const override { return kTabWidth; }
};

// The rule of WrapLayout.h, for the row from `start`.
WrapLayout::Row ReferenceRow(std::string_view text, Encoding encoding, ByteOffset start, const WidthMeasurer& widths,
                             Pixels width) {
  const auto n = static_cast<ByteOffset>(text.size());
  return encoding::WithRules(encoding, [&](const auto& rules) -> WrapLayout::Row {
    Pixels x = 0;
    ByteOffset lastBreak = start;
    std::uint8_t before = 0;
    for (ByteOffset q = start; q < n;) {
      const auto b = static_cast<unsigned char>(text[q]);
      if (b == '\n') return {q + 1, q + 1, true};
      if (b == '\r') return {q + 1 < n && text[q + 1] == '\n' ? q + 2 : q + 1, q + 2, true};
      const int length = testing::ReferenceLength(text, static_cast<std::size_t>(q), encoding);
      const CharCode code = b < 0x80 ? CharCode{b} : rules.Code(text, q, length);
      const std::uint8_t traits = TraitsOf(code);
      const Pixels w = code == '\t' ? NextTabStop(x, kTabWidth) - x : std::max<Pixels>(0, widths.Advance(code));
      if (q > start && CanBreakBetween(before, traits)) lastBreak = q;
      if (x + w > width && q > start && !(traits & CharTraits::kHangs)) {
        return {lastBreak > start ? lastBreak : q, q + rules.kMaxLength, false};
      }
      x += w;
      before = traits;
      q += length;
    }
    return {n, n + 1, false};
  });
}

// Each encoding's pieces: characters of every break class, line breaks,
// tabs, lone lead and trail bytes, and bytes that never decode.
std::vector<std::string> Pieces(Encoding encoding) {
  std::vector<std::string> pieces = {"a", "b", "W", " ", "\t", "\r", "\n", "\r\n", "(", ")", ".", std::string(1, '\0')};
  const std::vector<std::string> own =
      encoding == Encoding::kShiftJis
          ? std::vector<std::string>{"\x82\xA0", "\x82\xC1", "\x81\x42", "\x81\x75", "\x81\x76", "\x88\x9F",
                                     "\x81\x40", "\xB1",     "\x88",     "\x9F",     "\xE0",     "\xFC",
                                     "\x40",     "\x7F",     "\xA0",     "\xFD",     "\x80",     "\x85\x40"}
      : encoding == Encoding::kEucJp
          ? std::vector<std::string>{"\xA4\xA2", "\xA4\xC3", "\xA1\xA3", "\xA1\xD6", "\xA1\xD7",     "\xB0\xA1",
                                     "\xA1\xA1", "\x8E\xB1", "\x8E",     "\x8F",     "\x8F\xB0\xA1", "\xA1",
                                     "\xFE",     "\xFF",     "\x80",     "\xA0"}
          : std::vector<std::string>{"あ", "っ", "。",   "「",   "」",   "亜",           "\u3000",   "ｱ",
                                     "😀",  "é",  "\xE3", "\x81", "\x80", "\xED\xA0\x80", "\xC0\xAF", "\xF4\x90"};
  pieces.insert(pieces.end(), own.begin(), own.end());
  return pieces;
}

// Pieces from a few of them at a time, so that runs of one kind (a long
// Japanese line, a run of lead bytes, a long word) come up as well as mixes.
std::string RandomText(std::mt19937& rng, const std::vector<std::string>& pieces, std::size_t size) {
  std::vector<std::string> some;
  const std::size_t kinds = std::uniform_int_distribution<std::size_t>(1, pieces.size())(rng);
  std::sample(pieces.begin(), pieces.end(), std::back_inserter(some), kinds, rng);
  std::uniform_int_distribution<std::size_t> pick(0, some.size() - 1);
  std::string text;
  while (text.size() < size) text += some[pick(rng)];
  return text;
}

void ExpectRowsAsTheRule(std::string_view bytes, Encoding encoding, Pixels width) {
  const MixedWidths widths;
  const auto n = static_cast<ByteOffset>(bytes.size());
  std::vector<WrapLayout::Row> expected;
  for (ByteOffset s = 0;;) {
    expected.push_back(ReferenceRow(bytes, encoding, s, widths, width));
    if (expected.back().end >= n && !expected.back().paragraphEnd) break;
    s = expected.back().end;
  }
  TextBuffer text(encoding, testing::Cp932LeadBytes(), 4);
  text.SetText(std::string(bytes));
  WrapLayout layout;
  layout.SetMeasurer(&widths, width);
  for (int pass = 0; pass < 2; ++pass) {  // characters unmeasured, then known
    layout.Rebuild(text.Contiguous(), encoding);
    ASSERT_EQ(layout.RowCount(), static_cast<RowIndex>(expected.size()));
    for (std::size_t row = 1; row < expected.size(); ++row) {
      ASSERT_EQ(layout.RowStart(text, static_cast<RowIndex>(row)), expected[row - 1].end)
          << "row " << row << ", pass " << pass;
    }
  }
  for (int gapped = 0; gapped < 2; ++gapped) {
    ByteOffset start = 0;
    for (const WrapLayout::Row& row : expected) {
      const WrapLayout::Row wrapped = layout.WrapRow(text, start);
      ASSERT_EQ(wrapped.end, row.end) << "from " << start << (gapped ? ", gapped" : "");
      ASSERT_EQ(wrapped.readEnd, row.readEnd) << "from " << start;
      ASSERT_EQ(wrapped.paragraphEnd, row.paragraphEnd) << "from " << start;
      start = row.end;
    }
    text.Replace(n / 2, 0, "x");  // leaves the gap in the middle
    text.Replace(n / 2, 1, "");
  }
}

TEST(WrapRowTest, RowsOfRandomBytesAreTheRulesInEveryEncoding) {
  std::mt19937 rng(13);
  for (const Encoding encoding : testing::kEncodings) {
    const std::vector<std::string> pieces = Pieces(encoding);
    for (int round = 0; round < 300; ++round) {
      const std::string text = RandomText(rng, pieces, std::uniform_int_distribution<std::size_t>(0, 1500)(rng));
      const Pixels width = std::vector<Pixels>{1, 8, 16, 24, 48, 64, 100, 320}[round % 8];
      SCOPED_TRACE(::testing::Message() << "encoding " << static_cast<int>(encoding) << ", width " << width << ": "
                                        << ::testing::PrintToString(text));
      ExpectRowsAsTheRule(text, encoding, width);
    }
  }
}

// Runs of lead bytes whose pairing changes with their parity, and a line
// break at each position of a run of 64-byte steps.
TEST(WrapRowTest, LeadRunsAndLineBreaksAtEveryPosition) {
  for (const Encoding encoding : testing::kEncodings) {
    const std::string lead = encoding == Encoding::kShiftJis ? "\x88"
                             : encoding == Encoding::kEucJp  ? "\xA4"
                                                             : "\xE3\x81\x82";
    for (std::size_t at = 0; at < 200; ++at) {
      std::string text;
      for (std::size_t i = 0; i < 300; ++i) text += i == at ? "\n" : i == at + 1 ? "\r" : lead;
      for (const Pixels width : {48, 320}) {
        SCOPED_TRACE(::testing::Message() << "encoding " << static_cast<int>(encoding) << ", break at " << at);
        ExpectRowsAsTheRule(text, encoding, width);
      }
    }
  }
}

}  // namespace
}  // namespace tekpal
