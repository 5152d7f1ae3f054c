#pragma once
// The manuscript figures of a document (ManuscriptLayout.h), kept live as it
// is edited: the figures of each paragraph in running totals, so that an edit
// lays out again only the paragraphs it touches and the totals of the whole
// text or of a selection are read off the index.
//
// Model: the document's paragraphs as the text buffer has them (the text up
// to and with its line break, the last one after the final line break,
// perhaps empty). Per paragraph: its start and, as running totals over the
// paragraphs before it, its rows, characters, blanks and full-width
// characters, each kept in a Partitioning so that an edit shifts the totals
// after it lazily. Totals are held in 32 bits each (texts under 4 GiB).
//
// The owner passes on each text change of the model (TextChanged), after the
// change and before anyone asks. A change of the whole text (a load, a
// conversion, a new encoding) and a new row width only mark the index
// stale: it is built again by the next question, from the contiguous text,
// on several threads for a long text (pieces cut at line breaks), so the
// pieces a long open appends cost nothing until the open ends.
//
// Costs (n = bytes, P = paragraphs, p = bytes of the paragraphs touched):
//   TextChanged ............ O(p + log P), plus the Partitionings' lazy shifts
//   Whole .................. O(1); O(n / threads + P) when stale
//   Selected ............... O(p + log P) for the partial paragraphs at its ends
//   Check .................. O(n)
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "EditModel.h"
#include "ManuscriptLayout.h"
#include "Partitioning.h"

namespace tekpal {

class ManuscriptIndex {
 public:
  ManuscriptIndex(EditModel& model, int cells);

  int Cells() const { return cells_; }
  void SetCells(int cells);

  // The model's bytes [from, from + removed) became [from, from + inserted).
  void TextChanged(ByteOffset from, ByteOffset removed, ByteOffset inserted);

  // The figures of the whole text, and of the text in [from, to) laid out as
  // a text of its own (its first paragraph starting a row).
  ManuscriptFigures Whole();
  ManuscriptFigures Selected(ByteOffset from, ByteOffset to);

  // Throws std::logic_error unless the index equals one built from scratch. For tests.
  void Check();

 private:
  enum Total { kStart, kRows, kCharacters, kBlanks, kFullWidth, kTotals };
  using Totals = std::array<std::int64_t, kTotals>;  // a paragraph's bytes (with its line break) and figures
  using Column = Partitioning<std::int64_t, std::uint32_t>;

  void Rebuild();
  void Splice(ParagraphIndex first, ParagraphIndex oldCount, const std::vector<Totals>& paragraphs);
  Totals TotalsOf(std::string_view paragraph, ByteOffset bytes) const;
  // Adds the paragraphs of `text`, which begins a paragraph and ends after a
  // line break, or is the text's `last` piece and ends with the final one.
  void LayOutPiece(std::string_view text, bool last, std::vector<Totals>& paragraphs) const;
  // The figures of paragraphs [first, last) read off the index.
  ManuscriptFigures Between(ParagraphIndex first, ParagraphIndex last) const;
  ManuscriptFigures Counted(ByteOffset from, ByteOffset to) const;
  ParagraphIndex Paragraphs() const { return columns_[kStart].Partitions(); }
  ByteOffset Start(ParagraphIndex paragraph) const { return columns_[kStart].Start(paragraph); }

  EditModel& model_;
  int cells_;
  bool stale_ = true;
  Encoding encoding_ = Encoding::kShiftJis;  // the model's when the index was built
  std::array<Column, kTotals> columns_;
};

}  // namespace tekpal
