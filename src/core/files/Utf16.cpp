#include "Utf16.h"

#include <algorithm>
#include <array>

#include "CharBoundaries.h"
#include "ChunkedRange.h"
#include "Codec.h"
#include "LargeText.h"

namespace tekpal {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

char16_t UnitAt(const unsigned char* p, ByteOrder order) {
  return order == ByteOrder::kLittle ? static_cast<char16_t>(p[0] | p[1] << 8)
                                     : static_cast<char16_t>(p[0] << 8 | p[1]);
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Calls visit(code point) for each character of the UTF-16 units; false at the
// first unit that breaks the pairing rule, or for an odd length.
template <class Visit>
bool ForEachUtf16CodePoint(std::string_view units, ByteOrder order, Visit&& visit) {
  if (units.size() % 2 != 0) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(units.data());
  const auto* const end = p + units.size();
  while (p < end) {
    const char16_t unit = UnitAt(p, order);
    p += 2;
    if (unit < 0xD800 || unit > 0xDFFF) {
      visit(char32_t{unit});
      continue;
    }
    if (!IsHighSurrogate(unit) || p == end) return false;
    const char16_t low = UnitAt(p, order);
    if (!IsLowSurrogate(low)) return false;
    p += 2;
    visit(0x10000 + ((char32_t{unit} - 0xD800) << 10) + (low - 0xDC00));
  }
  return true;
}

// The code point of the UTF-8 character at `pos` of `bytes` (U+FFFD for a
// byte outside any well-formed sequence) and how many bytes it takes.
std::pair<char32_t, int> CodePointAt(std::string_view bytes, std::size_t pos) {
  const auto [code, length] = encoding::CharacterAt(Encoding::kUtf8, bytes, static_cast<ByteOffset>(pos));
  return {IsUndecodable(code) ? kReplacement : code, length};
}

// Calls visit(code point) for each character of the UTF-8 text the pieces
// make; a byte outside any well-formed sequence visits as U+FFFD.
template <class Visit>
void ForEachUtf8CodePoint(const std::vector<std::string_view>& pieces, Visit&& visit) {
  std::size_t k = 0, i = 0;  // piece and offset in it
  for (;;) {
    while (k < pieces.size() && i == pieces[k].size()) {
      ++k;
      i = 0;
    }
    if (k == pieces.size()) return;
    const std::string_view piece = pieces[k];
    const auto* p = reinterpret_cast<const unsigned char*>(piece.data());
    while (piece.size() - i >= 4) {
      if (p[i] < 0x80) {
        visit(char32_t{p[i++]});
        continue;
      }
      const auto [c, length] = CodePointAt(piece, i);
      visit(c);
      i += static_cast<std::size_t>(length);
    }
    if (i == piece.size()) continue;
    // Near the end of a piece: the character may go on in the next ones.
    std::array<char, encoding::kMaxCharLength> window;
    std::size_t have = 0;
    for (std::size_t kk = k, ii = i; kk < pieces.size() && have < window.size(); ++kk, ii = 0) {
      for (; ii < pieces[kk].size() && have < window.size(); ++ii) window[have++] = pieces[kk][ii];
    }
    const auto [c, length] = CodePointAt({window.data(), have}, 0);
    visit(c);
    for (auto left = static_cast<std::size_t>(length); left > 0;) {
      const std::size_t step = std::min(left, pieces[k].size() - i);
      i += step;
      left -= step;
      if (left > 0) {
        ++k;
        i = 0;
      }
    }
  }
}

}  // namespace

std::optional<std::string> Utf16ToUtf8(std::string_view units, ByteOrder order, std::size_t room) {
  std::size_t length = 0;
  if (!ForEachUtf16CodePoint(units, order, [&length](char32_t c) { length += encoding::Utf8Length(c); }))
    return std::nullopt;
  std::string text;
  ReserveLarge(text, length + room);
  // Through a small buffer appended whole, so no byte of the text is written twice.
  std::array<char, 4096> buffer;
  char* out = buffer.data();
  ForEachUtf16CodePoint(units, order, [&](char32_t c) {
    if (out > buffer.data() + buffer.size() - 4) {
      text.append(buffer.data(), out);
      out = buffer.data();
    }
    out = encoding::EncodeUtf8(c, out);
  });
  text.append(buffer.data(), out);
  return text;
}

Utf8ToUtf16::Utf8ToUtf16(const std::vector<std::string_view>& pieces, ByteOrder order)
    : pieces_(pieces), order_(order) {
  ForEachUtf8CodePoint(pieces_, [this](char32_t c) { size_ += c < 0x10000 ? 2 : 4; });
}

bool Utf8ToUtf16::Produce(std::uint64_t from, std::uint64_t to,
                          const std::function<bool(std::string_view)>& write) const {
  ChunkedRange range(from, to, write);
  const bool little = order_ == ByteOrder::kLittle;
  const auto putUnit = [&](char32_t unit) {
    const char bytes[2] = {static_cast<char>(little ? unit & 0xFF : unit >> 8),
                           static_cast<char>(little ? unit >> 8 : unit & 0xFF)};
    range.Put({bytes, 2});
  };
  ForEachUtf8CodePoint(pieces_, [&](char32_t c) {
    if (range.Done()) return;
    if (c < 0x10000) {
      putUnit(c);
    } else {
      putUnit(0xD800 + ((c - 0x10000) >> 10));
      putUnit(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  });
  return range.Finish();
}

}  // namespace tekpal
