#pragma once
// The manuscript layout: how a text fills the rows and sheets of manuscript
// paper (原稿用紙), as Japanese manuscripts are counted and judged. The
// status bar's manuscript counts, their box and manuscript printing all lay
// text out here, so that printed sheets equal counted sheets.
//
// Rules:
// - Characters are the encoding's (CharRules.h). A full-width character takes
//   a cell; two half-width ones (ASCII, ¥, ‾, half-width kana and forms)
//   share one. A byte that does not decode is one half-width character.
// - Every paragraph (the text before a CR LF, LF or CR, or after the last
//   one) starts a new row; an empty paragraph takes one row; the empty end
//   after a final line break is no paragraph. A leading 全角スペース is an
//   ordinary character.
// - A row is full at its last cell. A closing mark (、。，．」』）〕］｝〉》】
//   and the half-width ､｡,.｣)]}) that would begin the next row hangs in the
//   full row instead (ぶら下げ), and so does a second one right after it; a
//   third begins the next row.
// - A sheet is `rows` rows of the sheet size; the last one may be partly filled.
// Blanks are U+0020, U+3000 and tab: characters that take their cells, and
// that the judged count leaves out.
//
// Costs: O(bytes) for a text, O(1) per character placed; the first use
// builds a 64 KiB table of the traits, and one per encoding of its keys.
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "CharCode.h"
#include "CharRules.h"
#include "SheetSize.h"
#include "TextFormat.h"
#include "TextTypes.h"

namespace tekpal {

// What a character is on manuscript paper.
struct CellTraits {
  bool half = false;     // shares a cell with the next half-width character
  bool closing = false;  // may hang past a full row
  bool blank = false;    // left out of the judged count
};
// One lookup in a table of the Basic Multilingual Plane built on first use.
const std::uint8_t* CellTraitsTable();
inline CellTraits CellTraitsOf(CharCode code) {
  if (code >= 0x10000) return {IsUndecodable(code), false, false};
  const std::uint8_t bits = CellTraitsTable()[code];
  return {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
}

// Where a character of a paragraph goes: its row (from 0) and cell (from 0;
// cells and cells + 1 for the marks hanging past a full row), and whether it
// is the second half-width character of its cell.
struct CellPlace {
  RowIndex row = 0;
  int cell = 0;
  bool second = false;
};

// Places the characters of one paragraph, in order.
class RowFiller {
 public:
  explicit RowFiller(int cells) : cells_(cells) {}
  CellPlace Add(CellTraits traits) {
    if (traits.half && halfOpen_) {
      halfOpen_ = false;
      return {row_, used_ - 1, true};
    }
    if (used_ == cells_) {
      if (traits.closing && hung_ < 2) {
        halfOpen_ = false;
        return {row_, cells_ + hung_++, false};
      }
      ++row_;
      used_ = 0;
      hung_ = 0;
    }
    halfOpen_ = traits.half;
    return {row_, used_++, false};
  }
  RowIndex Rows() const { return row_ + 1; }  // an empty paragraph takes one row
  bool HalfOpen() const { return halfOpen_; }
  int Cells() const { return cells_; }

  // As `n` calls of Add would leave it for characters that each begin a
  // cell and none of which hangs, the last leaving its cell half filled or not.
  // Without a branch: the rows filled are hard to predict.
  void Fill(int n, bool halfOpen) {
    const int total = used_ + n;
    const int wraps = (total - (total > 0)) / cells_;
    row_ += wraps;
    used_ = total - wraps * cells_;
    hung_ = n > 0 ? 0 : hung_;
    halfOpen_ = halfOpen;
  }
  // Cells left in the row, and whether a closing mark that begins a cell would hang now.
  int Left() const { return cells_ - used_; }
  bool Hangs() const { return used_ == cells_ && hung_ < 2; }

 private:
  int cells_;
  RowIndex row_ = 0;
  int used_ = 0;           // cells taken in the row
  bool halfOpen_ = false;  // the last cell holds one half-width character
  int hung_ = 0;           // marks hanging past the full row
};

// One paragraph's figures: rows, and its characters (line break left out).
struct ParagraphFigures {
  RowIndex rows = 0;
  CharIndex characters = 0;
  CharIndex blanks = 0;
  CharIndex fullWidth = 0;
  friend bool operator==(const ParagraphFigures&, const ParagraphFigures&) = default;
};

// A text's figures.
struct ManuscriptFigures {
  CharIndex characters = 0;  // without line breaks, blanks included
  CharIndex blanks = 0;
  CharIndex fullWidth = 0;
  ParagraphIndex paragraphs = 0;
  ParagraphIndex lineBreaks = 0;
  RowIndex rows = 0;

  CharIndex Judged() const { return characters - blanks; }  // without line breaks and blanks
  CharIndex HalfWidth() const { return characters - fullWidth; }
  CharIndex WithLineBreaks() const { return characters + lineBreaks; }  // a line break counts one, of any style
  RowIndex Sheets(int rowsPerSheet) const { return (rows + rowsPerSheet - 1) / rowsPerSheet; }
  RowIndex LastSheetRows(int rowsPerSheet) const { return rows == 0 ? 0 : rows - (Sheets(rowsPerSheet) - 1) * rowsPerSheet; }
  void Add(const ParagraphFigures& paragraph);
  ManuscriptFigures& operator+=(const ManuscriptFigures& other);
  friend bool operator==(const ManuscriptFigures&, const ManuscriptFigures&) = default;
};

// Lays out one paragraph (no line break in it), calling
// visit(code, traits, place) for each character placed; an undecodable
// character is placed once per byte, with the code of that byte.
template <class Visit>
ParagraphFigures LayOutParagraph(std::string_view text, Encoding encoding, int cells, Visit&& visit) {
  return encoding::WithRules(encoding, [&](const auto& rules) {
    ParagraphFigures figures;
    RowFiller filler(cells);
    const auto place = [&](CharCode code, CellTraits traits) {
      ++figures.characters;
      figures.blanks += traits.blank;
      figures.fullWidth += !traits.half;
      visit(code, traits, filler.Add(traits));
    };
    const auto size = static_cast<ByteOffset>(text.size());
    for (ByteOffset pos = 0; pos < size;) {
      const int length = rules.Length(text, pos, size);
      const CharCode code = rules.Code(text, pos, length);
      if (IsUndecodable(code)) {
        for (int i = 0; i < length; ++i) place(UndecodableCode(encoding::ByteOf(text, pos + i), 1), CellTraitsOf(code));
      } else {
        place(code, CellTraitsOf(code));
      }
      pos += length;
    }
    figures.rows = filler.Rows();
    return figures;
  });
}

// The figures alone, without decoding where a character's bytes tell its traits.
ParagraphFigures LayOutParagraph(std::string_view text, Encoding encoding, int cells);

// The first CR or LF at or after `from`, or npos: two memory scans, the
// second no further than the first found.
inline std::size_t FindLineBreak(std::string_view text, std::size_t from) {
  if (from >= text.size()) return std::string_view::npos;
  const char* begin = text.data() + from;
  const char* end = text.data() + text.size();
  const auto* lf = static_cast<const char*>(std::memchr(begin, '\n', static_cast<std::size_t>(end - begin)));
  const char* limit = lf ? lf : end;
  const auto* cr = static_cast<const char*>(std::memchr(begin, '\r', static_cast<std::size_t>(limit - begin)));
  const char* found = cr ? cr : lf;
  return found ? static_cast<std::size_t>(found - text.data()) : std::string_view::npos;
}

// Calls visit(paragraph) with each paragraph of `text` in order, its line
// break left out, the empty end after a final line break left out; a visit
// that answers false stops the walk. Returns the number of line breaks passed.
template <class Visit>
ParagraphIndex ForEachParagraph(std::string_view text, Visit&& visit) {
  const auto visitOn = [&](std::string_view paragraph) {
    if constexpr (std::is_same_v<decltype(visit(paragraph)), bool>) {
      return visit(paragraph);
    } else {
      visit(paragraph);
      return true;
    }
  };
  ParagraphIndex breaks = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t at = FindLineBreak(text, start);
    if (at == std::string_view::npos) {
      visitOn(text.substr(start));
      break;
    }
    const bool more = visitOn(text.substr(start, at - start));
    ++breaks;
    start = at + (text.compare(at, 2, "\r\n") == 0 ? 2 : 1);
    if (!more) break;
  }
  return breaks;
}

ManuscriptFigures CountManuscript(std::string_view text, Encoding encoding, int cells);

}  // namespace tekpal
