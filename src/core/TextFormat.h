#pragma once
// How a document is held and written: the encoding of its bytes in memory,
// the character set of its file and its line-break style, each with the name
// the window shows for it.
//
// A file in UTF-16 or in UTF-8 with a byte-order mark is held in memory as
// UTF-8 without the mark, a file in ISO-2022-JP as the EUC-JP bytes of its
// characters; every other file is held as its own bytes. The tables below are
// in the order the menus list them.
#include <array>
#include <cstdint>
#include <string_view>

namespace tekpal {

// How the bytes of a document in memory form characters. kIso2022Jp is
// EUC-JP's bytes holding only what ISO-2022-JP can write: ASCII but ESC, JIS
// X 0208 and the half-width kana (CharRules.h cuts it as EUC-JP).
enum class Encoding : std::uint8_t { kShiftJis, kEucJp, kUtf8, kIso2022Jp };

// A file's character set.
enum class Charset : std::uint8_t {
  kUtf8, kUtf8Bom, kUtf16Le, kUtf16LeBom, kUtf16Be, kUtf16BeBom, kShiftJis, kEucJp, kIso2022Jp
};

// How a file's bytes become the text held in memory, after its byte-order mark.
enum class FileForm : std::uint8_t { kAsIs, kUtf16Le, kUtf16Be, kIso2022Jp };

enum class LineBreak : std::uint8_t { kCrLf, kLf, kCr };

struct TextFormat {
  Charset charset;
  LineBreak lineBreak;
  friend bool operator==(const TextFormat&, const TextFormat&) = default;
};

struct CharsetName {
  Charset charset;
  std::u8string_view name;
  Encoding encoding;      // how the file's text is held in memory
  FileForm form;          // how the file's bytes become it
  std::string_view mark;  // the byte-order mark written before the text; empty for none
};
inline constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF", kUtf16LeMark = "\xFF\xFE", kUtf16BeMark = "\xFE\xFF";
inline constexpr std::array kCharsets = std::to_array<CharsetName>({
    {Charset::kUtf8, u8"UTF-8", Encoding::kUtf8, FileForm::kAsIs, {}},
    {Charset::kUtf8Bom, u8"UTF-8 (BOM 付き)", Encoding::kUtf8, FileForm::kAsIs, kUtf8Mark},
    {Charset::kUtf16Le, u8"UTF-16LE", Encoding::kUtf8, FileForm::kUtf16Le, {}},
    {Charset::kUtf16LeBom, u8"UTF-16LE (BOM 付き)", Encoding::kUtf8, FileForm::kUtf16Le, kUtf16LeMark},
    {Charset::kUtf16Be, u8"UTF-16BE", Encoding::kUtf8, FileForm::kUtf16Be, {}},
    {Charset::kUtf16BeBom, u8"UTF-16BE (BOM 付き)", Encoding::kUtf8, FileForm::kUtf16Be, kUtf16BeMark},
    {Charset::kShiftJis, u8"Shift_JIS", Encoding::kShiftJis, FileForm::kAsIs, {}},
    {Charset::kEucJp, u8"EUC-JP", Encoding::kEucJp, FileForm::kAsIs, {}},
    {Charset::kIso2022Jp, u8"ISO-2022-JP", Encoding::kIso2022Jp, FileForm::kIso2022Jp, {}},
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
constexpr FileForm FormOf(Charset charset) { return NameOf(charset).form; }
constexpr bool IsUtf16(Charset charset) {
  return FormOf(charset) == FileForm::kUtf16Le || FormOf(charset) == FileForm::kUtf16Be;
}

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
