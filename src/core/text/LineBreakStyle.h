#pragma once
// The line-break style of a text: the one it uses most, and the text with
// every line break made one style. A line break is CR LF, a lone CR or a lone
// LF; no byte of a Shift_JIS, EUC-JP or UTF-8 character is CR or LF, so the
// bytes are read as they are.
#include <string>
#include <string_view>

#include "ByteCount.h"
#include "TextFormat.h"

namespace tekpal {

// The style of most of the text's line breaks, CR LF winning a tie (and LF
// winning one with CR); `whenNone` for a text without any. O(n): one pass
// counting CRs, LFs and CR LF pairs 16 bytes at a time.
LineBreak MostCommonLineBreak(std::string_view text, LineBreak whenNone);

// The same for a text read piece by piece, each piece counted as it arrives,
// while it is still in the processor's cache; a CR LF may be split between
// two pieces.
class LineBreakCounter {
 public:
  // Counts the text's next bytes. O(piece).
  void Add(std::string_view piece);
  // MostCommonLineBreak of the pieces added. O(1).
  LineBreak MostCommon(LineBreak whenNone) const;

 private:
  bool endsInCr_ = false;  // the last piece's last byte
  PairTally tally_;        // CRs, LFs and CR LF pairs
};

// The text with every CR LF, lone CR and lone LF replaced by `to`, every other
// byte as it was. O(n): one output string reserved at its final size.
std::string ConvertLineBreaks(std::string_view text, LineBreak to);

// The line break new text in `charset` takes: CR LF for Shift_JIS, as Windows
// programs expect it, LF for the rest. O(1).
LineBreak DefaultLineBreak(Charset charset);

}  // namespace tekpal
