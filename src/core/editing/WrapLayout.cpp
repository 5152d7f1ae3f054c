#include "WrapLayout.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "CharBoundaries.h"
#include "CharClass.h"
#include "Cores.h"
#include "HelperThread.h"
#include "LargeText.h"
#include "RowWalker.h"

namespace tekpal {

namespace {

constexpr std::int32_t kUnmeasured = -1;

// CanBreakBetween for every pair of traits, indexed by before << 8 | after:
// one read in the wrap loop in place of branches that follow the text.
constexpr auto kBreaks = [] {
  std::array<bool, 0x10000> table{};
  for (int i = 0; i < 0x10000; ++i) table[i] = CanBreakBetween(static_cast<std::uint8_t>(i >> 8), static_cast<std::uint8_t>(i));
  return table;
}();

// The row that the line break at q ends (text[q] is CR or LF): a CR LF ends
// it after the LF. Whether a CR is one of a pair depends on the byte after it,
// so the layout read that byte too (the end of the text, after a final CR).
template <class Bytes>
WrapLayout::Row EndedByBreakAt(const Bytes& text, ByteOffset q) {
  if (text[q] == '\n') return {q + 1, q + 1, true};
  return {q + 1 < text.Length() && text[q + 1] == '\n' ? q + 2 : q + 1, q + 2, true};
}

// The text's bytes from `base` to its end, read in one piece, by their
// offsets in the text.
struct ByteView {
  const unsigned char* bytes;
  ByteOffset length;  // the text's
  ByteOffset base = 0;
  unsigned char operator[](ByteOffset pos) const { return bytes[pos - base]; }
  ByteOffset Length() const { return length; }
  std::size_t size() const { return static_cast<std::size_t>(length); }
};

// `tail`: the bytes of a text from `base` to its end.
ByteView ViewOf(std::string_view tail, ByteOffset base = 0) {
  return {reinterpret_cast<const unsigned char*>(tail.data()), base + static_cast<ByteOffset>(tail.size()), base};
}

// Calls f with the text's bytes from `from` on: read in place, without the
// gap test per byte, where they are in one piece; else through the buffer.
template <class F>
decltype(auto) WithBytes(const TextBuffer& text, ByteOffset from, F&& f) {
  if (const std::optional<std::string_view> tail = text.Tail(from)) return f(ViewOf(*tail, from));
  return f(text);
}

// The start of the first paragraph after q, or `end` when it is not before
// it. A paragraph starts after a line break, and after a CR only once the
// byte after it tells whether it is one of a pair.
ByteOffset ParagraphAfter(const ByteView& text, ByteOffset q, ByteOffset end) {
  while (q < end && text[q] != '\n' && text[q] != '\r') ++q;
  if (q + 1 >= end) return end;
  return q + (text[q] == '\r' && text[q + 1] == '\n' ? 2 : 1);
}

// The paragraph starts that cut [from, end) into stretches of about
// `stretch` bytes, then `end`.
std::vector<ByteOffset> StretchEnds(const ByteView& text, ByteOffset from, ByteOffset end, ByteOffset stretch) {
  std::vector<ByteOffset> ends;
  for (ByteOffset q = ParagraphAfter(text, from + stretch, end); q < end; q = ParagraphAfter(text, q + stretch, end)) {
    ends.push_back(q);
  }
  ends.push_back(end);
  return ends;
}

}  // namespace

void WrapLayout::Measures::Reset(const WidthMeasurer* with) {
  measurer = with;
  advances.assign(with ? 0x10000 : 0, kUnmeasured);
  outerAdvances.clear();
  keyed.clear();
  learnt = 0;
}

void WrapLayout::SetMeasurer(const WidthMeasurer* measurer, Pixels width) {
  measurer_ = measurer;
  width_ = width;
  tabWidth_ = measurer ? std::max<Pixels>(1, measurer->TabWidth()) : 1;
  measures_.Reset(measurer);
  helper_.reset();
}

std::int32_t* WrapLayout::KeyedFor(Measures& measures, Encoding encoding, std::uint32_t keys) {
  if (measures.keyedEncoding != encoding || measures.keyed.size() != keys) {
    measures.keyed.assign(keys, kUnmeasured);
    measures.keyedEncoding = encoding;
  }
  return measures.keyed.data();
}

Pixels WrapLayout::Advance(Measures& measures, CharCode code) {
  std::int32_t& cached =
      code < 0x10000 ? measures.advances[code] : measures.outerAdvances.try_emplace(code, kUnmeasured).first->second;
  if (cached == kUnmeasured) cached = std::max<Pixels>(0, measures.measurer->Advance(code));
  return cached;
}

Pixels WrapLayout::NextTabStop(Pixels x) const { return tekpal::NextTabStop(x, tabWidth_); }

WrapLayout::Row WrapLayout::WrapRow(const TextBuffer& text, ByteOffset start) const {
  if (!measurer_) {
    // A paragraph a row: its end found through the buffer's line-break index
    // rather than a scan of a paragraph that may be long.
    const ParagraphIndex next = text.ParagraphFromOffset(start) + 1;
    if (next >= text.ParagraphCount()) return {text.Length(), text.Length() + 1, false};
    const ByteOffset end = text.ParagraphStart(next);
    return {end, text[end - 1] == '\r' ? end + 1 : end, true};  // after a lone CR, the byte after it was read
  }
  return WithBytes(text, start, [&](const auto& bytes) { return WrapRowIn(text.TextEncoding(), bytes, start); });
}

template <class Bytes>
WrapLayout::Row WrapLayout::WrapRowIn(Encoding encoding, const Bytes& text, ByteOffset start) const {
  return encoding::WithRules(encoding, [&](const auto& rules) {
    return WrapRowBy(rules, measures_, KeyedFor(measures_, encoding, rules.kKeys), text, start);
  });
}

template <class Rules, class Bytes>
std::int32_t WrapLayout::MeasureKeyed(Measures& measures, const Bytes& text, ByteOffset q, int length, Pixels x) const {
  const Rules rules;
  const unsigned char b = text[q];
  const CharCode code = b < 0x80 ? CharCode{b} : rules.Code(text, q, length);
  if (!measures.measurer && code != '\t') return kUnmeasured;
  // The entry holds advances up to 2^23 - 1: a wider character is wider than
  // any row, so it lays out the same.
  constexpr Pixels kWidest = (1 << 23) - 1;
  const Pixels w = std::min(kWidest, code == '\t' ? NextTabStop(x) - x : Advance(measures, code));
  const std::int32_t entry = w << 8 | TraitsOf(code);
  const std::uint32_t key = b < 0x80 ? b : rules.Key(text, q, length);
  if (key < Rules::kKeys && code != '\t') {
    measures.keyed[key] = entry;
    ++measures.learnt;
  }
  return entry;
}

template <class Rules, class Bytes>
WrapLayout::Row WrapLayout::WrapRowBy(const Rules& rules, Measures& measures, const std::int32_t* keyed,
                                      const Bytes& text, ByteOffset start) const {
  const ByteOffset n = text.Length();
  if (!measurer_) {
    // CR and LF are never part of a longer character, so a byte scan finds the
    // same line break as a walk by characters.
    for (ByteOffset q = start; q < n; ++q) {
      if (text[q] <= '\r' && (text[q] == '\n' || text[q] == '\r')) return EndedByBreakAt(text, q);
    }
    return {n, n + 1, false};
  }
  // The hot loop of a load: the common character costs one read keyed by its
  // bytes, a read of the break table and branches that rarely change their way.
  const Pixels width = width_;
  Pixels x = 0;
  ByteOffset lastBreak = start;
  std::uint8_t previous = 0;
  for (ByteOffset q = start;;) {
    if (q >= n) return {n, n + 1, false};
    const unsigned char b = text[q];
    std::uint32_t key = b;
    int length = 1;
    if (b >= 0x80) {  // ASCII is one character in every encoding
      length = rules.Length(text, q, n);
      key = rules.Key(text, q, length);
    }
    std::int32_t entry = key < Rules::kKeys ? keyed[key] : kUnmeasured;
    if (entry < 0) [[unlikely]] {
      // CR and LF are never in keyed_: a line break costs the common character no test.
      if (b == '\n' || b == '\r') return EndedByBreakAt(text, q);
      entry = MeasureKeyed<Rules>(measures, text, q, length, x);
      if (entry < 0) return {start, q, false};
    }
    const auto t = static_cast<std::uint8_t>(entry);
    const Pixels w = entry >> 8;
    lastBreak = kBreaks[previous << 8 | t] ? q : lastBreak;  // at q == start it changes nothing
    if (x + w > width) [[unlikely]] {  // one test for the common character, that fits
      if (q > start && !(t & CharTraits::kHangs)) return {lastBreak > start ? lastBreak : q, q + Rules::kMaxLength, false};
    }
    x += w;
    previous = t;
    q += length;
  }
}

void WrapLayout::Rebuild(std::string_view text, Encoding encoding, ByteOffset expected) {
  const auto length = static_cast<ByteOffset>(text.size());
  expected = std::max(expected, length);
  if (decltype(rows_)::FitsNarrow(expected)) {
    rows_ = decltype(rows_)(GatherStarts<std::uint32_t>(text, encoding, expected));
  } else {
    rows_ = decltype(rows_)(GatherStarts<ByteOffset>(text, encoding, expected));
  }
  changed_ = {};
  wrappedBytes_ += length;
}

template <class Bytes, class Add>
ByteOffset WrapLayout::ForEachRowStart(Measures& measures, const Bytes& text, Encoding encoding, ByteOffset from,
                                       ByteOffset to, Add&& add) const {
  return encoding::WithRules(encoding, [&](const auto& rules) {
    const std::int32_t* keyed = measurer_ ? KeyedFor(measures, encoding, rules.kKeys) : nullptr;
    for (ByteOffset s = from;;) {
      const Row row = WrapRowBy(rules, measures, keyed, text, s);
      if (row.end == s) return s;  // not measured here
      if (row.end >= text.Length() && !row.paragraphEnd) return to;
      add(row.end);
      if (row.end >= to) return to;  // a paragraph's start ends a row
      s = row.end;
    }
  });
}

// The stretches of a wrap shared with the helper, and what each thread
// found in them.
struct WrapLayout::Shared {
  struct Skipped {
    std::size_t before;  // where its starts go among the stretch's
    ByteOffset from, to;
  };
  struct Part {
    std::vector<ByteOffset> starts;
    std::vector<Skipped> skipped;  // paragraphs left to the owner, in order
  };
  ByteView bytes{};
  Encoding encoding = Encoding::kShiftJis;
  ByteOffset from = 0;
  std::vector<ByteOffset> ends;  // of each stretch, the last one the text's end
  std::vector<Part> parts;
  std::vector<std::atomic<bool>> done;  // each part's, once its thread is through with it
  std::atomic<std::size_t> next = 0;    // the stretch to take next
};

struct WrapLayout::Worker {
  Measures measures;                         // no measurer: keyed is a copy of the owner's
  std::uint64_t copied = ~std::uint64_t{0};  // the owner's learnt when copied
  HelperThread thread;
};

struct WrapLayout::Helper {
  Shared shared;
  std::vector<std::unique_ptr<Worker>> workers;  // after `shared`: stopped before what their tasks use goes
  std::size_t started = 0;                       // workers on the share under way
};

template <class Then>
void WrapLayout::Share(Measures& measures, Then&& then) {
  Shared& shared = helper_->shared;
  for (std::size_t i; (i = shared.next++) < shared.ends.size();) {
    Shared::Part& part = shared.parts[i];
    const ByteOffset end = shared.ends[i];
    const auto add = [&](ByteOffset s) { part.starts.push_back(s); };
    ByteOffset s = i == 0 ? shared.from : shared.ends[i - 1];
    while ((s = ForEachRowStart(measures, shared.bytes, shared.encoding, s, end, add)) < end) {
      const ByteOffset after = ParagraphAfter(shared.bytes, s, end);
      part.skipped.push_back({part.starts.size(), s, after});
      if ((s = after) == end) break;
    }
    shared.done[i].store(true, std::memory_order_release);
    then();
  }
}

bool WrapLayout::StartSharing(std::string_view tail, Encoding encoding, ByteOffset from) {
  const ByteView bytes = ViewOf(tail, from);
  std::vector<ByteOffset> ends = StretchEnds(bytes, from, bytes.Length(), kStretch);
  if (ends.size() == 1) return false;
  if (!helper_) helper_ = std::make_unique<Helper>();
  const std::size_t workers = std::min<std::size_t>({std::max(1u, UsableCores()) - 1, kMostHelpers, ends.size() - 1});
  Shared& shared = helper_->shared;
  shared.bytes = bytes;
  shared.encoding = encoding;
  shared.from = from;
  shared.parts.assign(ends.size(), {});
  shared.done = std::vector<std::atomic<bool>>(ends.size());
  shared.ends = std::move(ends);
  shared.next = 0;
  std::size_t& started = helper_->started;
  // Out of threads or of memory for a helper's copy, those started share;
  // with none, this thread wraps alone.
  for (started = 0; started < workers; ++started) {
    try {
      if (started == helper_->workers.size()) helper_->workers.push_back(std::make_unique<Worker>());
      Worker& worker = *helper_->workers[started];
      Measures& copy = worker.measures;
      if (worker.copied != measures_.learnt || copy.keyedEncoding != measures_.keyedEncoding) {
        worker.copied = ~std::uint64_t{0};
        copy.keyed = measures_.keyed;
        copy.keyedEncoding = measures_.keyedEncoding;
        worker.copied = measures_.learnt;
      }
      worker.thread.Start([this, &copy] { Share(copy, [] {}); });
    } catch (const std::exception&) {
      break;
    }
  }
  return started > 0;
}

void WrapLayout::FinishWorkers() {
  std::exception_ptr failure;
  for (std::size_t i = 0; i < helper_->started; ++i) {
    try {
      helper_->workers[i]->thread.Finish();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  helper_->started = 0;
  if (failure) std::rethrow_exception(failure);
}

template <class Add>
void WrapLayout::JoinSharing(Add&& add) {
  // This thread takes stretches too, and after each joins the starts of those
  // done in order, wrapping the paragraphs the helper skipped: what waits to
  // be joined stays a few stretches' worth.
  Shared& shared = helper_->shared;
  std::size_t joined = 0;
  const auto join = [&] {
    for (; joined < shared.parts.size() && shared.done[joined].load(std::memory_order_acquire); ++joined) {
      Shared::Part part = std::move(shared.parts[joined]);
      std::size_t taken = 0;
      for (const Shared::Skipped& skipped : part.skipped) {
        for (; taken < skipped.before; ++taken) add(part.starts[taken]);
        ForEachRowStart(measures_, shared.bytes, shared.encoding, skipped.from, skipped.to, add);
      }
      for (; taken < part.starts.size(); ++taken) add(part.starts[taken]);
    }
  };
  try {
    Share(measures_, join);
  } catch (...) {
    StopSharing();
    throw;
  }
  FinishWorkers();
  join();
}

void WrapLayout::StopSharing() {
  helper_->shared.next = helper_->shared.ends.size();
  try {
    FinishWorkers();
  } catch (...) {  // a failure before is the one told
  }
}

WrapLayout::WrapLayout() = default;
WrapLayout::~WrapLayout() = default;
WrapLayout::WrapLayout(WrapLayout&&) noexcept = default;
WrapLayout& WrapLayout::operator=(WrapLayout&&) noexcept = default;

void WrapLayout::BeginAppend(const TextBuffer& text, ByteOffset added) {
  const ByteOffset old = text.Length() - added;
  // The rows from the first whose layout read the old end are wrapped again.
  RowIndex row = RowCount() - 1;
  while (row > 0 && WrapRow(text, rows_.Start(row - 1)).readEnd > old) --row;
  const ByteOffset from = rows_.Start(row);
  const std::optional<std::string_view> tail = measurer_ ? text.Tail(from) : std::nullopt;
  const bool shared = tail && StartSharing(*tail, text.TextEncoding(), from);
  begun_ = Begun{row, shared};
}

void WrapLayout::FinishAppend(const TextBuffer& text) {
  const Begun begun = *std::exchange(begun_, std::nullopt);
  const ByteOffset from = rows_.Start(begun.row);
  std::vector<ByteOffset> starts;
  const auto add = [&](ByteOffset s) { starts.push_back(s); };
  if (begun.shared) {
    JoinSharing(add);
  } else {
    WithBytes(text, from, [&](const auto& bytes) {
      ForEachRowStart(measures_, bytes, text.TextEncoding(), from, text.Length(), add);
    });
  }
  // Made whole, then taken over by steps that cannot fail.
  rows_.Reserve(static_cast<RowIndex>(starts.size()), text.Length());
  rows_.RemovePartitions(begun.row + 1, RowCount() - 1 - begun.row);
  rows_.Shift(begun.row, text.Length() - rows_.Start(RowCount()));
  rows_.InsertPartitions(begun.row + 1, starts);
  wrappedBytes_ += text.Length() - from;
}

template <class Start>
std::vector<Start> WrapLayout::GatherStarts(std::string_view whole, Encoding encoding, ByteOffset expected) {
  const ByteView text = ViewOf(whole);
  // The starts are gathered in one vector, sized from the rows of a first
  // stretch of text with a little to spare (the partitioning's first gap), and
  // adopted whole: no second copy of a few million starts. A text denser
  // further on grows it by an eighth at a time, not by doubling it.
  constexpr ByteOffset kSampleBytes = ByteOffset{1} << 20;
  std::vector<Start> starts{0};
  bool sized = false;
  const auto size = [&](ByteOffset sampled) {
    sized = true;
    const double perByte = static_cast<double>(starts.size()) / static_cast<double>(std::max<ByteOffset>(1, sampled));
    ReserveLarge(starts, static_cast<std::size_t>(perByte * static_cast<double>(expected) * 1.03) + 1024);
  };
  const auto add = [&](ByteOffset start) {
    if (sized && starts.size() == starts.capacity()) [[unlikely]]
      ReserveLarge(starts, starts.size() + starts.size() / 8 + 1024);
    starts.push_back(static_cast<Start>(start));
    if (!sized && start >= kSampleBytes) size(start);
  };
  // The sample is wrapped here alone, which learns the advances of the
  // text's common characters; the rest is shared with the helper.
  const ByteOffset n = text.Length();
  const ByteOffset sampled = measurer_ ? ParagraphAfter(text, std::min(n, kSampleBytes), n) : n;
  ForEachRowStart(measures_, text, encoding, 0, sampled, add);
  if (sampled < n) {
    if (StartSharing(whole.substr(static_cast<std::size_t>(sampled)), encoding, sampled)) {
      JoinSharing(add);
    } else {
      ForEachRowStart(measures_, text, encoding, sampled, n, add);
    }
  }
  if (!sized && expected > text.Length()) size(text.Length());
  starts.push_back(static_cast<Start>(text.Length()));
  return starts;
}

void WrapLayout::BeginUpdate(const TextBuffer& text, ByteOffset pos, ByteOffset removed, ByteOffset inserted) {
  if (begun_) throw std::logic_error("WrapLayout: an update begun twice");
  // Also while rows wait to be settled: the new rows follow from the last
  // one's start, as every row after the rows that wait follows from the one
  // before it, and the next Settle goes on through them until it is in step.
  if (removed == 0 && inserted > 0 && pos + inserted == text.Length()) BeginAppend(text, inserted);
}

void WrapLayout::CancelUpdate() {
  if (begun_ && begun_->shared) StopSharing();
  begun_.reset();
}

void WrapLayout::Update(const TextBuffer& text, ByteOffset pos, ByteOffset removed, ByteOffset inserted) {
  if (!begun_) BeginUpdate(text, pos, removed, inserted);
  if (begun_) return FinishAppend(text);
  // The starts the shift drops are kept, to be put back if the re-wrap fails.
  const RowIndex holding = rows_.PartitionFromPosition(pos);
  const RowIndex dropped = rows_.PartitionFromPosition(pos + removed) - holding;
  std::vector<ByteOffset> kept(static_cast<std::size_t>(dropped));
  for (RowIndex i = 0; i < dropped; ++i) kept[static_cast<std::size_t>(i)] = rows_.Start(holding + 1 + i);
  const ChangedRange before = changed_;
  Shift(pos, removed, inserted);
  try {
    Settle(text);
  } catch (...) {
    // The room the shift freed takes the starts back.
    rows_.Shift(holding, removed - inserted);
    rows_.InsertPartitions(holding + 1, kept);
    changed_ = before;
    throw;
  }
}

void WrapLayout::Shift(ByteOffset pos, ByteOffset removed, ByteOffset inserted) {
  rows_.Reserve(0, rows_.Start(RowCount()) + inserted - removed);
  // Row starts inside the removed bytes are gone; those after it move.
  const RowIndex holding = rows_.PartitionFromPosition(pos);
  rows_.RemovePartitions(holding + 1, rows_.PartitionFromPosition(pos + removed) - holding);
  rows_.Shift(holding, inserted - removed);
  changed_.Add(pos, removed, inserted);
}

void WrapLayout::Settle(const TextBuffer& text) {
  if (!changed_.any) return;
  ChangedRange changed = changed_;
  // Restart at the first row whose layout read a changed byte.
  RowIndex row = rows_.PartitionFromPosition(changed.from);
  while (row > 0 && WrapRow(text, rows_.Start(row - 1)).readEnd > changed.from) --row;
  // The new starts after that row, up to the first old one they land on
  // after every change (from there on the old rows are the new ones), to the
  // end, or to the first after kSettleBytes; then taken over by steps that
  // cannot fail.
  std::vector<ByteOffset> fresh;
  RowIndex old = row + 1;  // the first old start not passed yet
  ByteOffset wrapped = 0;
  for (ByteOffset start = rows_.Start(row);;) {
    const Row next = WrapRow(text, start);
    wrapped += next.end - start;
    if (next.end >= text.Length() && !next.paragraphEnd) {
      old = RowCount();
      changed = {};
      break;
    }
    while (old < RowCount() && rows_.Start(old) < next.end) ++old;
    const bool inStep = old < RowCount() && rows_.Start(old) == next.end;
    if (inStep && next.end > changed.to) {
      changed = {};
      break;
    }
    fresh.push_back(next.end);
    old += inStep;
    start = next.end;
    if (wrapped >= kSettleBytes) {  // the rest waits for the next Settle, from this row on
      changed.from = start;
      changed.to = std::max(changed.to, start);
      break;
    }
  }
  rows_.Reserve(static_cast<RowIndex>(fresh.size()), text.Length());
  rows_.RemovePartitions(row + 1, old - (row + 1));
  rows_.InsertPartitions(row + 1, fresh);
  changed_ = changed;
  wrappedBytes_ += wrapped;
}

void WrapLayout::Check(const TextBuffer& text) const {
  rows_.Check();
  const auto fail = [](const std::string& what) { throw std::logic_error("WrapLayout: " + what); };
  if (begun_) fail("an update begun and not finished");
  if (rows_.Start(0) != 0 || rows_.Start(RowCount()) != text.Length()) fail("the starts do not span the text");
  for (RowIndex row = 1; row < RowCount(); ++row) {
    if (rows_.Start(row) <= rows_.Start(row - 1)) {
      fail("row " + std::to_string(row) + " starts no later than the one before");
    }
  }
  if (!Settled()) return;
  RowIndex row = 0;
  for (ByteOffset s = 0;;) {
    const Row wrapped = WrapRow(text, s);
    if (wrapped.end >= text.Length() && !wrapped.paragraphEnd) break;
    if (++row >= RowCount() || rows_.Start(row) != wrapped.end) {
      fail("row " + std::to_string(row) + " differs from a fresh wrap");
    }
    s = wrapped.end;
  }
  if (row + 1 != RowCount()) fail("more rows than a fresh wrap");
}

RowIndex WrapLayout::RowFromOffset(ByteOffset pos) const { return rows_.PartitionFromPosition(pos); }

ByteOffset WrapLayout::RowStart(RowIndex row) const {
  return rows_.Start(std::clamp<RowIndex>(row, 0, RowCount() - 1));
}

ByteOffset WrapLayout::RowEnd(const TextBuffer& text, RowIndex row) const {
  row = std::clamp<RowIndex>(row, 0, RowCount() - 1);
  const ByteOffset start = RowStart(row);
  ByteOffset end = std::min(row + 1 < RowCount() ? RowStart(row + 1) : text.Length(), text.Length());
  // Only a paragraph's last row ends in a line break.
  if (end > start && text[end - 1] == '\n') --end;
  if (end > start && text[end - 1] == '\r') --end;
  return end;
}

template <class Bytes>
auto WrapLayout::WalkRow(const Bytes& text, RowIndex row) const {
  const auto advanceOf = [this](CharCode code) { return measurer_ ? Advance(measures_, code) : 0; };
  return RowWalker(text.TextEncoding(), text, RowStart(row), RowEnd(text, row), measurer_ ? tabWidth_ : 0, advanceOf);
}

Pixels WrapLayout::XFromOffset(const TextBuffer& text, RowIndex row, ByteOffset pos) const {
  auto walker = WalkRow(text, row);
  while (!walker.AtEnd() && walker.Offset() < pos) walker.Step();
  return walker.X();
}

ByteOffset WrapLayout::OffsetFromX(const TextBuffer& text, RowIndex row, Pixels x) const {
  auto walker = WalkRow(text, row);
  while (!walker.AtEnd()) {
    const RowStep step = walker.Step();
    if (x < step.x + (step.advance + 1) / 2) return step.offset;
  }
  return walker.Offset();
}

}  // namespace tekpal
