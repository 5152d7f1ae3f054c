#pragma once
// Every line break made CR LF, for a reader of text that is all CR LF: CR LF
// stays one line break; a lone CR and a lone LF each become CR LF. Every other
// byte passes unchanged.
#include <string>

namespace tekpal {

// Normalises `text` in place. O(n): text that is already CR LF is only read,
// eight bytes at a time; the string grows once when it is not.
void NormalizeLineBreaks(std::string& text);

}  // namespace tekpal
