#include "ManuscriptIndex.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "Cores.h"
#include "ManuscriptCounter.h"

namespace tekpal {

namespace {

constexpr std::size_t kBytesPerThread = std::size_t{1} << 20;
constexpr unsigned kMostThreads = 16;
constexpr std::size_t kStepBytes = std::size_t{1} << 20;  // counted between looks at the stop

bool Stopped(const std::atomic<bool>* stop) { return stop && stop->load(std::memory_order_relaxed); }

// Where the line break at `at` ends.
std::size_t BreakEnd(std::string_view text, std::size_t at) { return at + (text.compare(at, 2, "\r\n") == 0 ? 2 : 1); }

// Cuts `text` at line breaks into about `pieces` pieces: their starts, then the end.
std::vector<std::size_t> Cuts(std::string_view text, std::size_t pieces) {
  std::vector<std::size_t> cuts{0};
  for (std::size_t i = 1; i < pieces; ++i) {
    const std::size_t at = FindLineBreak(text, std::max(cuts.back(), text.size() / pieces * i));
    if (at == std::string_view::npos) break;
    if (const std::size_t end = BreakEnd(text, at); end < text.size()) cuts.push_back(end);
  }
  cuts.push_back(text.size());
  return cuts;
}

}  // namespace

ManuscriptIndex::ManuscriptIndex(EditModel& model, int cells, ByteOffset blockSize)
    : model_(model), cells_(cells), blockSize_(blockSize) {}

ManuscriptIndex::~ManuscriptIndex() { TextChanging(); }

void ManuscriptIndex::SetCells(int cells) {
  if (cells != cells_) {
    TextChanging();
    stale_ = true;
  }
  cells_ = cells;
}

void ManuscriptIndex::TextChanging() {
  if (!builder_.joinable()) return;
  stop_ = true;
  builder_.join();
  building_.reset();
  failure_ = nullptr;
  built_ = false;
}

void ManuscriptIndex::TextChanged(ByteOffset from, ByteOffset removed, ByteOffset inserted) {
  if (stale_) return;
  // A whole new text is laid out when it is asked about; so is a change the
  // index cannot follow (it lags the text, or was laid out after it).
  const ByteOffset oldLength = model_.Length() - inserted + removed;
  if ((from == 0 && removed == oldLength) || oldLength != Start(Blocks()) || model_.TextEncoding() != encoding_) {
    stale_ = true;
    return;
  }
  // The blocks from the one holding the byte before the change (a CR there
  // may now meet an LF) to the one holding the first byte after it; they end
  // where they did, after a line break that the change left as it was.
  const std::int64_t first = BlockOf(std::max<ByteOffset>(from - 1, 0));
  const std::int64_t last = BlockOf(from + removed);
  const ByteOffset end = Start(last + 1) + inserted - removed;
  std::vector<Totals> blocks;
  LayOutPiece(model_.TextRange(Start(first), end), last + 1 == Blocks(), blocks);
  Splice(first, last - first + 1, blocks);
}

void ManuscriptIndex::LayOutPiece(std::string_view text, bool last, std::vector<Totals>& blocks,
                                  const std::atomic<bool>* stop) const {
  // Gathers the paragraphs into blocks.
  struct Gather final : ParagraphSink {
    Gather(std::vector<Totals>& blocks, ByteOffset blockSize, std::size_t size, bool last)
        : blocks(blocks), blockSize(blockSize), size(size), last(last) {}
    void Add(const ParagraphFigures& figures, std::size_t end) {
      block[kStart] += static_cast<std::uint32_t>(end - start);
      block[kParagraphs] += 1;
      block[kRows] += static_cast<std::uint32_t>(figures.rows);
      block[kCharacters] += static_cast<std::uint32_t>(figures.characters);
      block[kBlanks] += static_cast<std::uint32_t>(figures.blanks);
      block[kFullWidth] += static_cast<std::uint32_t>(figures.fullWidth);
      start = end;
    }
    void Paragraph(const ParagraphFigures& figures, std::size_t end) override {
      Add(figures, end);
      if (block[kStart] >= static_cast<std::uint64_t>(blockSize) && (end < size || last)) {
        blocks.push_back(std::exchange(block, {}));
      }
    }
    std::vector<Totals>& blocks;
    ByteOffset blockSize;
    std::size_t size;
    bool last;
    Totals block{};
    std::size_t start = 0;
  };
  // Every block but the last holds blockSize_ bytes or more: one allocation, no copy of the blocks.
  blocks.reserve(blocks.size() + text.size() / static_cast<std::size_t>(blockSize_) + 1);
  Gather gather(blocks, blockSize_, text.size(), last);
  ManuscriptCounter counter(encoding_, cells_);
  for (std::size_t pos = 0; pos < text.size() && !Stopped(stop);) {
    pos = counter.Count(text, pos, std::min(text.size(), pos + kStepBytes), gather);
  }
  if (Stopped(stop)) return;
  if (last) gather.Add(counter.Figures(), text.size());  // the final paragraph, perhaps empty
  if (gather.block[kParagraphs] > 0) blocks.push_back(gather.block);
}

void ManuscriptIndex::Splice(std::int64_t first, std::int64_t oldCount, const std::vector<Totals>& blocks) {
  const auto count = static_cast<std::int64_t>(blocks.size());
  for (int k = 0; k < kTotals; ++k) {
    Column& column = columns_[k];
    const std::int64_t oldEnd = column.Start(first + oldCount);
    std::int64_t running = column.Start(first);
    std::vector<std::int64_t> starts;
    starts.reserve(blocks.size() - 1);
    for (std::int64_t i = 0; i + 1 < count; ++i) starts.push_back(running += blocks[i][k]);
    running += blocks.back()[k];
    column.RemovePartitions(first + 1, oldCount - 1);
    column.InsertPartitions(first + 1, starts);
    if (running != oldEnd) column.Shift(first + count - 1, running - oldEnd);
  }
}

void ManuscriptIndex::Rebuild() {
  TakeBuilt();
  if (Current()) return;
  encoding_ = model_.TextEncoding();
  columns_ = *Built(model_.Contiguous(), nullptr);
  stale_ = false;
}

bool ManuscriptIndex::Ready(std::function<void()> ready) {
  if (built_) TakeBuilt();
  if (Current()) return true;
  if (builder_.joinable()) return false;
  if (model_.Length() < kAtOnceBytes) {
    Rebuild();
    return true;
  }
  encoding_ = model_.TextEncoding();
  const std::string_view text = model_.Contiguous();
  stop_ = false;
  try {
    builder_ = std::jthread([this, text, ready = std::move(ready)] {
      try {
        building_ = Built(text, &stop_);
      } catch (...) {
        failure_ = std::current_exception();  // thrown again where the figures are taken
      }
      if (Stopped(&stop_)) return;
      built_ = true;
      ready();
    });
  } catch (const std::system_error&) {
    Rebuild();  // no thread to be had: laid out here
    return true;
  }
  return false;
}

void ManuscriptIndex::TakeBuilt() {
  if (!builder_.joinable()) return;
  builder_.join();
  built_ = false;
  if (const std::exception_ptr failure = std::exchange(failure_, nullptr)) std::rethrow_exception(failure);
  columns_ = std::move(*building_);
  building_.reset();
  stale_ = false;
}

std::optional<std::array<ManuscriptIndex::Column, ManuscriptIndex::kTotals>> ManuscriptIndex::Built(
    std::string_view text, const std::atomic<bool>* stop) const {
  const auto threads = std::clamp<std::size_t>(text.size() / kBytesPerThread, 1,
                                               std::min<std::size_t>(kMostThreads, UsableCores()));
  const std::vector<std::size_t> cuts = Cuts(text, threads);
  std::vector<std::vector<Totals>> pieces(cuts.size() - 1);
  const auto layOut = [&](std::size_t i) {
    LayOutPiece(text.substr(cuts[i], cuts[i + 1] - cuts[i]), i + 1 == pieces.size(), pieces[i], stop);
  };
  std::vector<std::jthread> helpers;
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    try {
      helpers.emplace_back(layOut, i);
    } catch (const std::system_error&) {
      layOut(i);  // no thread to be had: laid out here
    }
  }
  layOut(0);
  helpers.clear();
  if (Stopped(stop)) return std::nullopt;
  std::size_t blocks = 1;
  for (const auto& piece : pieces) blocks += piece.size();
  std::array<Column, kTotals> columns;
  for (int k = 0; k < kTotals; ++k) {
    std::vector<std::uint32_t> starts;
    starts.reserve(blocks);
    std::int64_t running = 0;
    starts.push_back(0);
    for (const auto& piece : pieces) {
      for (const Totals& totals : piece) starts.push_back(static_cast<std::uint32_t>(running += totals[k]));
    }
    columns[k] = Column(std::move(starts));
  }
  return columns;
}

ManuscriptFigures ManuscriptIndex::Between(std::int64_t first, std::int64_t last) const {
  const auto total = [&](Total k) { return columns_[k].Start(last) - columns_[k].Start(first); };
  ManuscriptFigures figures;
  figures.characters = total(kCharacters);
  figures.blanks = total(kBlanks);
  figures.fullWidth = total(kFullWidth);
  figures.rows = total(kRows);
  figures.paragraphs = total(kParagraphs);
  figures.lineBreaks = figures.paragraphs;
  if (last == Blocks()) {  // the final paragraph, after the last line break
    --figures.lineBreaks;
    const ByteOffset length = Start(last);
    if (length == 0 || model_.ByteAt(length - 1) == '\n' || model_.ByteAt(length - 1) == '\r') {
      --figures.paragraphs;  // empty: the end after a final line break, or an empty text
      --figures.rows;
    }
  }
  return figures;
}

ManuscriptFigures ManuscriptIndex::Counted(ByteOffset from, ByteOffset to) const {
  return CountManuscript(model_.TextRange(from, to), encoding_, cells_);
}

bool ManuscriptIndex::Current() const { return !stale_ && Start(Blocks()) == model_.Length(); }

ManuscriptFigures ManuscriptIndex::Whole() {
  if (!Current()) Rebuild();
  return Between(0, Blocks());
}

// The blocks the selection's ends cut are laid out; those between are read off the index.
ManuscriptFigures ManuscriptIndex::Selected(ByteOffset from, ByteOffset to) {
  if (!Current()) Rebuild();
  if (from >= to) return {};
  const std::int64_t first = BlockOf(from);
  const ByteOffset headEnd = std::min(to, Start(first + 1));
  ManuscriptFigures figures = from == Start(first) && headEnd == Start(first + 1) ? Between(first, first + 1)
                                                                                  : Counted(from, headEnd);
  if (to == headEnd) return figures;
  const std::int64_t last = to == Start(Blocks()) ? Blocks() : BlockOf(to);
  figures += Between(first + 1, last);
  if (to > Start(last)) figures += Counted(Start(last), to);
  return figures;
}

void ManuscriptIndex::Check() {
  if (stale_) return;
  for (const Column& column : columns_) column.Check();
  for (std::int64_t block = 0; block + 1 < Blocks(); ++block) {
    const ByteOffset end = Start(block + 1);
    const unsigned char before = model_.ByteAt(end - 1);
    if (!(before == '\n' || (before == '\r' && model_.ByteAt(end) != '\n'))) {
      throw std::logic_error("ManuscriptIndex: block " + std::to_string(block) + " ends inside a paragraph");
    }
  }
  if (Whole() != CountManuscript(model_.Text(), encoding_, cells_)) throw std::logic_error("ManuscriptIndex: totals");
}

}  // namespace tekpal
