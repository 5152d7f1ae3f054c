#include "CharsetDetection.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "Utf8Scan.h"

namespace tekpal {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

constexpr std::size_t kHeadSample = std::size_t{64} << 10;
constexpr std::size_t kSliceSample = std::size_t{16} << 10;
constexpr int kSlices = 4;

// How much a character read one way or the other speaks for that reading,
// per byte it takes: the kana and punctuation of Japanese prose 2, the
// first-level kanji and half-width kana 1 (so Shift_JIS's one-byte ones score
// half of EUC-JP's two-byte ones), other characters 0, and a byte that does
// not decode -8.
enum Weight : int { kInvalid = -8, kRare = 0, kHalfWidthKana = 1, kKanji = 2, kKana = 4 };

bool In(unsigned char byte, unsigned char first, unsigned char last) { return byte >= first && byte <= last; }

// The bytes are Shift_JIS (code page 932): the score of the reading and the
// length of the character at `p`.
std::pair<int, int> ShiftJisCharacter(const unsigned char* p, std::size_t left) {
  const unsigned char lead = p[0];
  if (In(lead, 0xA1, 0xDF)) return {kHalfWidthKana, 1};
  if (!In(lead, 0x81, 0x9F) && !In(lead, 0xE0, 0xFC)) return {kInvalid, 1};
  if (left < 2) return {kInvalid, 1};
  const unsigned char trail = p[1];
  if (!In(trail, 0x40, 0x7E) && !In(trail, 0x80, 0xFC)) return {kInvalid, 1};
  const unsigned code = lead << 8 | trail;
  if (In(lead, 0x81, 0x81) || (lead == 0x82 && trail >= 0x9F) || (lead == 0x83 && trail <= 0x96)) return {kKana, 2};
  if (code >= 0x889F && code <= 0x9872) return {kKanji, 2};
  return {kRare, 2};
}

// The bytes are EUC-JP: as above.
std::pair<int, int> EucJpCharacter(const unsigned char* p, std::size_t left) {
  const unsigned char lead = p[0];
  if (lead == 0x8E) return left >= 2 && In(p[1], 0xA1, 0xDF) ? std::pair{2 * kHalfWidthKana, 2} : std::pair{kInvalid, 1};
  if (lead == 0x8F) {
    return left >= 3 && In(p[1], 0xA1, 0xFE) && In(p[2], 0xA1, 0xFE) ? std::pair{kRare, 3} : std::pair{kInvalid, 1};
  }
  if (!In(lead, 0xA1, 0xFE) || left < 2 || !In(p[1], 0xA1, 0xFE)) return {kInvalid, 1};
  if (lead == 0xA1 || lead == 0xA4 || lead == 0xA5) return {kKana, 2};
  if (In(lead, 0xB0, 0xCF)) return {kKanji, 2};
  return {kRare, 2};
}

// The sum of the scores of every non-ASCII character of `bytes`.
template <class Character>
std::int64_t Score(std::string_view bytes, Character character) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = p + bytes.size();
  std::int64_t score = 0;
  while (p < end) {
    if (*p < 0x80) {
      ++p;
      continue;
    }
    const auto [weight, length] = character(p, static_cast<std::size_t>(end - p));
    score += weight;
    p += length;
  }
  return score;
}

// The part of `bytes` [from, to) that lies between line breaks, so that a
// slice starts and ends on a character boundary where the text allows.
std::string_view WholeLines(std::string_view bytes, std::size_t from, std::size_t to) {
  std::string_view slice = bytes.substr(from, to - from);
  if (from > 0) {
    const std::size_t lineStart = slice.find('\n');
    if (lineStart != std::string_view::npos) slice.remove_prefix(lineStart + 1);
  }
  if (to < bytes.size()) {
    const std::size_t lineEnd = slice.rfind('\n');
    if (lineEnd != std::string_view::npos) slice = slice.substr(0, lineEnd + 1);
  }
  return slice;
}

}  // namespace

Charset GuessJapaneseCharset(std::string_view bytes) {
  // The head of the file, and a few slices spread over the rest of a large one.
  std::array<std::string_view, kSlices + 1> sample{WholeLines(bytes, 0, std::min(bytes.size(), kHeadSample))};
  if (bytes.size() > kHeadSample + kSlices * kSliceSample) {
    const std::size_t step = (bytes.size() - kHeadSample) / kSlices;
    for (int i = 1; i <= kSlices; ++i) {
      const std::size_t end = kHeadSample + i * step;
      sample[i] = WholeLines(bytes, end - kSliceSample, end);
    }
  }
  std::int64_t shiftJis = 0, eucJp = 0;
  for (const std::string_view part : sample) {
    shiftJis += Score(part, ShiftJisCharacter);
    eucJp += Score(part, EucJpCharacter);
  }
  return eucJp > shiftJis ? Charset::kEucJp : Charset::kShiftJis;
}

Charset DetectCharset(std::string_view bytes, Charset whenAscii) {
  return DetectCharset(bytes, whenAscii, ScanUtf8(bytes));
}

Charset DetectCharset(std::string_view bytes, Charset whenAscii, Utf8Scan utf8) {
  if (bytes.starts_with(kUtf8Mark)) return Charset::kUtf8Bom;
  if (bytes.starts_with(kUtf16LeMark)) return Charset::kUtf16Le;
  if (bytes.starts_with(kUtf16BeMark)) return Charset::kUtf16Be;
  switch (utf8) {
    case Utf8Scan::kAscii:
      // Written back with a byte-order mark or as UTF-16, text that has none
      // would change on its first save: such a default holds for an empty file only.
      return bytes.empty() || ByteOrderMark(whenAscii).empty() ? whenAscii : Charset::kUtf8;
    case Utf8Scan::kValid: return Charset::kUtf8;
    case Utf8Scan::kInvalid: break;
  }
  return GuessJapaneseCharset(bytes);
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
