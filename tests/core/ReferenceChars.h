#pragma once
// Test oracle: where characters begin in each encoding, written out plainly
// from the encodings' definitions and sharing no code with the editor's rules.
#include <algorithm>
#include <string_view>
#include <vector>

#include "TextFormat.h"
#include "TextTypes.h"

namespace tekpal::testing {

inline bool InRange(unsigned char b, int first, int last) { return b >= first && b <= last; }

// Byte length of the character at `pos` of `text`.
inline int ReferenceLength(std::string_view text, std::size_t pos, Encoding encoding) {
  const auto at = [&](std::size_t i) -> int {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : -1;  // -1: past the end
  };
  const auto is = [&](std::size_t i, int first, int last) { return at(i) >= first && at(i) <= last; };
  switch (encoding) {
    case Encoding::kShiftJis:
      return (is(pos, 0x81, 0x9F) || is(pos, 0xE0, 0xFC)) && (is(pos + 1, 0x40, 0x7E) || is(pos + 1, 0x80, 0xFC)) ? 2
                                                                                                              : 1;
    case Encoding::kEucJp:
    case Encoding::kIso2022Jp:  // held as EUC-JP
      if (at(pos) == 0x8E) return is(pos + 1, 0xA1, 0xDF) ? 2 : 1;
      if (at(pos) == 0x8F) return is(pos + 1, 0xA1, 0xFE) && is(pos + 2, 0xA1, 0xFE) ? 3 : 1;
      return is(pos, 0xA1, 0xFE) && is(pos + 1, 0xA1, 0xFE) ? 2 : 1;
    case Encoding::kUtf8:
      break;
  }
  // Well-formed UTF-8 byte sequences: the first byte's range, then each following byte's.
  struct Form {
    int first, last;
    int ranges[3][2];
    int length;
  };
  static constexpr Form kForms[] = {
      {0xC2, 0xDF, {{0x80, 0xBF}}, 2},
      {0xE0, 0xE0, {{0xA0, 0xBF}, {0x80, 0xBF}}, 3},
      {0xE1, 0xEC, {{0x80, 0xBF}, {0x80, 0xBF}}, 3},
      {0xED, 0xED, {{0x80, 0x9F}, {0x80, 0xBF}}, 3},
      {0xEE, 0xEF, {{0x80, 0xBF}, {0x80, 0xBF}}, 3},
      {0xF0, 0xF0, {{0x90, 0xBF}, {0x80, 0xBF}, {0x80, 0xBF}}, 4},
      {0xF1, 0xF3, {{0x80, 0xBF}, {0x80, 0xBF}, {0x80, 0xBF}}, 4},
      {0xF4, 0xF4, {{0x80, 0x8F}, {0x80, 0xBF}, {0x80, 0xBF}}, 4},
  };
  for (const Form& form : kForms) {
    if (!is(pos, form.first, form.last)) continue;
    for (int i = 1; i < form.length; ++i) {
      if (!is(pos + i, form.ranges[i - 1][0], form.ranges[i - 1][1])) return 1;
    }
    return form.length;
  }
  return 1;
}

inline std::vector<ByteOffset> ReferenceStarts(std::string_view text, Encoding encoding) {
  std::vector<ByteOffset> starts;
  for (std::size_t pos = 0; pos < text.size(); pos += ReferenceLength(text, pos, encoding)) {
    starts.push_back(static_cast<ByteOffset>(pos));
  }
  return starts;
}

// Caret stops: the character starts and the end, but not between CR and LF.
inline std::vector<ByteOffset> ReferenceStops(std::string_view text, Encoding encoding) {
  std::vector<ByteOffset> stops;
  for (ByteOffset start : ReferenceStarts(text, encoding)) {
    if (start == 0 || text[start - 1] != '\r' || text[start] != '\n') stops.push_back(start);
  }
  stops.push_back(static_cast<ByteOffset>(text.size()));
  return stops;
}

// The counting rule: characters, each line break byte one.
inline CharIndex ReferenceCount(std::string_view text, ByteOffset limit, Encoding encoding) {
  const std::vector<ByteOffset> starts = ReferenceStarts(text, encoding);
  return std::lower_bound(starts.begin(), starts.end(), limit) - starts.begin();
}

inline constexpr Encoding kEncodings[] = {Encoding::kShiftJis, Encoding::kEucJp, Encoding::kUtf8};

}  // namespace tekpal::testing
