// The edit model on large documents: load, the selection-change refresh,
// typing, an edit in a run of lead bytes, re-wrapping, search, a Replace
// All pass, and the manuscript counts (laid out whole after a load, kept
// while typing); the load, refresh, typing and re-wrap also for the same text in
// EUC-JP and UTF-8 (compare their bytes per second). Generated text is
// written once to /tmp and read back with one read call, as a file load is.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <tuple>

#include "ConvertEncoding.h"
#include "EditModel.h"
#include "FixedWidths.h"
#include "ManuscriptIndex.h"
#include "TextBuffer.h"

namespace tekpal {
namespace {

constexpr Pixels kWidth = 650;

// A proportional Japanese font: full-width 16 px, half-width 8 px.
class FontWidths : public WidthMeasurer {
 public:
  Pixels Advance(CharCode code) const override { return testing::IsFullWidth(code) ? 16 : 8; }
  Pixels TabWidth() const override { return 48; }
};

LeadByteSet Cp932LeadBytes() {
  LeadByteSet set;
  for (int b = 0x81; b <= 0x9F; ++b) set.set(b);
  for (int b = 0xE0; b <= 0xFC; ++b) set.set(b);
  return set;
}

// Japanese-like prose: hiragana-heavy runs with kanji, katakana, punctuation
// and some ASCII words; paragraphs of 20-200 bytes ended by `lineBreak` and
// some blank lines, or one paragraph when `paragraphs` is false.
std::string Prose(std::size_t size, bool paragraphs, unsigned seed, std::string_view lineBreak) {
  std::mt19937 rng(seed);
  std::string out;
  out.reserve(size + 256);
  const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
  std::size_t paragraphEnd = out.size() + pick(20, 200);
  while (out.size() < size) {
    const int kind = pick(0, 99);
    if (kind < 50) {  // hiragana
      out += '\x82';
      out += static_cast<char>(pick(0x9F, 0xF1));
    } else if (kind < 75) {  // kanji
      out += static_cast<char>(pick(0x88, 0x9F));
      out += static_cast<char>(pick(0x80, 0xFC));
    } else if (kind < 85) {  // katakana
      out += '\x83';
      out += static_cast<char>(pick(0x40, 0x7E));
    } else if (kind < 91) {  // 、 or 。
      out += '\x81';
      out += kind < 88 ? '\x41' : '\x42';
    } else {  // an ASCII word and a space
      for (int i = pick(2, 8); i > 0; --i) out += static_cast<char>(pick('a', 'z'));
      out += ' ';
    }
    if (paragraphs && out.size() >= paragraphEnd) {
      out += lineBreak;
      if (pick(0, 9) == 0) out += lineBreak;
      paragraphEnd = out.size() + pick(20, 200);
    }
  }
  return out;
}

std::string ReadFile(const std::string& path);

constexpr const char* kEncodingSuffixes[] = {"", "-eucjp", "-utf8"};

// The Shift_JIS prose of `size` bytes with CR LF line breaks, or with LF
// when `lf`; or the same text converted to `encoding`.
std::string FilePath(std::size_t size, bool paragraphs, Encoding encoding = Encoding::kShiftJis, bool lf = false) {
  const std::string path = "/tmp/tekpal-bench-" + std::to_string(size >> 20) +
                           (paragraphs ? (lf ? "mb-lf" : "mb") : "mb-paragraph") +
                           kEncodingSuffixes[static_cast<int>(encoding)] + ".txt";
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    const std::string text =
        encoding == Encoding::kShiftJis
            ? Prose(size, paragraphs, 932, lf ? "\n" : "\r\n")
            : ConvertEncoding(ReadFile(FilePath(size, paragraphs, Encoding::kShiftJis, lf)), Encoding::kShiftJis, encoding)
                  .bytes;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::abort();
    ::close(fd);
  }
  return path;
}

std::string ReadFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0) std::abort();
  std::string bytes;
  bytes.resize(st.st_size);
  if (::read(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
  ::close(fd);
  return bytes;
}

const FontWidths kWidths;

Encoding EncodingArg(std::int64_t arg) { return static_cast<Encoding>(arg); }

// One loaded model per document, shared by the benchmarks that edit it.
EditModel& Loaded(std::size_t size, bool paragraphs, Encoding encoding = Encoding::kShiftJis) {
  static std::map<std::tuple<std::size_t, bool, Encoding>, std::unique_ptr<EditModel>> models;
  auto& model = models[{size, paragraphs, encoding}];
  if (!model) {
    model = std::make_unique<EditModel>(Cp932LeadBytes());
    model->SetWrap(&kWidths, kWidth);
    model->SetText(ReadFile(FilePath(size, paragraphs, encoding)), encoding, LineBreak::kCrLf);
    model->SetTextLimit(EditModel::kRaisedTextLimit);
  }
  return *model;
}

void BM_ReadFile(benchmark::State& state) {
  const std::string path = FilePath(state.range(0) << 20, true);
  for (auto _ : state) benchmark::DoNotOptimize(ReadFile(path));
  state.SetBytesProcessed(state.iterations() * (state.range(0) << 20));
}
BENCHMARK(BM_ReadFile)->Arg(100)->Unit(benchmark::kMillisecond);

// Read, then SetText with every index and the display lines built; the
// second argument the encoding (0 Shift_JIS, 1 EUC-JP, 2 UTF-8), the third 1
// for LF line breaks in place of CR LF.
void BM_Load(benchmark::State& state) {
  const Encoding encoding = EncodingArg(state.range(1));
  const bool lf = state.range(2) != 0;
  const std::string path = FilePath(state.range(0) << 20, true, encoding, lf);
  std::int64_t bytes = 0;
  for (auto _ : state) {
    EditModel model(Cp932LeadBytes());
    model.SetWrap(&kWidths, kWidth);
    model.SetText(ReadFile(path), encoding, lf ? LineBreak::kLf : LineBreak::kCrLf);
    bytes = model.Length();
    benchmark::DoNotOptimize(model.LineTextRowCount());
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  rusage usage;
  ::getrusage(RUSAGE_SELF, &usage);
  state.counters["peakRssMB"] = usage.ru_maxrss / 1024.0;
}
BENCHMARK(BM_Load)
    ->Args({100, 0, 0})
    ->Args({100, 1, 0})
    ->Args({100, 2, 0})
    ->Args({100, 0, 1})
    ->Unit(benchmark::kMillisecond);

// The text's indexes alone (blocks, line breaks, characters by the counting
// rule; then the shown characters), built from the bytes read; arguments as
// for BM_Load.
void BM_IndexText(benchmark::State& state) {
  const Encoding encoding = EncodingArg(state.range(1));
  const std::string bytes = ReadFile(FilePath(state.range(0) << 20, true, encoding));
  for (auto _ : state) {
    TextBuffer text(encoding, Cp932LeadBytes(), EditModel::kBlockSize);
    text.SetText(bytes);
    benchmark::DoNotOptimize(text.CountShownCharacters(text.Length()));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_IndexText)->Args({100, 0})->Args({100, 1})->Args({100, 2})->Unit(benchmark::kMillisecond);

// The same indexes kept as a load appends 1 MiB pieces to a text with room
// for them all (the window thread's share of a long open, beside the copy);
// arguments as for BM_IndexText.
void BM_IndexAppends(benchmark::State& state) {
  const Encoding encoding = EncodingArg(state.range(1));
  const std::string bytes = ReadFile(FilePath(state.range(0) << 20, true, encoding));
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  for (auto _ : state) {
    std::string first = bytes.substr(0, kPiece);
    first.reserve(bytes.size() + 4096);
    TextBuffer text(encoding, Cp932LeadBytes(), EditModel::kBlockSize);
    text.SetText(std::move(first));
    for (std::size_t at = kPiece; at < bytes.size(); at += kPiece) {
      text.Replace(text.Length(), 0, std::string_view(bytes).substr(at, kPiece));
    }
    benchmark::DoNotOptimize(text.CountCharacters(text.Length()));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_IndexAppends)->Args({100, 0})->Args({100, 1})->Args({100, 2})->Unit(benchmark::kMillisecond);

// A progressive open's model work: the first MiB set, then each next MiB
// appended as a load's pieces come (indexed, and wrapped on two threads);
// arguments as for BM_Load, the third 0 for one paragraph without a line
// break, the fourth 1 for a key typed at the start once a third is in. The
// slowest piece (or key) is what a turn of the window's loop may wait.
void BM_LoadInPieces(benchmark::State& state) {
  const Encoding encoding = EncodingArg(state.range(1));
  const std::string bytes = ReadFile(FilePath(state.range(0) << 20, state.range(2) != 0, encoding));
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  double slowest = 0;
  const auto timed = [&](auto&& step) {
    const auto start = std::chrono::steady_clock::now();
    step();
    slowest = std::max(slowest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  };
  for (auto _ : state) {
    EditModel model(Cp932LeadBytes());
    model.SetWrap(&kWidths, kWidth);
    model.SetTextLimit(EditModel::kRaisedTextLimit);
    std::string first = bytes.substr(0, kPiece);
    first.reserve(bytes.size() + 4096);
    model.SetText(std::move(first), encoding, LineBreak::kCrLf);
    for (std::size_t at = kPiece; at < bytes.size(); at += kPiece) {
      if (state.range(3) != 0 && at / kPiece == bytes.size() / kPiece / 3) {
        model.SetSelectionStart(0);
        timed([&] { model.Type("x"); });
      }
      timed([&] { model.AppendLoaded(std::string_view(bytes).substr(at, kPiece)); });
    }
    benchmark::DoNotOptimize(model.LineTextRowCount());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
  state.counters["slowestPieceMs"] = slowest;
}
BENCHMARK(BM_LoadInPieces)
    ->Args({100, 0, 1, 0})
    ->Args({100, 1, 1, 0})
    ->Args({100, 2, 1, 0})
    ->Args({100, 0, 0, 0})
    ->Args({100, 2, 0, 0})
    ->Args({100, 0, 1, 1})
    ->Args({100, 0, 0, 1})
    ->Unit(benchmark::kMillisecond);

// The queries behind one selection-change refresh, at carets spread over the text.
void BM_SelectionRefresh(benchmark::State& state) {
  EditModel& model = Loaded(state.range(0) << 20, state.range(1), EncodingArg(state.range(2)));
  std::mt19937 rng(1);
  std::vector<ByteOffset> carets(256);
  for (ByteOffset& caret : carets) caret = std::uniform_int_distribution<ByteOffset>(0, model.Length())(rng);
  std::size_t i = 0;
  for (auto _ : state) {
    const ByteOffset caret = carets[i++ % carets.size()];
    benchmark::DoNotOptimize(model.CountCharacters(model.Length()));
    benchmark::DoNotOptimize(model.CountCharacters(caret));
    benchmark::DoNotOptimize(model.RowStart(model.RowFromOffset(caret)));
  }
}
BENCHMARK(BM_SelectionRefresh)
    ->Args({1, 1, 0})
    ->Args({100, 1, 0})
    ->Args({20, 0, 0})
    ->Args({100, 1, 1})
    ->Args({100, 1, 2})
    ->Unit(benchmark::kMicrosecond);

// Typing one character in the middle, the paragraph re-wrapped each time.
void BM_TypeInMiddle(benchmark::State& state) {
  const Encoding encoding = EncodingArg(state.range(2));
  EditModel& model = Loaded(state.range(0) << 20, state.range(1), encoding);
  const std::string a = ConvertEncoding("\x82\xA0", Encoding::kShiftJis, encoding).bytes;  // あ
  model.SetSelectionStart(model.Length() / 2);
  model.Type(a);  // steady state: the gap is at the caret, the typing run open
  for (auto _ : state) model.Type(a);
}
BENCHMARK(BM_TypeInMiddle)
    ->Args({100, 1, 0})
    ->Args({20, 0, 0})
    ->Args({100, 1, 1})
    ->Args({100, 1, 2})
    ->Args({20, 0, 2})
    ->Unit(benchmark::kMicrosecond);

// Typing one letter in the middle of one line of letters and digits without
// a line break or a break opportunity (as base64 is): every row break after
// the caret moves, so the rows are re-wrapped a slice at a time
// (EditModel::SettleRows), not to the paragraph's end at each key.
void BM_TypeInUnbrokenLine(benchmark::State& state) {
  static EditModel* model = [&] {
    std::mt19937 rng(1);
    std::string text(static_cast<std::size_t>(state.range(0)) << 20, 'a');
    for (char& c : text) c = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"[rng() % 62];
    auto* loaded = new EditModel(Cp932LeadBytes());
    loaded->SetWrap(&kWidths, kWidth);
    loaded->SetText(std::move(text), Encoding::kShiftJis, LineBreak::kCrLf);
    loaded->SetTextLimit(EditModel::kRaisedTextLimit);
    loaded->SetSelectionStart(loaded->Length() / 2);
    loaded->Type("x");  // steady state: the gap is at the caret
    return loaded;
  }();
  for (auto _ : state) model->Type("x");
}
BENCHMARK(BM_TypeInUnbrokenLine)->Arg(100)->Unit(benchmark::kMicrosecond);

// A lone lead byte put in the middle of a document made only of lead bytes
// (Shift_JIS 0x88; in EUC-JP 0xA4, as a line of Japanese text is):
// every character after it now begins one byte later, to the end of the run.
// Unwrapped, since every later display line would then start a byte later.
void BM_EditInLeadRun(benchmark::State& state) {
  const Encoding encoding = EncodingArg(state.range(1));
  const char lead = encoding == Encoding::kShiftJis ? '\x88' : '\xA4';
  EditModel model(Cp932LeadBytes());
  model.SetText(std::string(static_cast<std::size_t>(state.range(0)) << 20, lead), encoding, LineBreak::kCrLf);
  model.SetTextLimit(EditModel::kRaisedTextLimit);
  for (auto _ : state) {
    model.SetSelectionStart(model.Length() / 2);
    model.ReplaceSelection(std::string(1, lead));
    benchmark::DoNotOptimize(model.CountCharacters(model.Length()));
  }
}
BENCHMARK(BM_EditInLeadRun)->Args({10, 0})->Args({10, 1})->Unit(benchmark::kMicrosecond);

void BM_Rewrap(benchmark::State& state) {
  EditModel& model = Loaded(state.range(0) << 20, true, EncodingArg(state.range(1)));
  Pixels width = kWidth;
  for (auto _ : state) model.SetWrap(&kWidths, width ^= 16);
  state.counters["nsPerByte"] = benchmark::Counter(static_cast<double>(model.Length()),
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
  model.SetWrap(&kWidths, kWidth);
}
BENCHMARK(BM_Rewrap)->Args({100, 0})->Args({100, 1})->Args({100, 2})->Unit(benchmark::kMillisecond);

// The same over real text: the files of TEKPAL_CORPUS, the folder that
// shared/bench/make-corpus.sh fills. On one core (taskset -c N) the wrap is not
// shared: the loop alone.
void BM_RewrapCorpus(benchmark::State& state) {
  static const struct {
    const char* file;
    Encoding encoding;
  } kFiles[] = {{"sjis-100m.txt", Encoding::kShiftJis},
                {"eucjp-lf-100m.txt", Encoding::kEucJp},
                {"utf8-lf-100m.txt", Encoding::kUtf8},
                {"sjis-longline-20m.txt", Encoding::kShiftJis}};
  const auto& [file, encoding] = kFiles[state.range(0)];
  const char* folder = std::getenv("TEKPAL_CORPUS");
  const std::string path = std::string(folder ? folder : "") + "/" + file;
  struct stat st;
  if (!folder || ::stat(path.c_str(), &st) != 0) return state.SkipWithError(("no " + path).c_str());
  EditModel model(Cp932LeadBytes());
  model.SetText(ReadFile(path), encoding, LineBreak::kCrLf);
  model.SetTextLimit(EditModel::kRaisedTextLimit);
  Pixels width = kWidth;
  for (auto _ : state) model.SetWrap(&kWidths, width ^= 16);
  state.SetLabel(file);
  state.counters["nsPerByte"] = benchmark::Counter(static_cast<double>(model.Length()),
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}
BENCHMARK(BM_RewrapCorpus)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// A needle whose first byte (the hiragana lead byte) is everywhere but which
// never matches, against a memchr scan for that byte over the same text.
const std::string kNeedle = "\x82\xA0\x82\xA0\x82\xA0Q";

void BM_FindForward(benchmark::State& state) {
  EditModel& model = Loaded(100 << 20, true);
  for (auto _ : state) benchmark::DoNotOptimize(model.FindForward(kNeedle, 0, model.Length()));
}
BENCHMARK(BM_FindForward)->Unit(benchmark::kMillisecond);

void BM_MemchrScan(benchmark::State& state) {
  const std::string text = ReadFile(FilePath(100 << 20, true));
  for (auto _ : state) {
    std::size_t hits = 0;
    for (const char* p = text.data(); (p = static_cast<const char*>(std::memchr(p, kNeedle[0], text.data() + text.size() - p)));
         ++p) {
      ++hits;
    }
    benchmark::DoNotOptimize(hits);
  }
}
BENCHMARK(BM_MemchrScan)->Unit(benchmark::kMillisecond);

// Replace All: every "、" by "，" through find, select and replace, in one pass.
void BM_ReplaceAll(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    EditModel model(Cp932LeadBytes());
    model.SetWrap(&kWidths, kWidth);
    model.SetText(ReadFile(FilePath(100 << 20, true)));
    state.ResumeTiming();
    std::int64_t count = 0;
    for (ByteOffset pos = 0; (pos = model.FindForward("\x81\x41", pos, model.Length())) >= 0; pos += 2, ++count) {
      model.SetSelectionStart(pos);
      model.SetSelectionLength(2);
      model.ReplaceSelection("\x81\x43");
    }
    state.counters["replaced"] = static_cast<double>(count);
  }
}
BENCHMARK(BM_ReplaceAll)->Iterations(1)->Unit(benchmark::kMillisecond);

// The manuscript figures of a freshly loaded text: all of it laid out on
// several threads, as the first refresh after an open does.
void BM_ManuscriptAfterLoad(benchmark::State& state) {
  EditModel& model = Loaded(state.range(0) << 20, state.range(1), EncodingArg(state.range(2)));
  for (auto _ : state) {
    ManuscriptIndex index(model, 20);
    benchmark::DoNotOptimize(index.Whole());
  }
}
BENCHMARK(BM_ManuscriptAfterLoad)
    ->Args({100, 1, 0})
    ->Args({100, 1, 1})
    ->Args({100, 1, 2})
    ->Args({20, 0, 0})
    ->Unit(benchmark::kMillisecond);

// The counting alone, on one thread: the manuscript figures of the whole
// text; arguments the size in MiB and the encoding (0 Shift_JIS, 1 EUC-JP, 2 UTF-8).
void BM_ManuscriptCount(benchmark::State& state) {
  EditModel& model = Loaded(state.range(0) << 20, true, EncodingArg(state.range(1)));
  const std::string_view text = model.Contiguous();
  for (auto _ : state) benchmark::DoNotOptimize(CountManuscript(text, model.TextEncoding(), 20));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ManuscriptCount)->Args({100, 0})->Args({100, 1})->Args({100, 2})->Unit(benchmark::kMillisecond);

// A character typed at the end and taken back, the index following each
// edit and the panel's figures read after it, of the text and of all of it selected.
void BM_ManuscriptWhileTyping(benchmark::State& state) {
  EditModel& model = Loaded(state.range(0) << 20, true);
  ManuscriptIndex index(model, 20);
  EditModel::Observer observer;
  observer.textChanged = [&](ByteOffset from, ByteOffset removed, ByteOffset inserted) {
    index.TextChanged(from, removed, inserted);
  };
  model.SetObserver(std::move(observer));
  benchmark::DoNotOptimize(index.Whole());
  model.SetSelectionStart(model.Length());
  for (auto _ : state) {
    model.Type("\x82\xA0");
    benchmark::DoNotOptimize(index.Whole());
    benchmark::DoNotOptimize(index.Selected(0, model.Length()));
    model.DeleteBackward();
    benchmark::DoNotOptimize(index.Whole());
  }
  model.SetObserver({});
}
BENCHMARK(BM_ManuscriptWhileTyping)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tekpal

BENCHMARK_MAIN();
