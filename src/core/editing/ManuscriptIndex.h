#pragma once
// The manuscript figures of a document (ManuscriptLayout.h), kept live as it
// is edited: the figures of runs of whole paragraphs in running totals, so
// that an edit lays out again only the run it touches, and the totals of the
// whole text or of a selection are read off the index.
//
// Model: the document's paragraphs as the text buffer has them (the text up
// to and with its line break, the last one after the final line break,
// perhaps empty), gathered into blocks of whole paragraphs of at least
// blockSize bytes each (a long paragraph is a block of its own; the last
// block may be shorter). Per block: its start and, as running totals over
// the blocks before it, its paragraphs, rows, characters, blanks and
// full-width characters, each kept in a Partitioning so that an edit shifts
// the totals after it lazily. Totals are held in 32 bits each (texts under
// 4 GiB).
//
// The owner passes on each text change of the model (TextChanged), after the
// change and before anyone asks. A change of the whole text (a load, a
// conversion, a new encoding) and a new row width only mark the index
// stale: it is built again by the next question, from the contiguous text,
// on several threads for a long text (pieces cut at line breaks), so the
// pieces a long open appends cost nothing until the open ends.
//
// Costs (n = bytes, K = blocks, B = blockSize, p = bytes of the paragraphs
// touched):
//   TextChanged ............ O(B + p + log K), plus the Partitionings' lazy shifts
//   Whole .................. O(1); O(n / threads + K) when stale
//   Selected ............... O(B + p + log K): the blocks its ends cut are laid out
//   Check .................. O(n)
// Memory: 24 bytes a block.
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
  static constexpr ByteOffset kBlockSize = 2048;

  ManuscriptIndex(EditModel& model, int cells, ByteOffset blockSize = kBlockSize);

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
  enum Total { kStart, kParagraphs, kRows, kCharacters, kBlanks, kFullWidth, kTotals };
  using Totals = std::array<std::uint32_t, kTotals>;  // a block's bytes and figures, in 32 bits as the totals
  using Column = Partitioning<std::int64_t, std::uint32_t>;

  // Built and as long as the text: a change passed on late (inside a run of
  // edits) makes it stale rather than wrong.
  bool Current() const;
  void Rebuild();
  // Adds the blocks of `text`, which begins a paragraph and ends after a line
  // break, or is the text's `last` piece and ends with its final paragraph.
  void LayOutPiece(std::string_view text, bool last, std::vector<Totals>& blocks) const;
  void Splice(std::int64_t first, std::int64_t oldCount, const std::vector<Totals>& blocks);
  // The figures of blocks [first, last) read off the index.
  ManuscriptFigures Between(std::int64_t first, std::int64_t last) const;
  ManuscriptFigures Counted(ByteOffset from, ByteOffset to) const;
  std::int64_t Blocks() const { return columns_[kStart].Partitions(); }
  ByteOffset Start(std::int64_t block) const { return columns_[kStart].Start(block); }
  std::int64_t BlockOf(ByteOffset pos) const { return columns_[kStart].PartitionFromPosition(pos); }

  EditModel& model_;
  int cells_;
  ByteOffset blockSize_;
  bool stale_ = true;
  Encoding encoding_ = Encoding::kShiftJis;  // the model's when the index was built
  std::array<Column, kTotals> columns_;
};

}  // namespace tekpal
