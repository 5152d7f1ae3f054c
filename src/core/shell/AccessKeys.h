#pragma once
// Automatic access keys: what a menu does to its captions when it opens.
//
// A caption has an access key when it holds "&" followed by a character other
// than "&" ("&&" is a literal ampersand). Every caption without one gets a key
// from 0-9 and A-Z that no caption of the same menu uses yet, letters compared
// without regard to case. The free characters are handed out from the end of
// that range: the lowest caption without a key gets the last free character,
// the one above it the one before, and so on; when they run out, the remaining
// captions stay as they are. The key is written as "(&K)" after the caption, or
// before its closing "..." if it has one. Separators (empty captions) are
// skipped. O(total length of the captions).
#include <string>
#include <string_view>
#include <vector>

namespace tekpal {

// `captions` are one menu's items from top to bottom (UTF-8).
std::vector<std::u8string> WithAccessKeys(std::vector<std::u8string> captions);

// The caption as a name read out without its menu: a "(&K)" mark removed
// whole, any other "&" before a key removed, "&&" made "&", and a trailing
// "..." dropped. O(length).
std::u8string CaptionWithoutAccessKey(std::u8string_view caption);

}  // namespace tekpal
