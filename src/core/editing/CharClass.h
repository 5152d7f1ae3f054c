#pragma once
// Character classes: what a word is for double-click selection and
// Ctrl+Left/Right, and where the wrap layout may break a line. One table for
// every encoding, keyed by CharCode (Unicode code point; bytes that do not
// decode are characters of their own, of class kOther).
//
// Line breaking (kinsoku): closing punctuation, small kana, the long-vowel
// mark and the like never begin a line; opening brackets never end one.
// Lines may break between any two Japanese characters (and any two
// characters of the Japanese character sets beyond ASCII and Latin letters),
// after a run of spaces, and nowhere inside a run of Latin letters, digits
// and ASCII punctuation.
//
// Every query is one lookup in a table of the Basic Multilingual Plane built
// on first use, or, for other codes, a rule: ideographs of the supplementary
// planes are kanji, other characters kOther that lines may break around, and
// undecodable bytes kOther, single ones without a break opportunity.
#include <cstdint>

#include "CharCode.h"

namespace tekpal {

enum class CharClass : std::uint8_t {
  kSpace,        // space, tab, ideographic space
  kWord,         // Latin (also full-width), Greek and Cyrillic letters, digits, underscore
  kPunctuation,  // symbols and punctuation, half- and full-width
  kHiragana,
  kKatakana,     // full- and half-width katakana, the long-vowel mark
  kKanji,        // kanji and the ideographic iteration marks
  kOther,        // control characters, bytes that do not decode, unassigned codes
};

// Packed per-code properties, for loops that look at every character.
struct CharTraits {
  static constexpr std::uint8_t kClassMask = 0x0F;
  static constexpr std::uint8_t kNoLineStart = 0x10;  // never first on a line
  static constexpr std::uint8_t kNoLineEnd = 0x20;    // never last on a line
  static constexpr std::uint8_t kBreakAround = 0x40;  // a line may break on either side
  static constexpr std::uint8_t kHangs = 0x80;        // ASCII space or tab: may pass the right edge
};

// The table of CharTraits bits of the BMP, indexed by code point.
const std::uint8_t* CharTraitsTable();
// The traits of codes outside the BMP.
std::uint8_t OuterTraits(CharCode code);

inline std::uint8_t TraitsOf(CharCode code) { return code < 0x10000 ? CharTraitsTable()[code] : OuterTraits(code); }

inline CharClass ClassOf(CharCode code) { return static_cast<CharClass>(TraitsOf(code) & CharTraits::kClassMask); }

// True when a line may break between a character with traits `before` and
// the one with traits `after` that follows it.
constexpr bool CanBreakBetween(std::uint8_t before, std::uint8_t after) {
  if ((after & CharTraits::kNoLineStart) || (before & CharTraits::kNoLineEnd)) return false;
  const bool afterIsSpace = (after & CharTraits::kClassMask) == static_cast<std::uint8_t>(CharClass::kSpace);
  const bool beforeIsSpace = (before & CharTraits::kClassMask) == static_cast<std::uint8_t>(CharClass::kSpace);
  if (afterIsSpace) return false;
  if (beforeIsSpace) return true;
  return ((before | after) & CharTraits::kBreakAround) != 0;
}

}  // namespace tekpal
