#pragma once
// The counting rule for double-byte text, and the lead-byte set it uses.
//
// A character is one byte, or a lead byte of the locale's ANSI code page with
// the byte after it when that byte exists and is not 0x00. With an empty lead
// set (DoubleByteMode off) every byte is a character.
#include <bitset>
#include <string_view>

#include "TextTypes.h"

namespace tekpal {

using LeadByteSet = std::bitset<256>;

// Characters that begin within the first `limit` bytes of `text`. O(limit).
CharIndex CountCharacters(std::string_view text, ByteOffset limit, const LeadByteSet& leadBytes);

}  // namespace tekpal
