// Ctrl+Right and Ctrl+Left as a table: from each end of a text, the caret
// stops each key visits, in characters (a CR and an LF are one each), the
// same in every encoding.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EditModel.h"
#include "EncodedText.h"
#include "ReferenceChars.h"
#include "TestText.h"
#include "WordStops.h"

namespace tekpal {
namespace {

TEST(WordStopsTest, CtrlRightAndCtrlLeftStopAtWordStarts) {
  const struct {
    const char* name;
    std::string text;
    std::vector<int> right;  // the stops of Ctrl+Right from the start, to the end
    std::vector<int> left;   // the stops of Ctrl+Left from the end, to the start
  } cases[] = {
      {"a word takes the blanks after it", "abc  def", {5, 8}, {5, 0}},
      {"blanks at the start", "  abc", {2, 5}, {2, 0}},
      {"blanks at the end", "abc \t", {5}, {0}},
      {"the classes of Japanese text", "漢字かなカナ", {2, 4, 6}, {4, 2, 0}},
      {"punctuation between words", "word。次", {4, 5, 6}, {5, 4, 0}},
      {"half-width katakana and an ideographic space", "ｶﾀｶﾅ　abc", {5, 8}, {5, 0}},
      {"full-width letters and digits are one word", "ＡＢＣ123 x", {7, 8}, {7, 0}},
      {"a CR LF is one step", "ab\r\ncd", {2, 4, 6}, {4, 2, 0}},
      {"blanks before a line break", "ab  \r\ncd", {4, 6, 8}, {6, 4, 0}},
      {"blanks after a line break", "ab\r\n  cd", {2, 4, 6, 8}, {6, 2, 0}},
      {"a lone LF and a lone CR are steps too", "a\nb\rc", {1, 2, 3, 4, 5}, {4, 3, 2, 1, 0}},
      {"line breaks at both ends", "\r\nab\r\n", {2, 4, 6}, {4, 2, 0}},
  };
  for (const auto& c : cases) {
    for (const Encoding encoding : testing::kEncodings) {
      SCOPED_TRACE(::testing::Message() << c.name << ", encoding " << static_cast<int>(encoding));
      const std::string text = testing::Encoded(c.text, encoding);
      std::vector<ByteOffset> starts = testing::ReferenceStarts(text, encoding);
      starts.push_back(static_cast<ByteOffset>(text.size()));
      EditModel model(testing::Cp932LeadBytes());
      model.SetText(text, encoding, LineBreak::kCrLf);
      const ModelBytes bytes{model};

      std::vector<int> right, left;
      const auto character = [&](ByteOffset pos) {
        return static_cast<int>(std::find(starts.begin(), starts.end(), pos) - starts.begin());
      };
      for (ByteOffset pos = 0; pos < bytes.size();) right.push_back(character(pos = NextWordStop(bytes, pos)));
      for (ByteOffset pos = bytes.size(); pos > 0;) left.push_back(character(pos = PreviousWordStop(bytes, pos)));
      EXPECT_EQ(right, c.right);
      EXPECT_EQ(left, c.left);
    }
  }
}

}  // namespace
}  // namespace tekpal
