#include "CharsetDetection.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "CharRules.h"
#include "Utf8Scan.h"

namespace tekpal {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

constexpr std::size_t kHeadSample = std::size_t{64} << 10;
constexpr std::size_t kSliceSample = std::size_t{16} << 10;

// How much a character read one way or the other speaks for that reading,
// per byte it takes: the kana and punctuation of Japanese prose 2, the
// first-level kanji and half-width kana 1 (so Shift_JIS's one-byte ones score
// half of EUC-JP's two-byte ones), other characters 0, and a byte that does
// not decode -8.
enum Weight : int { kInvalid = -8, kRare = 0, kHalfWidthKana = 1, kKanji = 2, kKana = 4 };

bool In(unsigned char byte, unsigned char first, unsigned char last) { return byte >= first && byte <= last; }

// The score of a non-ASCII character of `length` bytes at `p`, read as
// Shift_JIS (code page 932): its kana and punctuation (row 1 of lead byte
// 0x81, hiragana 0x829F-, katakana -0x8396), the first-level kanji and the
// one-byte half-width kana.
int ShiftJisWeight(const unsigned char* p, int length) {
  if (length == 1) return In(p[0], 0xA1, 0xDF) ? kHalfWidthKana : kInvalid;
  const unsigned char lead = p[0], trail = p[1];
  if (lead == 0x81 || (lead == 0x82 && trail >= 0x9F) || (lead == 0x83 && trail <= 0x96)) return kKana;
  const unsigned code = lead << 8 | trail;
  return code >= 0x889F && code <= 0x9872 ? kKanji : kRare;
}

// Read as EUC-JP: kana and punctuation are rows 1, 4 and 5, the first-level
// kanji rows 16-47; the two-byte half-width kana score as two one-byte ones.
int EucJpWeight(const unsigned char* p, int length) {
  if (length == 1) return kInvalid;
  if (p[0] == encoding::EucJpRules::kKana) return 2 * kHalfWidthKana;
  if (p[0] == 0xA1 || p[0] == 0xA4 || p[0] == 0xA5) return kKana;
  return length == 2 && In(p[0], 0xB0, 0xCF) ? kKanji : kRare;
}

// The sum of the scores of every non-ASCII character of `bytes`, cut into
// characters by `rules`.
template <class Rules, class Weight>
std::int64_t Score(std::string_view bytes, const Rules& rules, Weight weight) {
  const auto* const p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto size = static_cast<ByteOffset>(bytes.size());
  std::int64_t score = 0;
  for (ByteOffset pos = 0; pos < size;) {
    if (p[pos] < 0x80) {
      ++pos;
      continue;
    }
    const int length = rules.Length(p, pos, size);
    score += weight(p + pos, length);
    pos += length;
  }
  return score;
}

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
  for (std::size_t i = 0; i < ranges_.size(); ++i) {
    const auto [begin, end] = ranges_[i];
    if (end <= from || begin >= to) continue;
    const std::uint64_t first = std::max(begin, from), last = std::min(end, to);
    samples_[i].append(piece.substr(first - from, last - first));
  }
  added_ = to;
}

Charset CharsetEvidence::Detect(Charset whenAscii) const {
  if (head_.starts_with(kUtf8Mark)) return Charset::kUtf8Bom;
  if (head_.starts_with(kUtf16LeMark)) return Charset::kUtf16Le;
  if (head_.starts_with(kUtf16BeMark)) return Charset::kUtf16Be;
  switch (utf8_) {
    case Utf8Scan::kAscii:
      // Written back with a byte-order mark or as UTF-16, text that has none
      // would change on its first save: such a default holds for an empty file only.
      return added_ == 0 || ByteOrderMark(whenAscii).empty() ? whenAscii : Charset::kUtf8;
    case Utf8Scan::kValid: return Charset::kUtf8;
    case Utf8Scan::kInvalid: break;
  }
  // Shift_JIS or EUC-JP, whichever reads the sample as the more plausible Japanese text.
  std::int64_t shiftJis = 0, eucJp = 0;
  for (std::size_t i = 0; i < ranges_.size(); ++i) {
    const std::string_view part = WholeLines(samples_[i], ranges_[i].first, ranges_[i].second, size_);
    // Lambdas, not the functions' pointers, so that each score is a loop of its own with the weight inlined.
    shiftJis +=
        Score(part, encoding::ShiftJisRules{}, [](const unsigned char* p, int n) { return ShiftJisWeight(p, n); });
    eucJp += Score(part, encoding::EucJpRules{}, [](const unsigned char* p, int n) { return EucJpWeight(p, n); });
  }
  return eucJp > shiftJis ? Charset::kEucJp : Charset::kShiftJis;
}

Charset DetectCharset(std::string_view bytes, Charset whenAscii) {
  CharsetEvidence evidence(bytes.size());
  evidence.Add(bytes);
  return evidence.Detect(whenAscii);
}

std::string_view ByteOrderMark(Charset charset) {
  switch (charset) {
    case Charset::kUtf8Bom: return kUtf8Mark;
    case Charset::kUtf16Le: return kUtf16LeMark;
    case Charset::kUtf16Be: return kUtf16BeMark;
    default: return {};
  }
}

std::size_t ByteOrderMarkLength(std::string_view bytes, Charset charset) {
  const std::string_view mark = ByteOrderMark(charset);
  return bytes.starts_with(mark) ? mark.size() : 0;
}

}  // namespace tekpal
