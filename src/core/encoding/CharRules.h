#pragma once
// Where a character begins and ends in each Encoding, and its code: the one
// place that knows an encoding's bytes.
//
//   Shift_JIS  a lead byte 0x81-0x9F, 0xE0-0xFC followed by a trail byte
//              0x40-0x7E, 0x80-0xFC; any other byte alone.
//   EUC-JP     0x8E + 0xA1-0xDF; 0x8F + 0xA1-0xFE + 0xA1-0xFE; 0xA1-0xFE +
//              0xA1-0xFE; any other byte alone. ISO-2022-JP is held as EUC-JP.
//   UTF-8      a well-formed sequence (no overlong forms, no surrogates, at
//              most U+10FFFF); any other byte alone.
// The counting rule of Shift_JIS text pairs the locale's lead bytes with any
// byte but 0x00 (CharCount.h); for the other encodings it counts these characters.
//
// Each rule is a small object (a switch once per call picks it: WithRules),
// so that loops over every byte are compiled for one encoding.
//   Length(text, pos, size) . the byte length of the character at pos, at
//                              most kMaxLength (it reads no further)
//   Resyncs(b, next) ........ whether a character always begins right after
//                              byte b when `next` follows it, whatever came before
//   kStep ................... between two bytes that resynchronise, every
//                              character after the first is this long, but a
//                              shorter last one (its end is the second byte)
//   Code(text, pos, length) . its CharCode (rules of an encoding only)
//   Key(text, pos, length) .. a number below kKeys that tells the character
//                              apart from every other of its encoding, read
//                              from its bytes without a decode table, or kKeys
//                              for rare characters that have none (rules of an
//                              encoding only: caches per character use it)
// So where characters begin in a stretch that starts just after a
// resynchronising byte follows from its first character alone (Stretch below),
// never from a walk, however long the stretch: a line of Japanese text in
// Shift_JIS or EUC-JP is one such stretch.
//
// `Bytes` is any random-access byte source with `operator[](ByteOffset) ->
// unsigned char` (a gap buffer, a string view); every function is O(1).
#include <array>
#include <cstdint>

#include "CharCode.h"
#include "TextFormat.h"
#include "TextTypes.h"

namespace tekpal::encoding {

// Decode tables of the codecs (Cp932Codec.cpp, EucJpCodec.cpp), built on first use.
// Shift_JIS and EUC-JP one- and two-byte codes (a byte, or first << 8 | second)
// to UTF-16; EUC-JP's three-byte codes by (second - 0xA1) * 94 + third - 0xA1.
constexpr char16_t kNoUnit = 0xFFFF;
const char16_t* ShiftJisUnits();
const char16_t* EucJpUnits();
const char16_t* EucJpThreeByteUnits();

// The longest character of any encoding, in bytes.
constexpr int kMaxCharLength = 4;

template <class Bytes>
unsigned char ByteOf(const Bytes& text, ByteOffset pos) {
  return static_cast<unsigned char>(text[pos]);
}

struct ShiftJisRules {
  static constexpr int kMaxLength = 2;
  static constexpr int kStep = 2;
  // One comparison each: flipping bit 5 puts the two lead ranges end to end
  // (0xA1-0xDC), and the trail bytes are 0x40-0xFC but 0x7F.
  static constexpr bool IsLeadByte(unsigned char b) { return static_cast<unsigned char>((b ^ 0x20) - 0xA1) < 0x3C; }
  static constexpr bool IsTrailByte(unsigned char b) {
    return (static_cast<unsigned char>(b - 0x40) <= 0xBC) & (b != 0x7F);
  }

  const char16_t* units = ShiftJisUnits();

  template <class Bytes>
  int Length(const Bytes& text, ByteOffset pos, ByteOffset size) const {
    return IsLeadByte(ByteOf(text, pos)) && pos + 1 < size && IsTrailByte(ByteOf(text, pos + 1)) ? 2 : 1;
  }
  static constexpr bool Resyncs(unsigned char b, unsigned char next) { return !IsLeadByte(b) || !IsTrailByte(next); }
  template <class Bytes>
  CharCode Code(const Bytes& text, ByteOffset pos, int length) const {
    const std::uint32_t code = Key(text, pos, length);
    const char16_t unit = units[code];
    return unit == kNoUnit ? UndecodableCode(code, length) : unit;
  }
  // The byte, or lead << 8 | trail.
  static constexpr std::uint32_t kKeys = 0x10000;
  template <class Bytes>
  static std::uint32_t Key(const Bytes& text, ByteOffset pos, int length) {
    return length == 1 ? ByteOf(text, pos) : ByteOf(text, pos) << 8 | ByteOf(text, pos + 1);
  }
};

// The one-comparison tests are exactly the byte ranges of the rule.
static_assert([] {
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    if (ShiftJisRules::IsLeadByte(byte) != ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC))) return false;
    if (ShiftJisRules::IsTrailByte(byte) != ((b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC))) return false;
  }
  return true;
}());

struct EucJpRules {
  static constexpr int kMaxLength = 3;
  static constexpr int kStep = 2;
  static constexpr bool IsDoubleByte(unsigned char b) { return b >= 0xA1 && b <= 0xFE; }
  static constexpr unsigned char kKana = 0x8E, kThreeByte = 0x8F;

  const char16_t* units = EucJpUnits();
  const char16_t* threeByteUnits = EucJpThreeByteUnits();

  template <class Bytes>
  int Length(const Bytes& text, ByteOffset pos, ByteOffset size) const {
    const unsigned char b = ByteOf(text, pos);
    if (b < kKana) return 1;
    const bool second = pos + 1 < size && IsDoubleByte(ByteOf(text, pos + 1));
    if (b == kKana) return second && ByteOf(text, pos + 1) <= 0xDF ? 2 : 1;
    if (b == kThreeByte) return second && pos + 2 < size && IsDoubleByte(ByteOf(text, pos + 2)) ? 3 : 1;
    return IsDoubleByte(b) && second ? 2 : 1;
  }
  // Every byte but 0xA1-0xFE begins a character, and no character continues into one.
  static constexpr bool Resyncs(unsigned char b, unsigned char next) {
    return !IsDoubleByte(next) || !(IsDoubleByte(b) || b == kKana || b == kThreeByte);
  }
  template <class Bytes>
  CharCode Code(const Bytes& text, ByteOffset pos, int length) const {
    std::uint32_t code = ByteOf(text, pos);
    for (int i = 1; i < length; ++i) code = code << 8 | ByteOf(text, pos + i);
    const char16_t unit = length == 3 ? threeByteUnits[((code >> 8 & 0xFF) - 0xA1) * 94 + (code & 0xFF) - 0xA1]
                                      : units[code];
    return unit == kNoUnit ? UndecodableCode(code, length) : unit;
  }
  // The byte, or first << 8 | second; none for the three-byte characters.
  static constexpr std::uint32_t kKeys = 0x10000;
  template <class Bytes>
  static std::uint32_t Key(const Bytes& text, ByteOffset pos, int length) {
    if (length == 3) return kKeys;
    return length == 1 ? ByteOf(text, pos) : ByteOf(text, pos) << 8 | ByteOf(text, pos + 1);
  }
};

struct Utf8Rules {
  static constexpr int kMaxLength = 4;
  static constexpr int kStep = 1;
  static constexpr bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

  // By first byte: the sequence's length (1: the byte alone) and the range of
  // its second byte, which excludes overlong forms, surrogates and code
  // points past U+10FFFF; every later byte is a continuation byte.
  struct Form {
    std::uint8_t length, low, high;
  };
  static constexpr std::array<Form, 256> kForms = [] {
    std::array<Form, 256> forms{};
    for (int b = 0; b < 256; ++b) {
      const std::uint8_t length = b < 0xC2 || b > 0xF4 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      const std::uint8_t low = b == 0xE0 ? 0xA0 : b == 0xF0 ? 0x90 : 0x80;
      const std::uint8_t high = b == 0xED ? 0x9F : b == 0xF4 ? 0x8F : 0xBF;
      forms[b] = {length, low, high};
    }
    return forms;
  }();

  template <class Bytes>
  int Length(const Bytes& text, ByteOffset pos, ByteOffset size) const {
    const Form form = kForms[ByteOf(text, pos)];
    if (form.length == 1 || pos + form.length > size) return 1;
    const unsigned char second = ByteOf(text, pos + 1);
    if (second < form.low || second > form.high) return 1;
    if (form.length > 2 && !IsContinuation(ByteOf(text, pos + 2))) return 1;
    if (form.length > 3 && !IsContinuation(ByteOf(text, pos + 3))) return 1;
    return form.length;
  }
  static constexpr bool Resyncs(unsigned char, unsigned char next) { return !IsContinuation(next); }
  template <class Bytes>
  CharCode Code(const Bytes& text, ByteOffset pos, int length) const {
    const unsigned char b = ByteOf(text, pos);
    if (length == 1) return b < 0x80 ? CharCode{b} : UndecodableCode(b, 1);
    CharCode c = b & (0x7F >> length);
    for (int i = 1; i < length; ++i) c = c << 6 | (ByteOf(text, pos + i) & 0x3F);
    return c;
  }
  // The code point of the Basic Multilingual Plane (sequences of up to three
  // bytes); none for four-byte sequences and bytes that do not decode.
  static constexpr std::uint32_t kKeys = 0x10000;
  template <class Bytes>
  std::uint32_t Key(const Bytes& text, ByteOffset pos, int length) const {
    if (length == 4 || (length == 1 && ByteOf(text, pos) >= 0x80)) return kKeys;
    return Code(text, pos, length);
  }
};

// A set of lead bytes as `count` ranges [first, last] when at most two hold
// them all, else count -1 (CharWalk.h then reads 64 bytes at a time).
struct LeadRanges {
  std::array<std::array<unsigned char, 2>, 2> bounds{};
  int count = -1;
};
inline LeadRanges LeadRangesOf(const bool* lead) {
  LeadRanges ranges;
  int count = 0;
  for (int b = 0; b < 256; ++b) {
    if (!lead[b] || (b > 0 && lead[b - 1])) continue;
    int last = b;
    while (last < 255 && lead[last + 1]) ++last;
    if (count < 2) ranges.bounds[count] = {static_cast<unsigned char>(b), static_cast<unsigned char>(last)};
    ++count;
  }
  ranges.count = count <= 2 ? count : -1;
  return ranges;
}

// The counting rule of Shift_JIS text: a lead byte of the locale with any
// byte but 0x00 after it.
struct CountedRules {
  static constexpr int kMaxLength = 2;
  static constexpr int kStep = 2;
  const bool* lead;  // 256 entries
  LeadRanges ranges;

  template <class Bytes>
  int Length(const Bytes& text, ByteOffset pos, ByteOffset size) const {
    return lead[ByteOf(text, pos)] && pos + 1 < size && ByteOf(text, pos + 1) != 0 ? 2 : 1;
  }
  bool Resyncs(unsigned char b, unsigned char next) const { return !lead[b] || next == 0; }
};

// Calls f with the rules of `encoding`: the one switch of a call.
template <class F>
decltype(auto) WithRules(Encoding encoding, F&& f) {
  switch (encoding) {
    case Encoding::kEucJp:
    case Encoding::kIso2022Jp:
      return f(EucJpRules{});
    case Encoding::kUtf8:
      return f(Utf8Rules{});
    case Encoding::kShiftJis:
      break;
  }
  return f(ShiftJisRules{});
}

// Whether a character always begins right after `pos` < size (the last byte always).
template <class Rules, class Bytes>
bool ResyncsAt(const Rules& rules, const Bytes& text, ByteOffset pos, ByteOffset size) {
  return pos + 1 >= size || rules.Resyncs(ByteOf(text, pos), ByteOf(text, pos + 1));
}

// The characters of a stretch: from `start`, where a character begins, up to
// the next byte that resynchronises (no byte of [start, pos) does for any
// position asked about). `first` is the length of the character at start.
template <int step>
struct Stretch {
  ByteOffset start;
  ByteOffset first;
  // The last character start at or before pos.
  ByteOffset Floor(ByteOffset pos) const {
    if (pos < start + first) return start;
    return pos - (pos - start - first) % step;
  }
  // Characters beginning in [start, pos).
  std::int64_t CountBefore(ByteOffset pos) const {
    if (pos <= start) return 0;
    if (pos <= start + first) return 1;
    return 1 + (pos - start - first + step - 1) / step;
  }
  // Where the character numbered `index` >= 0 of the stretch begins.
  ByteOffset StartOf(std::int64_t index) const { return index == 0 ? start : start + first + (index - 1) * step; }
};

template <class Rules, class Bytes>
Stretch<Rules::kStep> StretchFrom(const Rules& rules, const Bytes& text, ByteOffset start, ByteOffset size) {
  return {start, start < size ? rules.Length(text, start, size) : 1};
}

}  // namespace tekpal::encoding
