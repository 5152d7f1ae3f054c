#include "ManuscriptIndex.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

namespace tekpal {

namespace {

constexpr std::size_t kBytesPerThread = std::size_t{1} << 20;
constexpr unsigned kMostThreads = 16;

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

ManuscriptIndex::ManuscriptIndex(EditModel& model, int cells) : model_(model), cells_(cells) {}

void ManuscriptIndex::SetCells(int cells) {
  if (cells != cells_) stale_ = true;
  cells_ = cells;
}

void ManuscriptIndex::TextChanged(ByteOffset from, ByteOffset removed, ByteOffset inserted) {
  if (stale_) return;
  if ((from == 0 && removed == Start(Paragraphs())) || model_.TextEncoding() != encoding_) {
    stale_ = true;  // a whole new text: laid out when it is asked about
    return;
  }
  // The paragraphs from the one before the change (a CR there may now meet an
  // LF) to the one holding the first byte after it.
  const ParagraphIndex first = columns_[kStart].PartitionFromPosition(std::max<ByteOffset>(from - 1, 0));
  const ParagraphIndex last = columns_[kStart].PartitionFromPosition(from + removed);
  const ByteOffset length = model_.Length();
  ByteOffset end = from + inserted;
  while (end < length && model_.ByteAt(end) != '\n' && model_.ByteAt(end) != '\r') ++end;
  const bool toTheEnd = end == length;  // no line break after the change: the last paragraph is touched
  if (!toTheEnd) end += model_.ByteAt(end) == '\r' && end + 1 < length && model_.ByteAt(end + 1) == '\n' ? 2 : 1;
  std::vector<Totals> paragraphs;
  LayOutPiece(model_.TextRange(Start(first), end), toTheEnd, paragraphs);
  Splice(first, last - first + 1, paragraphs);
}

void ManuscriptIndex::LayOutPiece(std::string_view text, bool last, std::vector<Totals>& paragraphs) const {
  std::size_t start = 0;
  while (start < text.size() || last) {
    const std::size_t at = FindLineBreak(text, start);
    if (at == std::string_view::npos) {
      paragraphs.push_back(TotalsOf(text.substr(start), static_cast<ByteOffset>(text.size() - start)));
      return;
    }
    const std::size_t end = BreakEnd(text, at);
    paragraphs.push_back(TotalsOf(text.substr(start, at - start), static_cast<ByteOffset>(end - start)));
    start = end;
  }
}

ManuscriptIndex::Totals ManuscriptIndex::TotalsOf(std::string_view paragraph, ByteOffset bytes) const {
  const ParagraphFigures figures = LayOutParagraph(paragraph, encoding_, cells_);
  return {bytes, figures.rows, figures.characters, figures.blanks, figures.fullWidth};
}

void ManuscriptIndex::Splice(ParagraphIndex first, ParagraphIndex oldCount, const std::vector<Totals>& paragraphs) {
  const auto count = static_cast<ParagraphIndex>(paragraphs.size());
  for (int k = 0; k < kTotals; ++k) {
    Column& column = columns_[k];
    const std::int64_t oldEnd = column.Start(first + oldCount);
    std::int64_t running = column.Start(first);
    std::vector<std::int64_t> starts;
    starts.reserve(paragraphs.size() - 1);
    for (ParagraphIndex i = 0; i + 1 < count; ++i) starts.push_back(running += paragraphs[i][k]);
    running += paragraphs.back()[k];
    column.RemovePartitions(first + 1, oldCount - 1);
    column.InsertPartitions(first + 1, starts);
    if (running != oldEnd) column.Shift(first + count - 1, running - oldEnd);
  }
}

void ManuscriptIndex::Rebuild() {
  encoding_ = model_.TextEncoding();
  const std::string_view text = model_.Contiguous();
  const auto threads = std::clamp<std::size_t>(text.size() / kBytesPerThread, 1,
                                               std::min(kMostThreads, std::max(1u, std::thread::hardware_concurrency())));
  const std::vector<std::size_t> cuts = Cuts(text, threads);
  std::vector<std::vector<Totals>> pieces(cuts.size() - 1);
  const auto layOut = [&](std::size_t i) {
    LayOutPiece(text.substr(cuts[i], cuts[i + 1] - cuts[i]), i + 1 == pieces.size(), pieces[i]);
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
  std::size_t paragraphs = 1;
  for (const auto& piece : pieces) paragraphs += piece.size();
  for (int k = 0; k < kTotals; ++k) {
    std::vector<std::uint32_t> starts;
    starts.reserve(paragraphs);
    std::int64_t running = 0;
    starts.push_back(0);
    for (const auto& piece : pieces) {
      for (const Totals& totals : piece) starts.push_back(static_cast<std::uint32_t>(running += totals[k]));
    }
    columns_[k] = Column(std::move(starts));
  }
  stale_ = false;
}

ManuscriptFigures ManuscriptIndex::Between(ParagraphIndex first, ParagraphIndex last) const {
  const auto total = [&](Total k) { return columns_[k].Start(last) - columns_[k].Start(first); };
  ManuscriptFigures figures;
  figures.characters = total(kCharacters);
  figures.blanks = total(kBlanks);
  figures.fullWidth = total(kFullWidth);
  figures.rows = total(kRows);
  figures.paragraphs = last - first;
  return figures;
}

ManuscriptFigures ManuscriptIndex::Counted(ByteOffset from, ByteOffset to) const {
  return CountManuscript(model_.TextRange(from, to), encoding_, cells_);
}

ManuscriptFigures ManuscriptIndex::Whole() {
  if (stale_) Rebuild();
  const ParagraphIndex paragraphs = Paragraphs();
  ManuscriptFigures figures = Between(0, paragraphs);
  figures.lineBreaks = paragraphs - 1;
  if (Start(paragraphs - 1) == Start(paragraphs)) {  // the empty end after a final line break, or an empty text
    --figures.paragraphs;
    --figures.rows;
  }
  return figures;
}

ManuscriptFigures ManuscriptIndex::Selected(ByteOffset from, ByteOffset to) {
  if (stale_) Rebuild();
  if (from >= to) return {};
  const ParagraphIndex first = columns_[kStart].PartitionFromPosition(from);
  const ParagraphIndex last = columns_[kStart].PartitionFromPosition(to);
  if (first == last) return Counted(from, to);
  ManuscriptFigures figures = from == Start(first) ? Between(first, first + 1) : Counted(from, Start(first + 1));
  figures += Between(first + 1, last);
  if (to > Start(last)) figures += last + 1 == Paragraphs() && to == model_.Length() ? Between(last, last + 1) : Counted(Start(last), to);
  figures.lineBreaks = last - first;
  return figures;
}

void ManuscriptIndex::Check() {
  if (stale_) return;
  for (const Column& column : columns_) column.Check();
  ManuscriptIndex fresh(model_, cells_);
  fresh.Rebuild();
  const auto fail = [](const std::string& what) { throw std::logic_error("ManuscriptIndex: " + what); };
  if (fresh.Paragraphs() != Paragraphs()) fail("paragraphs " + std::to_string(Paragraphs()) + ", fresh " + std::to_string(fresh.Paragraphs()));
  for (int k = 0; k < kTotals; ++k) {
    for (ParagraphIndex i = 0; i <= Paragraphs(); ++i) {
      if (fresh.columns_[k].Start(i) != columns_[k].Start(i)) fail("total " + std::to_string(k) + " of paragraph " + std::to_string(i));
    }
  }
}

}  // namespace tekpal
