#pragma once
// Text for the core tests: the code page 932 lead-byte set, and seeded random
// bytes for the randomized tests (the seed comes from TEKPAL_SEED when set, so
// a failure printed with its seed can be replayed).
#include <cstdlib>
#include <random>
#include <string>

#include "CharCount.h"

namespace tekpal::testing {

inline LeadByteSet Cp932LeadBytes() {
  LeadByteSet set;
  for (int b = 0x81; b <= 0x9F; ++b) set.set(b);
  for (int b = 0xE0; b <= 0xFC; ++b) set.set(b);
  return set;
}

inline unsigned TestSeed() {
  const char* env = std::getenv("TEKPAL_SEED");
  return env ? static_cast<unsigned>(std::strtoul(env, nullptr, 10)) : 20240611u;
}

// Short strings biased towards the bytes that matter in every encoding: lead
// and trail bytes, EUC-JP's 0x8E and 0x8F, UTF-8 leads and continuations
// (overlong, surrogate and out-of-range forms among them), NUL, CR, LF,
// spaces, tabs, letters, kana and kanji.
inline std::string RandomBytes(std::mt19937& rng, int maxLength) {
  static const unsigned char kPool[] = {'a',  'b',  ' ',  '\t', '\r', '\n', 0x00, 0x81, 0x82, 0x83, 0x9F, 0xE0,
                                        0xFC, 0xA0, 0xA1, 0xB1, 0x80, 0xFD, 0xFF, 0x40, 0x41, 0x5B, '.',  0x8A,
                                        0x8E, 0x8F, 0xA4, 0xDF, 0xFE, 0xC2, 0xE3, 0xED, 0xF0, 0xF4, 0xBF, 0x90};
  std::uniform_int_distribution<int> length(0, maxLength);
  std::uniform_int_distribution<int> pick(0, sizeof kPool - 1);
  std::string out(length(rng), '\0');
  for (char& c : out) c = static_cast<char>(kPool[pick(rng)]);
  return out;
}

}  // namespace tekpal::testing
