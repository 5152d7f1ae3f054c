#include "Iso2022Jp.h"

#include <utility>

#include "CharRules.h"
#include "EucJpCodec.h"

namespace tekpal::iso2022jp {

namespace {

constexpr unsigned char kEscape = 0x1B;
constexpr unsigned char kHigh = 0x80;
constexpr std::size_t kScratch = std::size_t{16} << 10;

bool In(unsigned char b, unsigned char first, unsigned char last) { return b >= first && b <= last; }
bool IsJisByte(unsigned char b) { return In(b, 0x21, 0x7E); }
bool IsKanaByte(unsigned char b) { return In(b, 0x21, 0x5F); }
using encoding::EucJpRules;

}  // namespace

bool Encode(char32_t c, std::string& out) {
  const std::size_t at = out.size();
  if (c != kEscape && eucjp::Encode(c, out)) {
    // One byte of ASCII, or two: JIS X 0208 or 0x8E and a kana.
    const std::size_t length = out.size() - at;
    if (length == 2 || (length == 1 && static_cast<unsigned char>(out[at]) < kHigh)) return true;
  }
  out.resize(at);
  out += '?';
  return false;
}

bool Decoder::Decode(std::string_view piece, std::string* out) {
  if (out == nullptr) {
    // Read only: a small buffer stands for the text, written over again.
    std::string scratch;
    for (std::size_t at = 0; valid_ && at < piece.size(); at += kScratch) {
      scratch.clear();
      Decode(piece.substr(at, kScratch), &scratch);
    }
    return valid_;
  }
  // Written in place: a piece's text is at most twice as long (kana), and a
  // character begun in the piece before adds two bytes.
  const std::size_t at = out->size();
  out->resize(at + 2 * piece.size() + 2);
  char* w = out->data() + at;
  const auto* p = reinterpret_cast<const unsigned char*>(piece.data());
  const auto* const end = p + piece.size();
  while (valid_ && p < end) {
    // Runs of a set's characters in tight loops; the rest a byte at a time.
    if (pending_ == Pending::kNone) {
      if (set_ == Set::kAscii) {
        for (; p < end && *p < kHigh && *p != kEscape; ++p) *w++ = static_cast<char>(*p);
      } else if (set_ == Set::kJis0208) {
        for (; end - p >= 2 && IsJisByte(p[0]) && IsJisByte(p[1]); p += 2) {
          *w++ = static_cast<char>(p[0] | kHigh);
          *w++ = static_cast<char>(p[1] | kHigh);
        }
      } else {
        for (; p < end && IsKanaByte(*p); ++p) {
          *w++ = static_cast<char>(EucJpRules::kKana);
          *w++ = static_cast<char>(*p | kHigh);
        }
      }
      if (p == end) break;
    }
    valid_ = Take(*p++, w);
  }
  out->resize(static_cast<std::size_t>(w - out->data()));
  return valid_;
}

bool Decoder::Take(unsigned char b, char*& w) {
  if (b >= kHigh) return false;
  if (pending_ == Pending::kFirstHalf) {
    pending_ = Pending::kNone;
    if (!IsJisByte(b)) return false;
    *w++ = static_cast<char>(half_ | kHigh);
    *w++ = static_cast<char>(b | kHigh);
    return true;
  }
  if (pending_ != Pending::kNone) return Escape(b);
  if (b == kEscape) {
    pending_ = Pending::kEscape;
    return true;
  }
  if (set_ == Set::kJis0208 && IsJisByte(b)) {
    half_ = b;
    pending_ = Pending::kFirstHalf;
    return true;
  }
  if (set_ == Set::kKana && IsJisByte(b)) return false;  // past the kana
  *w++ = static_cast<char>(b);
  return true;
}

// The bytes after ESC: "$" or "(", then the set's final byte.
bool Decoder::Escape(unsigned char b) {
  const Pending pending = std::exchange(pending_, Pending::kNone);
  if (pending == Pending::kEscape) {
    pending_ = b == '$' ? Pending::kEscapeDollar : b == '(' ? Pending::kEscapeParen : Pending::kNone;
    return pending_ != Pending::kNone;
  }
  if (pending == Pending::kEscapeDollar && (b == 'B' || b == '@')) {
    set_ = Set::kJis0208;
  } else if (pending == Pending::kEscapeParen && (b == 'B' || b == 'J')) {
    set_ = Set::kAscii;
  } else if (pending == Pending::kEscapeParen && b == 'I') {
    set_ = Set::kKana;
  } else {
    return false;
  }
  designated_ = designated_ || b != 'B' || set_ != Set::kAscii;
  return true;
}

namespace {

// The escape that selects each set.
constexpr std::string_view kSelect[] = {"\x1B(B", "\x1B$B", "\x1B(I"};

}  // namespace

void Encoder::Select(Set set, std::string& out) {
  if (set == set_) return;
  out += kSelect[static_cast<int>(set)];
  set_ = set;
}

void Encoder::Encode(std::string_view piece, std::string& out) {
  // A character begun in the last piece, completed a byte at a time.
  while (!waiting_.empty() && !piece.empty()) {
    waiting_ += piece.front();
    piece.remove_prefix(1);
    waiting_.erase(0, Run(waiting_, false, out));
  }
  if (!waiting_.empty()) return;
  const std::size_t used = Run(piece, false, out);
  waiting_.assign(piece.substr(used));
}

void Encoder::Finish(std::string& out) {
  Run(waiting_, true, out);
  waiting_.clear();
  Select(Set::kAscii, out);
}

std::size_t Encoder::Run(std::string_view held, bool last, std::string& out) {
  const auto* const p = reinterpret_cast<const unsigned char*>(held.data());
  std::size_t pos = 0;
  while (pos < held.size()) {
    const std::size_t used = Step(p + pos, held.size() - pos, last, out);
    if (used == 0) break;
    pos += used;
  }
  return pos;
}

std::size_t Encoder::Step(const unsigned char* p, std::size_t size, bool last, std::string& out) {
  const unsigned char b = p[0];
  // Whether the character's `n`th byte is still to come.
  const auto awaits = [&](std::size_t n) { return size < n && !last; };
  const auto has = [&](std::size_t n, bool (*test)(unsigned char)) { return size >= n && test(p[n - 1]); };
  const auto kana = [](unsigned char t) { return In(t, 0xA1, 0xDF); };
  const auto jis = [](unsigned char t) { return EucJpRules::IsDoubleByte(t); };
  if (b == EucJpRules::kKana) {
    if (awaits(2)) return 0;
    if (has(2, kana)) {
      Select(Set::kKana, out);
      out += static_cast<char>(p[1] & 0x7F);
      return 2;
    }
  } else if (b == EucJpRules::kThreeByte) {
    // JIS X 0212 has no place in the file: its bytes are written as they are.
    if (awaits(2)) return 0;
    if (has(2, jis)) {
      if (awaits(3)) return 0;
      if (has(3, jis)) {
        Select(Set::kAscii, out);
        out.append(reinterpret_cast<const char*>(p), 3);
        return 3;
      }
    }
  } else if (jis(b)) {
    if (awaits(2)) return 0;
    if (has(2, jis)) {
      Select(Set::kJis0208, out);
      out += {static_cast<char>(b & 0x7F), static_cast<char>(p[1] & 0x7F)};
      return 2;
    }
  }
  Select(Set::kAscii, out);
  out += static_cast<char>(b);
  return 1;
}

}  // namespace tekpal::iso2022jp
