#include "ManuscriptCounter.h"

#include <array>
#include <vector>

#include "CharWalk.h"

namespace tekpal {

namespace {

constexpr std::uint8_t kHalfBit = 1, kClosingBit = 2, kBlankBit = 4, kPairBit = 8;

template <class Rules>
std::vector<std::uint8_t> KeyTraitsOf(const Rules& rules) {
  std::vector<std::uint8_t> bits(Rules::kKeys);
  for (std::uint32_t key = 0; key < Rules::kKeys; ++key) {
    const std::array<unsigned char, 2> bytes = {static_cast<unsigned char>(key >> 8), static_cast<unsigned char>(key)};
    const int length = key < 0x100 ? 1 : 2;
    const CharCode code = rules.Code(bytes.data() + 2 - length, 0, length);
    bits[key] = IsUndecodable(code) ? (length == 2 ? kPairBit | kHalfBit : kHalfBit) : CellTraitsTable()[code];
  }
  return bits;
}

bool IsBreak(unsigned char b) { return b == '\n' || b == '\r'; }

#if defined(__SSE2__)
using encoding::walk::Bits;
using encoding::walk::Classify;
using encoding::walk::InRange;
using encoding::walk::Splat;

// The classes of 64 bytes whose first begins a character, a bit a byte.
struct Classes {
  std::uint64_t starts = 0;   // characters beginning in the counted bytes
  std::uint64_t multi = 0;    // those of several bytes
  std::uint64_t plain = 0;    // of those, full-width ones that are no blank or closing mark
  std::uint64_t wide = 0;     // one-byte characters of full width
  std::uint64_t closing = 0;  // one-byte closing marks (where a character begins)
  std::uint64_t blank = 0;    // one-byte blanks (likewise)
  std::uint64_t breaks = 0;   // CR and LF
  int counted = 0;            // bytes whose characters begin here: 64, or less by the last one's lead
};

// Bits set: POPCNT, which the classified steps need (every x86-64 processor since 2008 has it).
__attribute__((target("popcnt"))) inline int Ones(std::uint64_t bits) { return __builtin_popcountll(bits); }
const bool kHasPopcnt = (__builtin_cpu_init(), __builtin_cpu_supports("popcnt"));

constexpr std::uint64_t Below(int bit) { return bit >= 64 ? ~0ull : (std::uint64_t{1} << bit) - 1; }

inline __m128i Equal(__m128i v, int b) { return _mm_cmpeq_epi8(v, Splat(b)); }
// The one-byte classes every encoding shares: the ASCII closing marks, blanks and line breaks.
inline std::array<int, 3> AsciiBits(__m128i v) {
  const __m128i closing = _mm_or_si128(_mm_or_si128(Equal(v, ')'), Equal(_mm_or_si128(v, Splat(0x02)), '.')),
                                       Equal(_mm_or_si128(v, Splat(0x20)), '}'));
  return {Bits(closing), Bits(_mm_or_si128(Equal(v, ' '), Equal(v, '\t'))),
          Bits(_mm_or_si128(Equal(v, '\n'), Equal(v, '\r')))};
}

// The bytes of 16 before those of `v`, the first one of them `before`
// (unknown, zero, for the first 16: their first byte begins a character).
inline __m128i Previous(__m128i v, __m128i before) {
  return _mm_or_si128(_mm_slli_si128(v, 1), _mm_srli_si128(before, 15));
}
// As Classify, the test also given the bytes before.
template <int kClasses, class Test>
std::array<std::uint64_t, kClasses> ClassifyPairs(const unsigned char* p, Test test) {
  __m128i before = _mm_setzero_si128();
  return Classify<kClasses>(p, [&](__m128i v) {
    const auto bits = test(v, Previous(v, before));
    before = v;
    return bits;
  });
}

// The characters of a two-byte encoding's 64 bytes laid out as `layout`
// says, those whose two bytes are in `plain` (a bit at the second) plain.
void TakePairs(encoding::walk::Layout layout, std::uint64_t plain, Classes& c) {
  c.counted = 64 - layout.back;
  c.starts = ~layout.continued & Below(c.counted);
  c.multi = layout.continued >> 1;
  c.plain = (layout.continued & plain) >> 1;
}

// Shift_JIS: kanji of the leads 0x89-0x97, 0x99-0x9F and 0xE0-0xE9, and
// hiragana and katakana, are plain (a class of their second bytes).
bool ClassesOf(const encoding::ShiftJisRules&, const unsigned char* p, Classes& c) {
  const auto [lead, trail, plain, closing, blank, breaks] = ClassifyPairs<6>(p, [](__m128i v, __m128i previous) {
    const __m128i flipped = _mm_xor_si128(previous, Splat(0x20));
    const __m128i kanji = _mm_andnot_si128(Equal(previous, 0x98), InRange(flipped, 0xA9, 0xC9));
    const __m128i hiragana = _mm_and_si128(Equal(previous, 0x82), InRange(v, 0x9F, 0xF1));
    const __m128i katakana = _mm_and_si128(Equal(previous, 0x83), InRange(v, 0x40, 0x96));
    const __m128i kanaMarks = _mm_or_si128(Equal(_mm_or_si128(v, Splat(0x02)), 0xA3), Equal(v, 0xA4));
    const std::array<int, 3> ascii = AsciiBits(v);
    return std::array{Bits(InRange(_mm_xor_si128(v, Splat(0x20)), 0xA1, 0xDC)),
                      Bits(_mm_andnot_si128(Equal(v, 0x7F), InRange(v, 0x40, 0xFC))),
                      Bits(_mm_or_si128(kanji, _mm_or_si128(hiragana, katakana))),
                      ascii[0] | Bits(kanaMarks),
                      ascii[1],
                      ascii[2]};
  });
  TakePairs(encoding::walk::PairedLayout(lead, trail), plain, c);
  c.closing = closing;
  c.blank = blank;
  c.breaks = breaks;
  return true;
}

// EUC-JP without kana or three-byte characters: kanji of the first bytes
// 0xB0-0xCE and 0xD0-0xF3, and hiragana and katakana, are plain; the bytes
// 0x80-0x9F alone are characters of full width.
bool ClassesOf(const encoding::EucJpRules&, const unsigned char* p, Classes& c) {
  const auto [pairs, singles, plain, wide, closing, blank, breaks] =
      ClassifyPairs<7>(p, [](__m128i v, __m128i previous) {
        const __m128i kanji = _mm_andnot_si128(Equal(previous, 0xCF), InRange(previous, 0xB0, 0xF3));
        const __m128i hiragana = _mm_and_si128(Equal(previous, 0xA4), InRange(v, 0xA1, 0xF3));
        const __m128i katakana = _mm_and_si128(Equal(previous, 0xA5), InRange(v, 0xA1, 0xF6));
        const std::array<int, 3> ascii = AsciiBits(v);
        return std::array{Bits(InRange(v, 0xA1, 0xFE)),
                          Bits(InRange(v, 0x8E, 0x8F)),
                          Bits(_mm_or_si128(kanji, _mm_or_si128(hiragana, katakana))),
                          Bits(InRange(v, 0x80, 0x9F)),
                          ascii[0],
                          ascii[1],
                          ascii[2]};
      });
  if (singles != 0) return false;
  TakePairs(encoding::walk::PairedLayout(pairs, pairs), plain, c);
  c.wide = wide;
  c.closing = closing;
  c.blank = blank;
  c.breaks = breaks;
  return true;
}

// UTF-8 of ASCII and two- and three-byte characters whose second byte has
// the full range: all of those are plain but U+0080-U+00FF (¥), U+2000-U+2FFF
// (‾), U+3000-U+303F (blanks and closing marks) and U+F000-U+FFFF (full-width
// forms and half-width kana).
bool ClassesOf(const encoding::Utf8Rules&, const unsigned char* p, Classes& c) {
  const auto [continuation, two, three, high, mixed, cjkMarks, second80, closing, blank, breaks] =
      Classify<10>(p, [](__m128i v) {
        const std::array<int, 3> ascii = AsciiBits(v);
        return std::array{Bits(InRange(v, 0x80, 0xBF)),
                          Bits(InRange(v, 0xC2, 0xDF)),
                          Bits(_mm_or_si128(InRange(v, 0xE1, 0xEC), InRange(v, 0xEE, 0xEF))),
                          Bits(InRange(v, 0xC0, 0xFF)),
                          Bits(_mm_or_si128(_mm_or_si128(Equal(v, 0xC2), Equal(v, 0xE2)), Equal(v, 0xEF))),
                          Bits(Equal(v, 0xE3)),
                          Bits(Equal(v, 0x80)),
                          ascii[0],
                          ascii[1],
                          ascii[2]};
      });
  const std::uint64_t leads = two | three;
  if ((high & ~leads) != 0 || (leads << 1 | three << 2) != continuation) return false;
  c.counted = 64 - ((three >> 62 & 1) != 0 ? 2 : leads >> 63 != 0 ? 1 : 0);
  c.starts = ~continuation & Below(c.counted);
  c.multi = leads & c.starts;
  c.plain = c.multi & ~mixed & ~(cjkMarks & second80 >> 1);
  c.closing = closing;
  c.blank = blank;
  c.breaks = breaks;
  return true;
}
// The key of a character of several bytes that the classes found whole.
std::uint32_t KeyOf(const encoding::ShiftJisRules&, const unsigned char* p) { return p[0] << 8 | p[1]; }
std::uint32_t KeyOf(const encoding::EucJpRules&, const unsigned char* p) { return p[0] << 8 | p[1]; }
std::uint32_t KeyOf(const encoding::Utf8Rules&, const unsigned char* p) {
  if (p[0] < 0xE0) return (p[0] & 0x1Fu) << 6 | (p[1] & 0x3Fu);
  return (p[0] & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
}
#endif

}  // namespace

const std::uint8_t* ManuscriptCounter::KeyTraits(Encoding encoding) {
  static const std::vector<std::uint8_t> shiftJis = KeyTraitsOf(encoding::ShiftJisRules{});
  static const std::vector<std::uint8_t> eucJp = KeyTraitsOf(encoding::EucJpRules{});
  switch (encoding) {
    case Encoding::kShiftJis:
      return shiftJis.data();
    case Encoding::kEucJp:
    case Encoding::kIso2022Jp:  // held as EUC-JP bytes
      return eucJp.data();
    case Encoding::kUtf8:
      break;
  }
  return CellTraitsTable();  // UTF-8's keys are the code points
}

ManuscriptCounter::ManuscriptCounter(Encoding encoding, int cells)
    : encoding_(encoding), keyTraits_(KeyTraits(encoding)), filler_(cells) {
  for (int cell = 0; cell < 64; cell += cells) everyRow_ |= std::uint64_t{1} << cell;
}

std::size_t ManuscriptCounter::Count(std::string_view text, std::size_t from, std::size_t to, ParagraphSink& sink) {
  return encoding::WithRules(encoding_, [&](const auto& rules) { return CountIn(rules, text, from, to, sink); });
}

ParagraphFigures ManuscriptCounter::Figures() const {
  ParagraphFigures figures = figures_;
  figures.rows = filler_.Rows();
  return figures;
}

void ManuscriptCounter::Place(std::uint8_t traits) {
  ++figures_.characters;
  figures_.blanks += (traits & kBlankBit) != 0;
  figures_.fullWidth += (traits & kHalfBit) == 0;
  filler_.Add({(traits & kHalfBit) != 0, (traits & kClosingBit) != 0, (traits & kBlankBit) != 0});
}

void ManuscriptCounter::End(ParagraphSink& sink, std::size_t end) {
  sink.Paragraph(Figures(), end);
  figures_ = {};
  filler_ = RowFiller(filler_.Cells());
}

template <class Rules>
std::size_t ManuscriptCounter::CountIn(const Rules& rules, std::string_view text, std::size_t from, std::size_t to,
                                       ParagraphSink& sink) {
  std::size_t pos = from;
#if defined(__SSE2__)
  if (kHasPopcnt) {
    while (pos + encoding::walk::kStep <= to) pos = Chunk(rules, text, pos, sink);
  }
#endif
  return pos < to ? Walk(rules, text, pos, to, sink) : pos;
}

// One character at a time, those beginning in [from, to).
template <class Rules>
std::size_t ManuscriptCounter::Walk(const Rules& rules, std::string_view text, std::size_t from, std::size_t to,
                                    ParagraphSink& sink) {
  std::size_t pos = from;
  while (pos < to) pos = Step(rules, text, pos, sink);
  return pos;
}

// Places the character or counts the line break at `pos`; returns where the next begins.
template <class Rules>
std::size_t ManuscriptCounter::Step(const Rules& rules, std::string_view text, std::size_t at, ParagraphSink& sink) {
  const auto size = static_cast<ByteOffset>(text.size());
  const auto pos = static_cast<ByteOffset>(at);
  if (const unsigned char b = encoding::ByteOf(text, pos); IsBreak(b)) {
    const std::size_t end = at + (b == '\r' && pos + 1 < size && text[at + 1] == '\n' ? 2 : 1);
    End(sink, end);
    return end;
  }
  const int length = rules.Length(text, pos, size);
  const std::uint32_t key = rules.Key(text, pos, length);
  if (key < Rules::kKeys) {
    const std::uint8_t bits = keyTraits_[key];
    Place(bits);
    if (bits & kPairBit) Place(kHalfBit);
  } else if (const CharCode code = rules.Code(text, pos, length); IsUndecodable(code)) {
    for (int i = 0; i < length; ++i) Place(kHalfBit);
  } else {
    Place(code < 0x10000 ? CellTraitsTable()[code] : 0);
  }
  return at + static_cast<std::size_t>(length);
}

#if defined(__SSE2__)
// The characters beginning in 64 bytes at `pos`, by their classes where they
// apply, else one at a time.
template <class Rules>
__attribute__((target("popcnt"))) std::size_t ManuscriptCounter::Chunk(const Rules& rules, std::string_view text,
                                                                       std::size_t pos, ParagraphSink& sink) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + pos;
  Classes c;
  if (!ClassesOf(rules, p, c)) return Walk(rules, text, pos, pos + encoding::walk::kStep, sink);
  const std::uint64_t singles = c.starts & ~c.multi;
  // Full-width characters (by their first byte), the bytes of half-width
  // ones, the pairs that do not decode (two half-width characters), blanks
  // and closing marks.
  std::uint64_t full = c.plain | (singles & c.wide);
  std::uint64_t half = singles & ~c.wide & ~c.breaks;
  std::uint64_t undecodable = 0;
  std::uint64_t blank = singles & c.blank;
  std::uint64_t closing = singles & c.closing;
  std::uint64_t several = 0;  // half-width characters of several bytes: walked
  for (std::uint64_t rest = c.multi & ~c.plain; rest != 0; rest &= rest - 1) {
    const int at = __builtin_ctzll(rest);
    const std::uint8_t bits = keyTraits_[KeyOf(rules, p + at)];
    const std::uint64_t bit = std::uint64_t{1} << at;
    const auto with = [&](std::uint8_t trait) { return (bits & trait) != 0 ? bit : 0; };
    undecodable |= with(kPairBit);
    half |= with(kPairBit) * 3;  // both bytes
    several |= with(kHalfBit) & ~with(kPairBit);
    full |= bit & ~with(kHalfBit);
    blank |= with(kBlankBit);
    closing |= with(kClosingBit);
  }
  if (several != 0) return Walk(rules, text, pos, pos + encoding::walk::kStep, sink);
  // Where cells begin from the bit `from` on: at full-width characters, and
  // at every second half-width one of a run, the first of a run at `from`
  // pairing with a half-filled cell before.
  std::uint64_t halfStarts = 0;
  std::uint64_t cellStarts = 0;
  const auto startCells = [&](int from) {
    const std::uint64_t rest = half & ~Below(from);
    halfStarts =
        encoding::walk::RunEvens(rest) ^ (filler_.HalfOpen() ? rest & ~(rest + (std::uint64_t{1} << from)) : 0);
    cellStarts = full | halfStarts;
  };
  startCells(0);
  const std::uint64_t units = full | half;
  // Adds the characters of the bits `part`, whose closing marks do not hang.
  // Without a branch: many parts are empty paragraphs.
  const auto add = [&](std::uint64_t part) __attribute__((target("popcnt"))) {
    const int last = 63 - __builtin_clzll((units & part) | 1);
    filler_.Fill(Ones(cellStarts & part), (units & part) != 0 ? (halfStarts >> last & 1) != 0 : filler_.HalfOpen());
    figures_.characters += Ones(c.starts & part) + Ones(undecodable & part);
    figures_.blanks += Ones(blank & part);
    figures_.fullWidth += Ones(full & part);
  };
  int at = 0;
  while (at < c.counted) {
    const std::uint64_t after = ~Below(at);
    const std::uint64_t breaks = c.breaks & after & Below(c.counted);
    const int end = breaks != 0 ? __builtin_ctzll(breaks) : c.counted;
    const std::uint64_t part = after & Below(end);
    // The cells of the part at which a closing mark hangs, counted from its first.
    const int left = filler_.Left();
    const std::uint64_t hanging = (left < 64 ? everyRow_ << left : 0) & ~std::uint64_t{left == 0 && !filler_.Hangs()};
    int hangs = -1;  // the bit of the first mark that hangs
    if (const std::uint64_t marks = closing & cellStarts & part;
        (marks != 0) & ((hanging & Below(Ones(cellStarts & part))) != 0)) {
      for (std::uint64_t rest = marks; rest != 0 && hangs < 0; rest &= rest - 1) {
        const int mark = __builtin_ctzll(rest);
        if ((hanging >> Ones(cellStarts & part & Below(mark)) & 1) != 0) hangs = mark;
      }
    }
    if (hangs >= 0) {
      // One character at a time while the row is full, then by the classes again.
      add(part & Below(hangs));
      std::size_t next = pos + static_cast<std::size_t>(hangs);
      do next = Step(rules, text, next, sink);
      while (filler_.Left() == 0 && next < pos + static_cast<std::size_t>(c.counted));
      at = static_cast<int>(next - pos);
      if (at < c.counted) startCells(at);
      continue;
    }
    add(part);
    if (breaks == 0) break;
    const std::size_t breakAt = pos + end;
    const bool crLf = text[breakAt] == '\r' && breakAt + 1 < text.size() && text[breakAt + 1] == '\n';
    at = end + (crLf ? 2 : 1);
    End(sink, pos + at);
  }
  return pos + std::max(at, c.counted);
}
#endif

}  // namespace tekpal
