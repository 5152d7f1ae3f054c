#include "CharsetDetection.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "CharRules.h"
#include "Utf8Scan.h"

namespace tekpal {

namespace {

constexpr std::size_t kHeadSample = std::size_t{64} << 10;
constexpr std::size_t kSliceSample = std::size_t{16} << 10;

bool In(unsigned char byte, unsigned char first, unsigned char last) { return byte >= first && byte <= last; }
bool In16(char16_t unit, char16_t first, char16_t last) { return unit >= first && unit <= last; }

// --- Shift_JIS or EUC-JP ---

// How much a character read one way or the other speaks for that reading,
// per byte it takes: the kana and punctuation of Japanese prose 4, the
// first-level kanji and half-width kana 2 (so Shift_JIS's one-byte ones score
// half of EUC-JP's two-byte ones), other characters 0, and a byte that does
// not decode -16. Bytes that read well both ways lean towards the likelier
// text (the weights' rules below).
enum Weight : int { kInvalid = -16, kRare = 0, kHalfWidthKana = 2, kKanji = 4, kKana = 8 };

// The character at `pos` of `text` (of `size` bytes) is `length` long.
struct At {
  const unsigned char* text;
  ByteOffset pos, size;
  int length;
  unsigned char operator[](int i) const { return text[pos + i]; }
  // Whether the two bytes before are a character that begins with `lead`.
  bool After(unsigned char lead) const { return pos >= 2 && text[pos - 2] == lead; }
};

bool IsHalfWidthKana(unsigned char b) { return In(b, 0xA1, 0xDF); }
// Half-width kana that take the voiced (0xDE) or the semi-voiced (0xDF) sound mark.
bool TakesSoundMark(unsigned char kana, unsigned char mark) {
  if (mark == 0xDF) return In(kana, 0xCA, 0xCE);
  return mark == 0xDE && (kana == 0xB3 || In(kana, 0xB6, 0xC4) || In(kana, 0xCA, 0xCE));
}

// Scores a text read as Shift_JIS (code page 932): its kana and punctuation
// (row 1 of lead byte 0x81, hiragana 0x829F-, katakana -0x8396), the
// first-level kanji and the one-byte half-width kana. A sound mark after a
// kana that takes it is a half-width word's own mark and counts twice. A
// kanji of lead 0x8E with a trail that is a half-width kana, after another
// one, is EUC-JP's half-width kana far more often than a run of kanji of one row.
struct ShiftJisScore {
  int operator()(const At& c) const {
    if (c.length == 1) {
      if (!IsHalfWidthKana(c[0])) return kInvalid;
      return c.pos > 0 && TakesSoundMark(c.text[c.pos - 1], c[0]) ? 2 * kHalfWidthKana : kHalfWidthKana;
    }
    const unsigned char lead = c[0], trail = c[1];
    if (lead == 0x81 || (lead == 0x82 && trail >= 0x9F) || (lead == 0x83 && trail <= 0x96)) return kKana;
    if (lead == encoding::EucJpRules::kKana && IsHalfWidthKana(trail) && c.After(lead)) return kRare;
    const unsigned code = lead << 8 | trail;
    return code >= 0x889F && code <= 0x9872 ? kKanji : kRare;
  }
  int Finish() const { return 0; }
};

// Scores a text read as EUC-JP: kana and punctuation are rows 1, 4 and 5,
// the first-level kanji rows 16-47; the two-byte half-width kana score as
// two one-byte ones, but a small kana, the long-vowel mark or a sound mark,
// which never begin a word, at the start of a run of them. Kanji among ASCII
// whose bytes are all half-width kana in Shift_JIS score one more each: a
// word of kanji there is likelier than one of half-width kana without a
// sound mark (which Shift_JIS's score counts twice).
struct EucJpScore {
  ByteOffset runEnd = -1;  // where the run of such kanji that follows ASCII ends
  int run = 0;             // its kanji; 0 when there is none

  int operator()(const At& c) {
    const int ended = c.pos != runEnd ? Finish() : 0;  // ASCII came between
    const int weight = Weigh(c);
    if (weight != kKanji || !IsHalfWidthKana(c[0]) || !IsHalfWidthKana(c[1])) {
      run = 0;
    } else if (c.pos == runEnd ? run > 0 : c.pos == 0 || c.text[c.pos - 1] < 0x80) {
      ++run;  // goes on from the kanji before, or starts after ASCII
    }
    if (weight == kKanji) runEnd = c.pos + 2;
    return ended + weight;
  }
  static int Weigh(const At& c) {
    if (c.length == 1) return kInvalid;
    if (c[0] == encoding::EucJpRules::kKana) {
      const bool continues = In(c[1], 0xA7, 0xB0) || In(c[1], 0xDE, 0xDF);
      return continues && !c.After(c[0]) ? kRare : 2 * kHalfWidthKana;
    }
    if (c[0] == 0xA1 || c[0] == 0xA4 || c[0] == 0xA5) return kKana;
    return c.length == 2 && In(c[0], 0xB0, 0xCF) ? kKanji : kRare;
  }
  // The run's due when ASCII or the end follows it.
  int Finish() { return std::exchange(run, 0); }
};

// The sum of the scores of every non-ASCII character of `bytes`, cut into
// characters by `rules`.
template <class Rules, class Scorer>
std::int64_t Score(std::string_view bytes, const Rules& rules, Scorer score) {
  const auto* const p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto size = static_cast<ByteOffset>(bytes.size());
  std::int64_t sum = 0;
  for (ByteOffset pos = 0; pos < size;) {
    if (p[pos] < 0x80) {
      ++pos;
      continue;
    }
    const int length = rules.Length(p, pos, size);
    sum += score(At{p, pos, size, length});
    pos += length;
  }
  return sum + score.Finish();
}

// --- UTF-16 without a byte-order mark ---

// Code units of text: the ASCII that gives a text its shape (TAB, the line
// breaks, the printable characters), and the letters, punctuation, kana and
// kanji of the scripts a Japanese user meets. Swapped, Japanese text is
// mostly none of these, and the other character sets give zero bytes only to NUL.
bool IsShapingUnit(char16_t unit) { return unit == '\t' || unit == '\n' || unit == '\r' || In16(unit, 0x20, 0x7E); }
bool IsTextUnit(char16_t unit) {
  return IsShapingUnit(unit) || In16(unit, 0xA0, 0x24F) || In16(unit, 0x370, 0x4FF) || In16(unit, 0x2000, 0x27BF) ||
         In16(unit, 0x3000, 0x30FF) || In16(unit, 0x4E00, 0x9FFF) || In16(unit, 0xAC00, 0xD7A3) ||
         In16(unit, 0xFF00, 0xFFEF);
}

// How the head of a text reads as UTF-16 in one byte order.
struct Utf16Reading {
  bool valid = true;           // every surrogate paired (one cut at the head's end aside)
  std::size_t text = 0;        // units of text (IsTextUnit), and of pairs
  std::size_t shaping = 0;     // of them ASCII (IsShapingUnit)
};

Utf16Reading ReadUtf16(std::string_view head, bool little) {
  const auto* p = reinterpret_cast<const unsigned char*>(head.data());
  const std::size_t units = head.size() / 2;
  const auto unit = [&](std::size_t i) {
    return static_cast<char16_t>(little ? p[2 * i] | p[2 * i + 1] << 8 : p[2 * i] << 8 | p[2 * i + 1]);
  };
  Utf16Reading reading;
  for (std::size_t i = 0; i < units; ++i) {
    const char16_t u = unit(i);
    if (In16(u, 0xD800, 0xDBFF)) {
      if (i + 1 == units) break;
      reading.valid = In16(unit(++i), 0xDC00, 0xDFFF);
      reading.text += 2;
    } else {
      reading.valid = !In16(u, 0xDC00, 0xDFFF);
      reading.text += IsTextUnit(u);
      reading.shaping += IsShapingUnit(u);
    }
    if (!reading.valid) break;
  }
  return reading;
}

// UTF-16LE or UTF-16BE when a text of `size` bytes that starts with `head`
// plainly is: an even length, valid in that order, with ASCII in it (a zero
// byte beside each of its characters), nine units in ten text, and more of
// them, and of ASCII, than in the other order.
std::optional<Charset> Utf16WithoutMark(std::string_view head, std::uint64_t size) {
  if (size % 2 != 0 || head.size() < 2) return std::nullopt;
  const std::size_t units = head.size() / 2;
  const Utf16Reading little = ReadUtf16(head, true), big = ReadUtf16(head, false);
  const auto plain = [units](const Utf16Reading& one, const Utf16Reading& other) {
    // ASCII counts twice: swapped, it is never ASCII.
    return one.valid && one.shaping > 0 && one.text * 10 >= units * 9 &&
           (!other.valid || one.text + one.shaping > other.text + other.shaping);
  };
  if (plain(little, big)) return Charset::kUtf16Le;
  if (plain(big, little)) return Charset::kUtf16Be;
  return std::nullopt;
}

// --- the sample ---

// A sample's part [from, to) of a text of `size` bytes, as far as `part` holds
// it, cut to whole lines so that it starts and ends on a character boundary
// where the text allows.
std::string_view WholeLines(std::string_view part, std::uint64_t from, std::uint64_t to, std::uint64_t size) {
  if (from > 0) {
    const std::size_t lineStart = part.find('\n');
    if (lineStart != std::string_view::npos) part.remove_prefix(lineStart + 1);
  }
  if (to < size) {
    const std::size_t lineEnd = part.rfind('\n');
    if (lineEnd != std::string_view::npos) part = part.substr(0, lineEnd + 1);
  }
  return part;
}

}  // namespace

CharsetEvidence::CharsetEvidence(std::uint64_t size) : size_(size) {
  // The head of the text, and a few slices spread over the rest of a large one.
  ranges_[0] = {0, std::min<std::uint64_t>(size, kHeadSample)};
  if (size > kHeadSample + kSlices * kSliceSample) {
    const std::uint64_t step = (size - kHeadSample) / kSlices;
    for (int i = 1; i <= kSlices; ++i) {
      const std::uint64_t end = kHeadSample + i * step;
      ranges_[i] = {end - kSliceSample, end};
    }
  }
}

void CharsetEvidence::Add(std::string_view piece) {
  const std::uint64_t from = added_, to = added_ + piece.size();
  if (head_.size() < kMarkBytes) head_.append(piece.substr(0, kMarkBytes - head_.size()));
  if (utf8_ != Utf8Scan::kInvalid) {
    const Utf8Scan scan = ScanUtf8(piece);
    if (scan != Utf8Scan::kAscii) utf8_ = scan;
  }
  // ASCII may be ISO-2022-JP: its escapes are read, and what follows them.
  if (utf8_ == Utf8Scan::kAscii && jis_.Valid() &&
      (!jis_.InAscii() || piece.find('\x1B') != std::string_view::npos)) {
    jis_.Decode(piece, nullptr);
  }
  for (std::size_t i = 0; i < ranges_.size(); ++i) {
    const auto [begin, end] = ranges_[i];
    if (end <= from || begin >= to) continue;
    const std::uint64_t first = std::max(begin, from), last = std::min(end, to);
    samples_[i].append(piece.substr(first - from, last - first));
  }
  // Once the head is read, whether it is UTF-16 without a mark; if so, the whole text is checked.
  const std::uint64_t headEnd = ranges_[0].second;
  if (headRead_) {
    if (utf16_) CheckUtf16(piece);
  } else if (to >= headEnd) {
    headRead_ = true;
    const std::string_view head = samples_[0];
    const bool marked = head.starts_with(kUtf8Mark) || head.starts_with(kUtf16LeMark) || head.starts_with(kUtf16BeMark);
    if (!marked) utf16_ = Utf16WithoutMark(head.substr(0, head.size() & ~std::size_t{1}), size_);
    if (utf16_) CheckUtf16(head);
    if (utf16_) CheckUtf16(piece.substr(headEnd - from));
  }
  added_ = to;
}

void CharsetEvidence::CheckUtf16(std::string_view bytes) {
  const bool little = *utf16_ == Charset::kUtf16Le;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  const auto unit = [little](unsigned a, unsigned b) { return little ? a | b << 8 : a << 8 | b; };
  // A low surrogate exactly where a high one came before it.
  const auto take = [this](unsigned u) {
    utf16Valid_ = utf16Valid_ && utf16High_ == (u >= 0xDC00 && u <= 0xDFFF);
    utf16High_ = u >= 0xD800 && u <= 0xDBFF;
  };
  std::size_t i = 0;
  if (utf16Odd_ >= 0 && size > 0) {
    take(unit(static_cast<unsigned>(utf16Odd_), p[0]));
    utf16Odd_ = -1;
    i = 1;
  }
  constexpr std::size_t kBlock = 64;
  while (i + 1 < size) {
    // A block whose units' high bytes are none of D8-DF holds no surrogate: passed whole.
    if (!utf16High_ && size - i >= kBlock) {
      bool surrogate = false;
      for (std::size_t k = little ? 1 : 0; k < kBlock; k += 2) surrogate |= (p[i + k] & 0xF8) == 0xD8;
      if (surrogate) {
        for (const std::size_t end = i + kBlock; i < end; i += 2) take(unit(p[i], p[i + 1]));
      } else {
        i += kBlock;
      }
      continue;
    }
    take(unit(p[i], p[i + 1]));
    i += 2;
  }
  if (i < size) utf16Odd_ = p[i];
}

Charset CharsetEvidence::Detect(Charset whenAscii) const {
  for (const Charset marked : {Charset::kUtf8Bom, Charset::kUtf16LeBom, Charset::kUtf16BeBom}) {
    if (head_.starts_with(ByteOrderMark(marked))) return marked;
  }
  if (utf16_ && utf16Valid_ && (added_ < size_ || (!utf16High_ && utf16Odd_ < 0))) return *utf16_;
  // Of escapes that the bytes after them may yet prove wrong, only the end tells.
  const bool jis = jis_.Valid() && (added_ < size_ || jis_.Complete());
  switch (utf8_) {
    case Utf8Scan::kAscii:
      if (jis && jis_.Designated()) return Charset::kIso2022Jp;
      // Written back with a byte-order mark or as UTF-16, text that has none
      // would change on its first save: such a default holds for an empty file only.
      return added_ == 0 || (FormOf(whenAscii) == FileForm::kAsIs && ByteOrderMark(whenAscii).empty()) ||
                     (FormOf(whenAscii) == FileForm::kIso2022Jp && jis)
                 ? whenAscii
                 : Charset::kUtf8;
    case Utf8Scan::kValid: return Charset::kUtf8;
    case Utf8Scan::kInvalid: break;
  }
  // Shift_JIS or EUC-JP, whichever reads the sample as the more plausible Japanese text.
  std::int64_t shiftJis = 0, eucJp = 0;
  for (std::size_t i = 0; i < ranges_.size(); ++i) {
    const std::string_view part = WholeLines(samples_[i], ranges_[i].first, ranges_[i].second, size_);
    shiftJis += Score(part, encoding::ShiftJisRules{}, ShiftJisScore{});
    eucJp += Score(part, encoding::EucJpRules{}, EucJpScore{});
  }
  return eucJp > shiftJis ? Charset::kEucJp : Charset::kShiftJis;
}

Charset DetectCharset(std::string_view bytes, Charset whenAscii) {
  CharsetEvidence evidence(bytes.size());
  evidence.Add(bytes);
  return evidence.Detect(whenAscii);
}

std::string_view ByteOrderMark(Charset charset) { return NameOf(charset).mark; }

std::size_t ByteOrderMarkLength(std::string_view bytes, Charset charset) {
  const std::string_view mark = ByteOrderMark(charset);
  return bytes.starts_with(mark) ? mark.size() : 0;
}

}  // namespace tekpal
