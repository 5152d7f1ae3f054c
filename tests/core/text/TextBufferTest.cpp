#include "TextBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "ReferenceChars.h"
#include "TestText.h"

namespace tekpal {
namespace {

using testing::Cp932LeadBytes;

// The counting rule: Shift_JIS pairs the locale's lead bytes (CharCount.h),
// the other encodings count their characters.
CharIndex ReferenceCount(const std::string& text, ByteOffset limit, const LeadByteSet& lead, Encoding encoding) {
  return encoding == Encoding::kShiftJis ? CountCharacters(text, limit, lead)
                                         : testing::ReferenceCount(text, limit, encoding);
}

// Every query at every offset against the plain rules over a std::string.
void ExpectSameAsPlain(const TextBuffer& buffer, const std::string& plain, const LeadByteSet& lead) {
  const Encoding encoding = buffer.TextEncoding();
  ASSERT_NO_THROW(buffer.Check());
  ASSERT_EQ(buffer.Length(), static_cast<ByteOffset>(plain.size()));
  ASSERT_EQ(buffer.Range(0, buffer.Length()), plain);
  std::string pieces;
  buffer.ForEachPiece([&](std::string_view piece) { pieces += piece; });
  ASSERT_EQ(pieces, plain);
  const std::vector<ByteOffset> shownStarts = testing::ReferenceStarts(plain, encoding);
  for (std::size_t i = 0; i <= shownStarts.size(); ++i) {
    const ByteOffset start = i < shownStarts.size() ? shownStarts[i] : buffer.Length();
    ASSERT_EQ(buffer.OffsetOfShownCharacter(static_cast<CharIndex>(i)), start) << "character " << i;
  }
  // A paragraph begins after an LF, and after a CR that no LF follows.
  ParagraphIndex paragraph = 0;
  for (ByteOffset pos = 0; pos <= buffer.Length(); ++pos) {
    ASSERT_EQ(buffer.CountCharacters(pos), ReferenceCount(plain, pos, lead, encoding)) << "at " << pos;
    const auto shownBefore = std::lower_bound(shownStarts.begin(), shownStarts.end(), pos) - shownStarts.begin();
    ASSERT_EQ(buffer.CountShownCharacters(pos), shownBefore) << "at " << pos;
    // Characters begin up to pos as they do from just after the byte that resynchronises.
    const ByteOffset stretch = buffer.StretchStart(pos);
    ASSERT_TRUE(stretch <= pos && (stretch == buffer.Length() ||
                                   std::binary_search(shownStarts.begin(), shownStarts.end(), stretch)))
        << "at " << pos;
    const char before = pos > 0 ? plain[pos - 1] : '\0';
    const bool begins = before == '\n' || (before == '\r' && (pos == buffer.Length() || plain[pos] != '\n'));
    if (begins) ++paragraph;
    ASSERT_EQ(buffer.ParagraphFromOffset(pos), paragraph) << "at " << pos;
    if (pos == 0 || begins) {
      ASSERT_EQ(buffer.ParagraphStart(paragraph), pos);
    }
  }
  ASSERT_EQ(buffer.ParagraphCount(), paragraph + 1);
}

// Edits that make a CR and an LF one line break or two, with the CR at the end
// of a block, the LF at the start of the next, and the gap between them.
TEST(TextBufferTest, AnEditJoiningOrSplittingACrLfRecountsTheParagraphs) {
  const struct {
    std::string text;
    ByteOffset pos, removed;
    std::string inserted;
    ParagraphIndex paragraphs;  // after the edit
  } cases[] = {
      {"ab\rcd\n", 3, 2, "", 2},         // "ab\r\n": the CR and LF joined by a deletion between them
      {"ab\rx\nc", 3, 1, "", 2},         // the same, one byte between
      {"ab\r\ncd", 3, 0, "x", 3},        // split by an insertion between them
      {"ab\r\ncd", 3, 1, "", 2},         // the LF deleted: a lone CR
      {"ab\r\ncd", 2, 1, "", 2},         // the CR deleted: a lone LF
      {"ab\rcd", 3, 0, "\n", 2},         // an LF typed after a lone CR
      {"ab\ncd", 2, 0, "\r", 2},         // a CR typed before a lone LF
      {"ab\r", 3, 0, "\n", 2},           // at the end of the text
      {"\r\r\n\n", 1, 2, "", 2},       // CR LF deleted out of CR CR LF LF: CR LF
      {"\r\n\r\n", 1, 2, "", 2},       // the middle LF CR deleted: one CR LF
  };
  for (const auto& c : cases) {
    for (ByteOffset blockSize : {2, 3, 4}) {
      // The edit leaves the gap right after its bytes.
      TextBuffer buffer(Encoding::kShiftJis, Cp932LeadBytes(), blockSize);
      buffer.SetText(c.text);
      buffer.Replace(c.pos, c.removed, c.inserted);
      std::string plain = c.text;
      plain.replace(c.pos, c.removed, c.inserted);
      SCOPED_TRACE(::testing::Message() << "block " << blockSize << " text " << ::testing::PrintToString(plain));
      EXPECT_EQ(buffer.ParagraphCount(), c.paragraphs);
      ASSERT_NO_FATAL_FAILURE(ExpectSameAsPlain(buffer, plain, Cp932LeadBytes()));
    }
  }
}

TEST(TextBufferTest, RandomEditsKeepEveryIndexExact) {
  const unsigned seed = testing::TestSeed();
  SCOPED_TRACE(::testing::Message() << "TEKPAL_SEED=" << seed);
  std::mt19937 rng(seed);
  const std::pair<Encoding, LeadByteSet> cases[] = {{Encoding::kShiftJis, Cp932LeadBytes()},
                                                      {Encoding::kShiftJis, LeadByteSet()},
                                                      {Encoding::kEucJp, Cp932LeadBytes()},
                                                      {Encoding::kUtf8, Cp932LeadBytes()}};
  for (const auto& [encoding, lead] : cases) {
    for (ByteOffset blockSize : {2, 3, 8, 64}) {
      SCOPED_TRACE(::testing::Message() << "encoding " << static_cast<int>(encoding) << " block " << blockSize);
      TextBuffer buffer(encoding, lead, blockSize);
      std::string plain = testing::RandomBytes(rng, 40);
      buffer.SetText(plain);
      for (int step = 0; step < 300; ++step) {
        std::uniform_int_distribution<ByteOffset> at(0, plain.size());
        const ByteOffset pos = at(rng);
        const ByteOffset removed = std::uniform_int_distribution<ByteOffset>(0, std::min<ByteOffset>(20, plain.size() - pos))(rng);
        const std::string bytes = testing::RandomBytes(rng, step % 7 == 0 ? 50 : 4);
        std::string expected = plain;
        expected.replace(pos, removed, bytes);
        ASSERT_EQ(buffer.CountWithReplacement(pos, removed, bytes),
                  ReferenceCount(expected, static_cast<ByteOffset>(expected.size()), lead, encoding))
            << "step " << step;
        buffer.Replace(pos, removed, bytes);
        plain = expected;
        ASSERT_NO_FATAL_FAILURE(ExpectSameAsPlain(buffer, plain, lead)) << "step " << step << " block " << blockSize;
      }
    }
  }
}

// In a run of lead bytes (Shift_JIS; in EUC-JP, of 0xA1-0xFE, a line of
// Japanese text) a lone lead byte moves where every later character begins,
// to the end of the run; an edit there still recounts, for each index of
// characters, only the blocks it touches and the next one after them that
// ends a character on its own. The encoding's characters pair up the same way
// in that run, so its index, once built, is held to the same bound.
TEST(TextBufferTest, AnEditInARunOfLeadBytesRecountsAFewBlocks) {
  const LeadByteSet lead = Cp932LeadBytes();
  for (const auto& [encoding, leadByte] : {std::pair{Encoding::kShiftJis, '\x88'}, std::pair{Encoding::kEucJp, '\xA4'}}) {
  for (const bool shown : {false, true}) {
    SCOPED_TRACE(shown ? "with the shown index" : "without the shown index");
    TextBuffer buffer(encoding, lead, 8);
    std::string plain(4000, leadByte);
    plain += "a";
    buffer.SetText(plain);
    if (shown) buffer.CountShownCharacters(0);
    for (const ByteOffset pos : {ByteOffset{1}, ByteOffset{2001}, ByteOffset{3998}}) {
      for (const bool insert : {true, false}) {
        const std::ptrdiff_t before = buffer.RecountedBlocks();
        const std::string inserted = insert ? std::string(1, leadByte) : "";
        buffer.Replace(pos, insert ? 0 : 1, inserted);
        plain.replace(pos, insert ? 0 : 1, inserted);
        EXPECT_LE(buffer.RecountedBlocks() - before, shown && encoding == Encoding::kShiftJis ? 8 : 4) << "at " << pos;
        const auto size = static_cast<ByteOffset>(plain.size());
        ASSERT_EQ(buffer.CountCharacters(buffer.Length()), ReferenceCount(plain, size, lead, encoding));
        ASSERT_EQ(buffer.CountWithReplacement(0, 1, ""), ReferenceCount(plain.substr(1), size - 1, lead, encoding));
        ASSERT_NO_THROW(buffer.Check());
        if (shown) {
          ASSERT_NO_FATAL_FAILURE(ExpectSameAsPlain(buffer, plain, lead));
        }
      }
    }
  }
  }
}

// A text large enough for the indexes to be built on another thread while
// `meanwhile` reads the bytes: the same indexes as a plain SetText (whose
// shown index is built when first asked), and an exception from `meanwhile`
// still leaves them whole.
TEST(TextBufferTest, IndexesBuiltBesideAReaderMatchAPlainSetText) {
  std::mt19937 rng(testing::TestSeed());
  std::string text;
  while (text.size() < TextBuffer::kParallelBytes + 5000) text += testing::RandomBytes(rng, 200) + "\r\n";
  TextBuffer plain(Encoding::kShiftJis, Cp932LeadBytes(), 64);
  plain.SetText(text);
  for (const bool throws : {false, true}) {
    TextBuffer buffer(Encoding::kShiftJis, Cp932LeadBytes(), 64);
    buffer.CountShownCharacters(0);  // asked for once: built with the others from now on
    std::string seen;
    const auto read = [&](std::string_view bytes) {
      seen = bytes;
      if (throws) throw std::runtime_error("reader failed");
    };
    if (throws) {
      EXPECT_THROW(buffer.SetText(text, read), std::runtime_error);
    } else {
      buffer.SetText(text, read);
    }
    EXPECT_EQ(seen, text);
    ASSERT_EQ(buffer.ParagraphCount(), plain.ParagraphCount());
    for (ByteOffset pos = 0; pos <= buffer.Length(); pos += 997) {
      ASSERT_EQ(buffer.CountCharacters(pos), plain.CountCharacters(pos)) << "at " << pos;
      ASSERT_EQ(buffer.CountShownCharacters(pos), plain.CountShownCharacters(pos)) << "at " << pos;
      ASSERT_EQ(buffer.ParagraphFromOffset(pos), plain.ParagraphFromOffset(pos)) << "at " << pos;
    }
    EXPECT_EQ(buffer.CountCharacters(buffer.Length()), plain.CountCharacters(plain.Length()));
  }
}

TEST(TextBufferTest, FindLooksAcrossTheGapAndInsideTheRangeOnly) {
  TextBuffer buffer(Encoding::kShiftJis, Cp932LeadBytes(), 4);
  buffer.SetText("xxabcxxabc");
  buffer.Replace(3, 0, "");   // no change
  buffer.Replace(4, 1, "c");  // the gap now sits inside the first "abc"
  const struct {
    std::string needle;
    ByteOffset from, to, expected;
  } cases[] = {
      {"abc", 0, 10, 2}, {"abc", 3, 10, 7}, {"abc", 0, 9, 2}, {"abc", 3, 9, -1},
      {"c", 5, 10, 9},   {"", 0, 10, -1},   {"abcd", 0, 10, -1}, {"x", 10, 10, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(buffer.Find(c.needle, c.from, c.to), c.expected) << c.needle << " " << c.from << " " << c.to;
  }
}

}  // namespace
}  // namespace tekpal
