#pragma once
// The line-break style of a text: the one it uses most, and the text with
// every line break made one style. A line break is CR LF, a lone CR or a lone
// LF; no byte of a Shift_JIS, EUC-JP or UTF-8 character is CR or LF, so the
// bytes are read as they are.
#include <string>
#include <string_view>

#include "TextFormat.h"

namespace tekpal {

// The style of most of the text's line breaks, CR LF winning a tie (and LF
// winning one with CR); `whenNone` for a text without any. O(n): one pass
// counting CRs, LFs and CR LF pairs 16 bytes at a time.
LineBreak MostCommonLineBreak(std::string_view text, LineBreak whenNone);

// The text with every CR LF, lone CR and lone LF replaced by `to`, every other
// byte as it was. O(n): one output string reserved at its final size.
std::string ConvertLineBreaks(std::string_view text, LineBreak to);

// The line break new text in `charset` takes: CR LF for Shift_JIS, as Windows
// programs expect it, LF for the rest. O(1).
LineBreak DefaultLineBreak(Charset charset);

}  // namespace tekpal
