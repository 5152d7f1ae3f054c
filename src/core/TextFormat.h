#pragma once
// How a document is held and written: the encoding of its bytes in memory,
// the character set of its file and its line-break style, each with the name
// the window shows for it.
//
// A file in UTF-16 or in UTF-8 with a byte-order mark is held in memory as
// UTF-8 without the mark; every other file is held as its own bytes. The
// tables below are in the order the menus list them.
#include <array>
#include <cstdint>
#include <string_view>

namespace tekpal {

// How the bytes of a document in memory form characters.
enum class Encoding : std::uint8_t { kShiftJis, kEucJp, kUtf8 };

// A file's character set.
enum class Charset : std::uint8_t { kUtf8, kUtf8Bom, kUtf16Le, kUtf16Be, kShiftJis, kEucJp };

enum class LineBreak : std::uint8_t { kCrLf, kLf, kCr };

struct TextFormat {
  Charset charset;
  LineBreak lineBreak;
  friend bool operator==(const TextFormat&, const TextFormat&) = default;
};

struct CharsetName {
  Charset charset;
  std::u8string_view name;
  Encoding encoding;  // how the file's text is held in memory
};
inline constexpr std::array kCharsets = std::to_array<CharsetName>({
    {Charset::kUtf8, u8"UTF-8", Encoding::kUtf8},
    {Charset::kUtf8Bom, u8"UTF-8 (BOM 付き)", Encoding::kUtf8},
    {Charset::kUtf16Le, u8"UTF-16LE", Encoding::kUtf8},
    {Charset::kUtf16Be, u8"UTF-16BE", Encoding::kUtf8},
    {Charset::kShiftJis, u8"Shift_JIS", Encoding::kShiftJis},
    {Charset::kEucJp, u8"EUC-JP", Encoding::kEucJp},
});

struct LineBreakName {
  LineBreak lineBreak;
  std::u8string_view name;
  std::string_view bytes;
};
inline constexpr std::array kLineBreaks = std::to_array<LineBreakName>({
    {LineBreak::kCrLf, u8"CR+LF", "\r\n"},
    {LineBreak::kLf, u8"LF", "\n"},
    {LineBreak::kCr, u8"CR", "\r"},
});

constexpr const CharsetName& NameOf(Charset charset) { return kCharsets[static_cast<std::size_t>(charset)]; }
constexpr const LineBreakName& NameOf(LineBreak lineBreak) { return kLineBreaks[static_cast<std::size_t>(lineBreak)]; }
constexpr Encoding EncodingOf(Charset charset) { return NameOf(charset).encoding; }

static_assert([] {
  for (std::size_t i = 0; i < kCharsets.size(); ++i) {
    if (static_cast<std::size_t>(kCharsets[i].charset) != i) return false;
  }
  for (std::size_t i = 0; i < kLineBreaks.size(); ++i) {
    if (static_cast<std::size_t>(kLineBreaks[i].lineBreak) != i) return false;
  }
  return true;
}(), "the tables are indexed by their enums");

}  // namespace tekpal
