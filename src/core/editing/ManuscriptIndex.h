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
// The owner passes on each text change of the model (TextChanging before
// it, TextChanged after the change and before anyone asks). A change of the
// whole text (a load, a conversion, a new encoding) and a new row width only
// mark the index stale: it is built again from the contiguous text, on
// several threads for a long text (pieces cut at line breaks), so the pieces
// a long open appends cost nothing until the open ends. Ready builds a long
// text on other threads while the owner's goes on; a change of the text
// stops that build and drops it (the next Ready starts again), so that the
// bytes it reads stay as they are while it reads them.
//
// Costs (n = bytes, K = blocks, B = blockSize, p = bytes of the paragraphs
// touched):
//   TextChanged ............ O(B + p + log K), plus the Partitionings' lazy shifts
//   Whole .................. O(1); O(n / threads + K) when stale
//   Ready .................. O(1); O(n) for a stale text under kAtOnceBytes
//   TextChanging ........... O(1), or the wait for a build under way to stop (about a MiB's work)
//   Selected ............... O(B + p + log K): the blocks its ends cut are laid out
//   Check .................. O(n)
// Memory: 24 bytes a block.
#include <array>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <thread>
#include <string_view>
#include <vector>

#include "EditModel.h"
#include "ManuscriptLayout.h"
#include "Partitioning.h"

namespace tekpal {

class ManuscriptIndex {
 public:
  static constexpr ByteOffset kBlockSize = 2048;
  // A stale text of fewer bytes is laid out by Ready on the caller's thread.
  static constexpr ByteOffset kAtOnceBytes = ByteOffset{1} << 20;

  ManuscriptIndex(EditModel& model, int cells, ByteOffset blockSize = kBlockSize);
  ~ManuscriptIndex();
  ManuscriptIndex(const ManuscriptIndex&) = delete;
  ManuscriptIndex& operator=(const ManuscriptIndex&) = delete;

  int Cells() const { return cells_; }
  void SetCells(int cells);

  // The model's text is about to change.
  void TextChanging();
  // The model's bytes [from, from + removed) became [from, from + inserted).
  void TextChanged(ByteOffset from, ByteOffset removed, ByteOffset inserted);

  // The figures of the whole text, and of the text in [from, to) laid out as
  // a text of its own (its first paragraph starting a row).
  ManuscriptFigures Whole();
  ManuscriptFigures Selected(ByteOffset from, ByteOffset to);
  // Whether Whole and Selected answer at once. When they would lay out a
  // long text, it is laid out on other threads (unless that is under way)
  // and false returned; `ready` is called on one of those threads once it is
  // done, and the next question takes what they built.
  bool Ready(std::function<void()> ready);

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
  // The columns of `text` laid out whole, or nothing once `stop` is set.
  std::optional<std::array<Column, kTotals>> Built(std::string_view text, const std::atomic<bool>* stop) const;
  // Takes what the threads of Ready built, waiting for them to finish.
  void TakeBuilt();
  // Adds the blocks of `text`, which begins a paragraph and ends after a line
  // break, or is the text's `last` piece and ends with its final paragraph;
  // stops early (within a MiB's work), its blocks unfinished, once `stop` is set.
  void LayOutPiece(std::string_view text, bool last, std::vector<Totals>& blocks,
                   const std::atomic<bool>* stop = nullptr) const;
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
  // The build on other threads: started by Ready, stopped by TextChanging.
  std::jthread builder_;
  std::atomic<bool> stop_ = false;
  std::atomic<bool> built_ = false;
  std::optional<std::array<Column, kTotals>> building_;  // the builder's until it is joined
  std::exception_ptr failure_;  // what the builder threw, the builder's until it is joined
};

}  // namespace tekpal
