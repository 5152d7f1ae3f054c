#include "WrapLayout.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <stdexcept>
#include <string>
#include <system_error>
#include <type_traits>
#include <utility>

#include "CharBoundaries.h"
#include "CharClass.h"
#include "CharStarts.h"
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

// Whether `Rules` has runs of known characters laid out 64 bytes at a time.
template <class Rules>
constexpr bool kInRuns = requires { &encoding::CharKeys<Rules>::At; };

// A row being laid out from `start` at `width`: how far it reaches and its
// last break opportunity.
struct RowSoFar {
  Pixels width;
  ByteOffset start;
  Pixels x = 0;
  ByteOffset lastBreak = start;
  std::uint8_t previous = 0;  // the traits of the character before
  bool full = false;          // a character did not fit

  // Whether the character at q, with its keyed entry, ends the row when it
  // passes the right edge.
  bool EndsAt(ByteOffset q, std::int32_t entry) const { return q > start && !(entry & CharTraits::kHangs); }
  // Lays the character at q out; false (and full) when it does not fit: the
  // row then ends at EndBefore(q).
  bool Place(ByteOffset q, std::int32_t entry) {
    const auto t = static_cast<std::uint8_t>(entry);
    const Pixels w = entry >> 8;
    // At q == start it changes nothing. A mask, not a select that the
    // compiler may make a branch that follows the text.
    lastBreak += (q - lastBreak) & -ByteOffset{kBreaks[previous << 8 | t]};
    if (x + w > width && EndsAt(q, entry)) return !(full = true);
    x += w;
    previous = t;
    return true;
  }
  ByteOffset EndBefore(ByteOffset q) const { return lastBreak > start ? lastBreak : q; }
};

// Runs of characters whose entries are known, 64 bytes at a time (where
// CharKeys has At): the common character costs the read of its two bytes, of
// its entry and of the break table, with no branch that follows the text and
// no character's bytes waiting on the one before; its break opportunity is a
// bit, the last one taken where the run stops.
template <class Rules>
struct KnownRun {
  const std::int32_t* keyed;
  const unsigned char* p;  // the 64 bytes, at offset q of the text
  ByteOffset q;
  const encoding::CharStarts& block;
  int from;  // the offset of the first character to lay out

  std::int32_t EntryAt(int i) const { return keyed[encoding::CharKeys<Rules>::At(p, i)]; }
  static int Last(std::uint64_t chars) { return 63 - __builtin_clzll(chars); }  // chars is not 0

  // Lays out the block's characters in turn while their entries are known:
  // the offset from p of the first whose entry is not, or that does not fit
  // (row.full), or block.next after them all.
  int Place(RowSoFar& row) const {
    Pixels x = row.x;
    std::uint8_t previous = row.previous;
    std::uint64_t breaks = 0;  // a bit per byte that begins a character with a break opportunity before it
    std::uint64_t starts = block.starts & (~std::uint64_t{0} << from);
    for (; starts != 0; starts &= starts - 1) {
      const int i = __builtin_ctzll(starts);  // starts is not 0
      const std::int32_t entry = EntryAt(i);
      if (entry < 0) break;
      const auto t = static_cast<std::uint8_t>(entry);
      const Pixels w = entry >> 8;
      breaks |= std::uint64_t{kBreaks[previous << 8 | t]} << i;
      if (x + w > row.width && row.EndsAt(q + i, entry)) [[unlikely]] {
        row.full = true;
        break;
      }
      x += w;
      previous = t;
    }
    if (breaks != 0) row.lastBreak = q + Last(breaks);  // at q == start it changes nothing
    row.x = x;
    row.previous = previous;
    return starts != 0 ? __builtin_ctzll(starts) : block.next;
  }
};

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

// The row of a text without wrapping from `start`: its paragraph, whose end
// is looked for up to `stop`.
template <class Bytes>
WrapLayout::Row ParagraphRow(const Bytes& text, ByteOffset start, ByteOffset stop) {
  for (ByteOffset q = start; q < stop; ++q) {
    if (text[q] == '\n' || text[q] == '\r') return EndedByBreakAt(text, q);
  }
  return {stop, stop, false};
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
  Forget();
}

template <class Rules>
std::int32_t* WrapLayout::KeyedFor(Measures& measures, Encoding encoding, const Rules&) {
  constexpr std::uint32_t keys = encoding::CharKeys<Rules>::kKeys;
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
    return WrapRowBy(rules, measures_, KeyedFor(measures_, encoding, rules), text, start);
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
  if (code != '\t') {
    encoding::CharKeys<Rules>::ForEach(rules, text, q, text.Length(),
                                       [&](std::uint32_t key) { measures.keyed[key] = entry; });
    ++measures.learnt;
  }
  return entry;
}

template <class Rules, class Bytes>
WrapLayout::Row WrapLayout::WrapRowBy(const Rules& rules, Measures& measures, const std::int32_t* keyed,
                                      const Bytes& text, ByteOffset start) const {
  Row first{};
  LayRowsBy(rules, measures, keyed, text, start, [&](ByteOffset, const Row& row) {
    first = row;
    return false;
  });
  return first;
}

template <class Rules, class Bytes, class OnRow>
void WrapLayout::LayRowsBy(const Rules& rules, Measures& measures, const std::int32_t* keyed, const Bytes& text,
                           ByteOffset start, OnRow&& onRow) const {
  const ByteOffset n = text.Length();
  if (!measurer_) {
    // CR and LF are never part of a longer character, so a byte scan finds the
    // same line break as a walk by characters.
    for (ByteOffset q = start;; ++q) {
      if (q >= n) return void(onRow(start, Row{n, n + 1, false}));
      if (text[q] > '\r' || (text[q] != '\n' && text[q] != '\r')) continue;
      const Row row = EndedByBreakAt(text, q);
      if (!onRow(start, row)) return;
      start = row.end;
      q = start - 1;
    }
  }
  using Keys = encoding::CharKeys<Rules>;
  RowSoFar row{width_, start};
  // Ends the row, and begins the next where it ends: false when onRow stops.
  const auto next = [&](const Row& ended) {
    if (!onRow(row.start, ended)) return false;
    row = RowSoFar{width_, ended.end};
    return true;
  };
  const auto full = [&](ByteOffset q) { return next(Row{row.EndBefore(q), q + Rules::kMaxLength, false}); };
  // The last 64 bytes classified, at q0: rows that begin in them go on with them.
  ByteOffset q0 = 0;
  encoding::CharStarts block{0, 0};
  for (ByteOffset q = start, walkTo = start;;) {
    if constexpr (std::is_same_v<Bytes, ByteView> && kInRuns<Rules>) {
      // 64 bytes at a time, but for the line breaks and tabs that begin them
      // (no such byte begins a row's next 64 bytes otherwise).
      const unsigned char* p = text.bytes + (q - text.base);
      if ((q < q0 || q >= q0 + block.next) && q >= walkTo && q + encoding::kReads <= n && *p >= 0x20) {
        q0 = q;
        block = encoding::CharStartsOf(rules, p);
        if (block.next == 0) walkTo = q + encoding::walk::kStep;
      }
      if (q >= q0 && q < q0 + block.next) {
        const int at = KnownRun<Rules>{keyed, p - (q - q0), q0, block, static_cast<int>(q - q0)}.Place(row);
        q = q0 + at;
        if (row.full) {
          if (!full(q)) return;
          q = row.start;
          continue;
        }
        if (at == block.next) continue;
      }
    }
    // One character, whose entry may be unknown yet.
    if (q >= n) return void(onRow(row.start, Row{n, n + 1, false}));
    const unsigned char b = text[q];
    const int length = b < 0x80 ? 1 : rules.Length(text, q, n);  // ASCII is one character in every encoding
    const std::uint32_t key = Keys::Of(text, q, n, length);
    std::int32_t entry = key < Keys::kKeys ? keyed[key] : kUnmeasured;
    if (entry < 0) [[unlikely]] {
      // CR and LF are never in keyed_: a line break costs the common character no test.
      if (b == '\n' || b == '\r') {
        const Row ended = EndedByBreakAt(text, q);
        if (!next(ended)) return;
        q = ended.end;
        continue;
      }
      entry = MeasureKeyed<Rules>(measures, text, q, length, row.x);
      if (entry < 0) return void(onRow(row.start, Row{row.start, q, false}));
    }
    if (!row.Place(q, entry)) {
      if (!full(q)) return;
      q = row.start;
      continue;
    }
    q += length;
  }
}

// The rows after a row start (row `first`, in the span from `anchor`), given
// in order: each start that lies `spacing` or more past the last anchor
// becomes one.
struct WrapLayout::Run {
  Run(ByteOffset spacing, ByteOffset anchor, RowIndex first) : spacing(spacing), anchor(anchor), first(first) {}

  ByteOffset spacing;  // kAnchorBytes, or the layout's for tests
  ByteOffset anchor;
  RowIndex first;
  RowIndex rows = 0;  // after the first
  std::vector<ByteOffset> anchors;
  std::vector<ByteOffset> rowsBefore;  // each anchor's, counted from `first`

  void Add(ByteOffset start) {
    ++rows;
    if (start - anchor >= spacing) Anchor(start);
  }
  // The row just added becomes an anchor.
  void Anchor(ByteOffset start) {
    anchors.push_back(start);
    rowsBefore.push_back(rows);
    anchor = start;
  }
  RowIndex End() const { return first + 1 + rows; }  // the rows before what follows
};

void WrapLayout::Rebuild(std::string_view text, Encoding encoding, ByteOffset expected) {
  Forget();
  for (SpanRows& rows : spans_) rows.starts.reserve(static_cast<std::size_t>(2 * anchorBytes_ + 2));
  const auto length = static_cast<ByteOffset>(text.size());
  expected = std::max(expected, length);
  Run run{anchorBytes_, 0, 0};
  const auto room = static_cast<std::size_t>(expected / anchorBytes_ + 1);
  ReserveLarge(run.anchors, room);
  ReserveLarge(run.rowsBefore, room);
  GatherStarts(text, encoding, run);
  // Made whole, each held narrow while the text is expected to fit.
  const bool narrow = decltype(anchors_)::FitsNarrow(expected + 1);
  const auto hold = [&](const std::vector<ByteOffset>& inner, ByteOffset end) {
    std::vector<ByteOffset> all;
    all.reserve(inner.size() + 2);
    all.push_back(0);
    all.insert(all.end(), inner.begin(), inner.end());
    all.push_back(end);
    return narrow ? decltype(anchors_)(std::vector<std::uint32_t>(all.begin(), all.end()))
                  : decltype(anchors_)(std::move(all));
  };
  decltype(anchors_) anchors = hold(run.anchors, length);
  decltype(rowsBefore_) rows = hold(run.rowsBefore, run.End());
  anchors_ = std::move(anchors);
  rowsBefore_ = std::move(rows);
  changed_ = {};
  wrappedBytes_ += length;
}

template <class Bytes, class Add>
ByteOffset WrapLayout::ForEachRowStart(Measures& measures, const Bytes& text, Encoding encoding, ByteOffset from,
                                       ByteOffset to, Add&& add) const {
  return encoding::WithRules(encoding, [&](const auto& rules) {
    const std::int32_t* keyed = measurer_ ? KeyedFor(measures, encoding, rules) : nullptr;
    ByteOffset stop = to;
    LayRowsBy(rules, measures, keyed, text, from, [&](ByteOffset s, const Row& row) {
      if (row.end == s) {  // not measured here
        stop = s;
        return false;
      }
      if (row.end >= text.Length() && !row.paragraphEnd) return false;
      add(row.end);
      return row.end < to;  // a paragraph's start ends a row
    });
    return stop;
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

bool WrapLayout::StartSharing(std::string_view tail, Encoding encoding, ByteOffset from, unsigned busy) {
  const ByteView bytes = ViewOf(tail, from);
  std::vector<ByteOffset> ends = StretchEnds(bytes, from, bytes.Length(), kStretch);
  if (ends.size() == 1) return false;
  if (!helper_) helper_ = std::make_unique<Helper>();
  const unsigned others = std::max(1u, UsableCores()) - 1;  // cores besides this thread's
  const unsigned spare = others > busy ? others - busy : std::min(others, 1u);
  const std::size_t workers = std::min<std::size_t>({spare, kMostHelpers, ends.size() - 1});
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

WrapLayout::WrapLayout(ByteOffset anchorBytes) : anchorBytes_(anchorBytes) {}
WrapLayout::~WrapLayout() = default;
WrapLayout::WrapLayout(WrapLayout&&) noexcept = default;
WrapLayout& WrapLayout::operator=(WrapLayout&&) noexcept = default;

void WrapLayout::BeginAppend(const TextBuffer& text, ByteOffset added) {
  // The rows from the first whose layout read the old end are wrapped again.
  const RowAt at = RestartRow(text, text.Length() - added);
  const std::optional<std::string_view> tail = measurer_ ? text.Tail(at.start) : std::nullopt;
  const bool shared = tail && StartSharing(*tail, text.TextEncoding(), at.start, 1);
  begun_ = Begun{at, shared};
}

void WrapLayout::FinishAppend(const TextBuffer& text) {
  const Begun begun = *std::exchange(begun_, std::nullopt);
  const ByteOffset from = begun.at.start;
  Run run{anchorBytes_, anchors_.Start(begun.at.span), begun.at.row};
  const auto add = [&](ByteOffset s) { run.Add(s); };
  try {
    if (begun.shared) {
      JoinSharing(add);
    } else {
      WithBytes(text, from, [&](const auto& bytes) {
        ForEachRowStart(measures_, bytes, text.TextEncoding(), from, text.Length(), add);
      });
    }
    Splice(text, begun.at, run, anchors_.Partitions());
  } catch (...) {
    Forget();  // laid out from bytes that may be taken back
    throw;
  }
  wrappedBytes_ += text.Length() - from;
}

void WrapLayout::GatherStarts(std::string_view whole, Encoding encoding, Run& run) {
  const ByteView text = ViewOf(whole);
  const auto add = [&](ByteOffset start) { run.Add(start); };
  // The first MiB is wrapped here alone, which learns the advances of the
  // text's common characters; the rest is shared with the helper.
  constexpr ByteOffset kSampleBytes = ByteOffset{1} << 20;
  const ByteOffset n = text.Length();
  const ByteOffset sampled = measurer_ ? ParagraphAfter(text, std::min(n, kSampleBytes), n) : n;
  ForEachRowStart(measures_, text, encoding, 0, sampled, add);
  if (sampled < n) {
    if (StartSharing(whole.substr(static_cast<std::size_t>(sampled)), encoding, sampled, 0)) {
      JoinSharing(add);
    } else {
      ForEachRowStart(measures_, text, encoding, sampled, n, add);
    }
  }
}

void WrapLayout::BeginUpdate(const TextBuffer& text, ByteOffset pos, ByteOffset removed, ByteOffset inserted) {
  if (begun_) throw std::logic_error("WrapLayout: an update begun twice");
  Forget();  // laid out from the text before
  // Also while rows wait to be settled: the new rows follow from the last
  // one's start, as every row after the rows that wait follows from the one
  // before it, and the next Settle goes on through them until it is in step.
  if (removed == 0 && inserted > 0 && pos + inserted == text.Length()) BeginAppend(text, inserted);
}

void WrapLayout::CancelUpdate() {
  if (begun_ && begun_->shared) StopSharing();
  begun_.reset();
  Forget();
}

void WrapLayout::Update(const TextBuffer& text, ByteOffset pos, ByteOffset removed, ByteOffset inserted) {
  if (!begun_) BeginUpdate(text, pos, removed, inserted);
  if (begun_) return FinishAppend(text);
  // The anchors the shift drops are kept, to be put back if the re-wrap fails.
  const std::ptrdiff_t holding = anchors_.PartitionFromPosition(pos);
  const std::ptrdiff_t dropped = anchors_.PartitionFromPosition(pos + removed) - holding;
  std::vector<ByteOffset> anchors(static_cast<std::size_t>(dropped));
  std::vector<ByteOffset> rows(static_cast<std::size_t>(dropped));
  for (std::ptrdiff_t i = 0; i < dropped; ++i) {
    anchors[static_cast<std::size_t>(i)] = anchors_.Start(holding + 1 + i);
    rows[static_cast<std::size_t>(i)] = rowsBefore_.Start(holding + 1 + i);
  }
  const ChangedRange before = changed_;
  Shift(pos, removed, inserted);
  try {
    const ChangedRange left = Rewrap(text, {true, pos, pos + inserted, inserted - removed});
    // What waited before waits with this edit (Shift joined them).
    if (!before.any) {
      changed_ = left;
    } else if (left.any) {
      changed_.to = std::max(changed_.to, left.to);
    }
  } catch (...) {
    // The room the shift freed takes the anchors back.
    anchors_.Shift(holding, removed - inserted);
    anchors_.InsertPartitions(holding + 1, anchors);
    rowsBefore_.InsertPartitions(holding + 1, rows);
    changed_ = before;
    Forget();
    throw;
  }
}

void WrapLayout::Shift(ByteOffset pos, ByteOffset removed, ByteOffset inserted) {
  anchors_.Reserve(0, anchors_.Start(anchors_.Partitions()) + inserted - removed);
  Forget();
  // Anchors inside the removed bytes are gone, their rows counted in the
  // span before them; those after it move.
  const std::ptrdiff_t holding = anchors_.PartitionFromPosition(pos);
  const std::ptrdiff_t dropped = anchors_.PartitionFromPosition(pos + removed) - holding;
  anchors_.RemovePartitions(holding + 1, dropped);
  rowsBefore_.RemovePartitions(holding + 1, dropped);
  anchors_.Shift(holding, inserted - removed);
  changed_.Add(pos, removed, inserted);
}

void WrapLayout::Settle(const TextBuffer& text) {
  if (changed_.any) changed_ = Rewrap(text, changed_);
}

ChangedRange WrapLayout::Rewrap(const TextBuffer& text, ChangedRange changed) {
  const RowAt at = RestartRow(text, changed.from);
  Run run{anchorBytes_, anchors_.Start(at.span), at.row};
  const std::ptrdiff_t spans = anchors_.Partitions();
  std::ptrdiff_t next = at.span + 1;  // the first old anchor not passed
  ByteOffset wrapped = 0;
  for (ByteOffset start = at.start;;) {
    const Row row = WrapRow(text, start);
    wrapped += row.end - start;
    if (row.end >= text.Length() && !row.paragraphEnd) {
      next = spans;
      changed = {};
      break;
    }
    while (next < spans && anchors_.Start(next) < row.end) ++next;
    const bool inStep = next < spans && anchors_.Start(next) == row.end;
    if (inStep && row.end > changed.to) {
      changed = {};
      break;
    }
    run.Add(row.end);
    next += inStep;
    start = row.end;
    if (wrapped + anchorBytes_ >= kSettleBytes) {  // the rest waits, from this row on
      changed.from = start;
      changed.to = std::max(changed.to, start);
      wrapped += RunToAnchor(text, run, start, next);
      break;
    }
  }
  Splice(text, at, run, next);
  wrappedBytes_ += wrapped;
  return changed;
}

ByteOffset WrapLayout::RunToAnchor(const TextBuffer& text, Run& run, ByteOffset start, std::ptrdiff_t next) const {
  // The row at `start` begins a span, its rows laid out to the old anchor
  // `next` when it is near, else one row until the span is settled.
  if (run.anchor != start) run.Anchor(start);
  const bool last = next == anchors_.Partitions();
  const ByteOffset stop = last ? text.Length() : anchors_.Start(next);
  if (stop - start > anchorBytes_) return 0;
  ByteOffset s = start;
  for (;;) {
    const Row row = WrapRow(text, s);
    if (row.end <= s || !(row.end < stop || (last && row.end == stop && row.paragraphEnd))) break;
    run.Add(row.end);
    s = row.end;
  }
  return s - start;
}

WrapLayout::RowAt WrapLayout::RestartRow(const TextBuffer& text, ByteOffset pos) const {
  const std::ptrdiff_t span = anchors_.PartitionFromPosition(pos);
  const SpanRows& rows = RowsOf(text, span);
  const RowIndex k = std::max<RowIndex>(
      0, std::upper_bound(rows.starts.begin(), rows.starts.end(), pos) - rows.starts.begin() - 1);
  RowAt at{span, k, rows.first + k, rows.starts[static_cast<std::size_t>(k)]};
  while (at.row > 0) {
    const RowAt before = RowBefore(text, at);
    if (WrapRow(text, before.start).readEnd <= pos) break;
    at = before;
  }
  return at;
}

WrapLayout::RowAt WrapLayout::RowBefore(const TextBuffer& text, const RowAt& at) const {
  if (at.inSpan > 0) {
    const SpanRows& rows = RowsOf(text, at.span);
    return {at.span, at.inSpan - 1, at.row - 1, rows.starts[static_cast<std::size_t>(at.inSpan - 1)]};
  }
  const SpanRows& rows = RowsOf(text, at.span - 1);
  const RowIndex k = std::ssize(rows.starts) - 1;
  return {at.span - 1, k, rows.first + k, rows.starts.back()};
}

void WrapLayout::Splice(const TextBuffer& text, const RowAt& at, Run& run, std::ptrdiff_t next) {
  const RowIndex grown = run.End() - rowsBefore_.Start(next);
  for (ByteOffset& rows : run.rowsBefore) rows += run.first;
  const auto added = std::ssize(run.anchors);
  anchors_.Reserve(added, text.Length());
  rowsBefore_.Reserve(added, RowCount() + std::max<RowIndex>(0, grown));
  // Taken over by steps that cannot fail.
  anchors_.RemovePartitions(at.span + 1, next - at.span - 1);
  rowsBefore_.RemovePartitions(at.span + 1, next - at.span - 1);
  anchors_.InsertPartitions(at.span + 1, run.anchors);
  rowsBefore_.InsertPartitions(at.span + 1, run.rowsBefore);
  rowsBefore_.Shift(at.span + added, grown);
  const ByteOffset appended = text.Length() - anchors_.Start(anchors_.Partitions());
  if (appended != 0) anchors_.Shift(anchors_.Partitions() - 1, appended);
  Forget();
}

void WrapLayout::Forget() const {
  for (SpanRows& rows : spans_) rows.span = -1;
}

const WrapLayout::SpanRows& WrapLayout::RowsOf(const TextBuffer& text, std::ptrdiff_t span) const {
  if (spans_[0].span == span) return spans_[0];
  // The other one, or laid out in place of it: the one just used is kept.
  std::swap(spans_[0], spans_[1]);
  if (spans_[0].span != span) LayOut(text, spans_[0], span);
  return spans_[0];
}

void WrapLayout::LayOut(const TextBuffer& text, SpanRows& rows, std::ptrdiff_t span) const {
  rows.span = -1;
  rows.first = rowsBefore_.Start(span);
  rows.count = rowsBefore_.Start(span + 1) - rows.first;
  rows.anchor = anchors_.Start(span);
  rows.end = anchors_.Start(span + 1);
  rows.last = span + 1 == anchors_.Partitions();
  rows.starts.clear();
  const ByteOffset n = text.Length();
  const ByteOffset stop = std::min(rows.end, n);
  const ByteOffset from = std::min(rows.anchor, n);
  rows.starts.push_back(from);
  // A row's end starts the next row of the span before the span's end; in
  // the last one, also at the end after a final line break.
  const auto inSpan = [&](const Row& row, ByteOffset start) {
    return row.end > start && (row.end < stop || (rows.last && row.end == n && row.paragraphEnd));
  };
  if (rows.count > 1) {
    WithBytes(text, from, [&](const auto& bytes) {
      encoding::WithRules(text.TextEncoding(), [&](const auto& rules) {
        const std::int32_t* keyed = measurer_ ? KeyedFor(measures_, text.TextEncoding(), rules) : nullptr;
        for (ByteOffset s = from; std::ssize(rows.starts) < rows.count;) {
          const Row row = measurer_ ? WrapRowBy(rules, measures_, keyed, bytes, s) : ParagraphRow(bytes, s, stop);
          if (!inSpan(row, s)) break;
          rows.starts.push_back(row.end);
          s = row.end;
        }
      });
    });
  }
  rows.span = span;
}

void WrapLayout::Check(const TextBuffer& text) const {
  anchors_.Check();
  rowsBefore_.Check();
  const auto fail = [](const std::string& what) { throw std::logic_error("WrapLayout: " + what); };
  if (begun_) fail("an update begun and not finished");
  const std::ptrdiff_t spans = anchors_.Partitions();
  if (anchors_.Start(0) != 0 || anchors_.Start(spans) != text.Length()) fail("the anchors do not span the text");
  if (rowsBefore_.Partitions() != spans || rowsBefore_.Start(0) != 0) fail("the rows do not follow the anchors");
  // Each span laid out afresh holds the rows it counts; settled, they are
  // those of a fresh wrap of the whole.
  SpanRows rows;
  ByteOffset fresh = 0;  // the next row's start in a fresh wrap, or -1 after the last
  for (std::ptrdiff_t span = 0; span < spans; ++span) {
    if (span + 1 < spans && anchors_.Start(span + 1) <= anchors_.Start(span)) {
      fail("anchor " + std::to_string(span + 1) + " lies no later than the one before");
    }
    LayOut(text, rows, span);
    if (std::ssize(rows.starts) != rows.count) fail("span " + std::to_string(span) + " holds other rows than it counts");
    if (!Settled()) continue;
    for (const ByteOffset start : rows.starts) {
      if (start != fresh) fail("row " + std::to_string(rows.first) + "+ differs from a fresh wrap");
      const Row row = WrapRow(text, start);
      fresh = row.end >= text.Length() && !row.paragraphEnd ? -1 : row.end;
    }
  }
  if (Settled() && fresh != -1) fail("fewer rows than a fresh wrap");
}

RowIndex WrapLayout::RowFromOffset(const TextBuffer& text, ByteOffset pos) const {
  const SpanRows* rows = nullptr;
  for (const SpanRows& kept : spans_) {
    if (kept.span >= 0 && kept.anchor <= pos && (pos < kept.end || kept.last)) rows = &kept;
  }
  if (!rows) rows = &RowsOf(text, anchors_.PartitionFromPosition(pos));
  const auto k = std::upper_bound(rows->starts.begin(), rows->starts.end(), pos) - rows->starts.begin() - 1;
  return rows->first + std::max<RowIndex>(0, k);
}

ByteOffset WrapLayout::RowStart(const TextBuffer& text, RowIndex row) const {
  row = std::clamp<RowIndex>(row, 0, RowCount() - 1);
  const SpanRows* rows = nullptr;
  for (const SpanRows& kept : spans_) {
    if (kept.span >= 0 && kept.first <= row && row < kept.first + kept.count) rows = &kept;
  }
  if (!rows) rows = &RowsOf(text, rowsBefore_.PartitionFromPosition(row));
  return rows->starts[static_cast<std::size_t>(std::min<RowIndex>(row - rows->first, std::ssize(rows->starts) - 1))];
}

ByteOffset WrapLayout::RowEnd(const TextBuffer& text, RowIndex row) const {
  row = std::clamp<RowIndex>(row, 0, RowCount() - 1);
  const ByteOffset start = RowStart(text, row);
  ByteOffset end = std::min(row + 1 < RowCount() ? RowStart(text, row + 1) : text.Length(), text.Length());
  // Only a paragraph's last row ends in a line break.
  if (end > start && text[end - 1] == '\n') --end;
  if (end > start && text[end - 1] == '\r') --end;
  return end;
}

template <class Bytes>
auto WrapLayout::WalkRow(const Bytes& text, RowIndex row) const {
  const auto advanceOf = [this](CharCode code) { return measurer_ ? Advance(measures_, code) : 0; };
  return RowWalker(text.TextEncoding(), text, RowStart(text, row), RowEnd(text, row), measurer_ ? tabWidth_ : 0,
                   advanceOf);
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
