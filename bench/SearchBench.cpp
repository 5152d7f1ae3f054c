// Find and replace on large documents, through the search loops and the edit
// model as the main window runs them: display lines wrapped at a width, and
// after every selection change the queries of the status refresh.
//
//   BM_ReplaceAll/10, /100 ... one Replace All run over a 10 MB and a 100 MB
//                              document with one match every 100 bytes
//                              (100,000 and 1,000,000); the two times should
//                              stand about 10 to 1.
//   BM_FindNextToEnd ......... Find Next from the top of 100 MB to the only
//                              match, at the very end; its first byte is the
//                              hiragana lead byte, found every few bytes.
//   BM_MemchrScan ............ memchr over the same bytes for a byte that is
//                              not there: the memory scan to compare with.
//   BM_ReplaceAllShapes ...... Replace All on 1 MB and 3 MB documents of one
//                              paragraph next to their twins with a line
//                              break every 40-120 bytes: the prose above
//                              (置換 -> 置き換え) and JSON-like records
//                              ("abc" -> "abcd"); the two shapes of one size
//                              should take about the same time.
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "Cp932Codec.h"
#include "EditModel.h"
#include "FixedWidths.h"
#include "Search.h"
#include "StatusTexts.h"

namespace tekpal {
namespace {

constexpr ByteOffset kMatchSpacing = 100;

LeadByteSet Cp932LeadBytes() {
  LeadByteSet set;
  for (int b = 0x81; b <= 0x9F; ++b) set.set(b);
  for (int b = 0xE0; b <= 0xFC; ++b) set.set(b);
  return set;
}

// Full-width characters 16 px, half-width 8 px.
class FontWidths : public WidthMeasurer {
 public:
  Pixels Advance(CharCode code) const override { return testing::IsFullWidth(code) ? 16 : 8; }
  Pixels TabWidth() const override { return 48; }
};
const FontWidths kWidths;

const std::string kFindText = cp932::Encode(U"置換");
const std::string kReplaceText = cp932::Encode(U"置き換え");
// Shares its first bytes with words of the text ("して"), so candidates abound.
const std::string kLastWord = cp932::Encode(U"しました");

// Japanese prose from a small vocabulary, lines of 40-120 bytes, of `size`
// bytes or a little more. With `findEvery`, kFindText stands once in each
// stretch of that many bytes; none of the words holds it or kLastWord.
struct Prose {
  std::string text;
  long long finds = 0;
};
Prose MakeProse(ByteOffset size, ByteOffset findEvery, bool lineBreaks = true) {
  static const char32_t* const kWords[] = {
      U"文書", U"です", U"ます", U"テキスト", U"エディタ", U"の", U"を", U"に", U"は", U"、", U"。", U"日本語",
      U"文字", U"行", U"ファイル", U"編集", U"保存", U"して", U"いる", U"が", U"size", U" ", U"100", U"ｶﾅ"};
  std::vector<std::string> words;
  for (const char32_t* word : kWords) words.push_back(cp932::Encode(word));
  std::mt19937 rng(932);
  std::uniform_int_distribution<std::size_t> pick(0, words.size() - 1);
  std::uniform_int_distribution<ByteOffset> lineLength(40, 120);
  Prose prose;
  std::string& out = prose.text;
  out.reserve(size + 256);
  ByteOffset lineEnd = lineLength(rng), nextFind = findEvery / 2;
  while (static_cast<ByteOffset>(out.size()) < size) {
    if (findEvery > 0 && static_cast<ByteOffset>(out.size()) >= nextFind) {
      out += kFindText;
      nextFind += findEvery;
      ++prose.finds;
    }
    out += words[pick(rng)];
    if (lineBreaks && static_cast<ByteOffset>(out.size()) >= lineEnd) {
      out += "\r\n";
      lineEnd = static_cast<ByteOffset>(out.size()) + lineLength(rng);
    }
  }
  return prose;
}

const Prose& Document(int megabytes) {
  static std::map<int, Prose> documents;
  Prose& prose = documents[megabytes];
  if (prose.text.empty()) prose = MakeProse(static_cast<ByteOffset>(megabytes) << 20, kMatchSpacing);
  return prose;
}

// The model as the edit area keeps it, running the status refresh's queries
// after every selection change.
struct Editor {
  explicit Editor(std::string text) : model(Cp932LeadBytes()) {
    model.SetWrap(&kWidths, 650);
    model.SetText(std::move(text));
    model.SetTextLimit(EditModel::kRaisedTextLimit);
    model.SetObserver({[this] { Refresh(); }, {}, {}, {}, {}});
  }
  void Refresh() {
    const ByteOffset start = model.SelectionStart();
    const RowIndex line = model.RowFromOffset(start);
    benchmark::DoNotOptimize(LinePanelText(line, start - model.RowStart(line)));
    benchmark::DoNotOptimize(OffsetPanelText(true, model.CountCharacters(start)));
    benchmark::DoNotOptimize(CounterFor(true, model.CountCharacters(model.Length())));
  }
  EditModel model;
};

class QuietView : public SearchView {
 public:
  void ScrollCaretIntoView() override {}
  void FocusEditArea() override {}
  void ShowNotice(SearchNotice, long long count) override { replaced = count; }
  long long replaced = -1;
};

// Replace All runs over a fresh editor of `document`, timed without the load.
void TimeReplaceAll(benchmark::State& state, const Prose& document, const std::string& findText,
                    const std::string& replaceText) {
  QuietView view;
  for (auto _ : state) {
    state.PauseTiming();
    Editor editor(document.text);
    state.ResumeTiming();
    ReplaceAll(editor.model, view, findText, replaceText);
  }
  if (view.replaced != document.finds) state.SkipWithError("the count is not the number of matches");
}

void BM_ReplaceAll(benchmark::State& state) {
  const Prose& document = Document(static_cast<int>(state.range(0)));
  TimeReplaceAll(state, document, kFindText, kReplaceText);
  state.counters["replaced"] = static_cast<double>(document.finds);
  state.counters["nsPerByte"] = benchmark::Counter(static_cast<double>(document.text.size()),
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReplaceAll)->Arg(10)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);

// JSON-like records of about 60 bytes, each holding "abc" once, as one line
// or with a line break after every record.
Prose MakeRecords(ByteOffset size, bool lineBreaks) {
  Prose records;
  std::string& out = records.text;
  out.reserve(size + 128);
  out += '[';
  for (long long id = 0; static_cast<ByteOffset>(out.size()) < size; ++id, ++records.finds) {
    out += "{\"id\":" + std::to_string(id) + ",\"abc\":true,\"name\":\"record\",\"tags\":[1,2,3]},";
    if (lineBreaks) out += "\r\n";
  }
  out += ']';
  return records;
}

struct Shape {
  const char* name;
  bool records;
  bool lineBreaks;
};
constexpr Shape kShapes[] = {
    {"prose-lines", false, true},
    {"prose-one-line", false, false},
    {"records-lines", true, true},
    {"records-one-line", true, false},
};

void BM_ReplaceAllShapes(benchmark::State& state) {
  const Shape& shape = kShapes[state.range(1)];
  const ByteOffset size = state.range(0) << 20;
  const Prose document = shape.records ? MakeRecords(size, shape.lineBreaks)
                                       : MakeProse(size, kMatchSpacing, shape.lineBreaks);
  TimeReplaceAll(state, document, shape.records ? "abc" : kFindText, shape.records ? "abcd" : kReplaceText);
  state.SetLabel(shape.name);
}
BENCHMARK(BM_ReplaceAllShapes)
    ->ArgsProduct({{1, 3}, {0, 1, 2, 3}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

const std::string& LastWordDocument() {
  static const std::string text = MakeProse(100 << 20, 0).text + kLastWord;
  return text;
}

void BM_FindNextToEnd(benchmark::State& state) {
  Editor editor(LastWordDocument());
  QuietView view;
  for (auto _ : state) {
    editor.model.SetSelectionStart(0);
    FindNext(editor.model, view, kLastWord);
  }
  if (editor.model.SelectionStart() + editor.model.SelectionLength() != editor.model.Length()) {
    state.SkipWithError("the match at the end was not selected");
  }
  state.SetBytesProcessed(state.iterations() * editor.model.Length());
}
BENCHMARK(BM_FindNextToEnd)->Unit(benchmark::kMillisecond);

void BM_MemchrScan(benchmark::State& state) {
  const std::string& text = LastWordDocument();
  for (auto _ : state) benchmark::DoNotOptimize(std::memchr(text.data(), 0xFF, text.size()));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_MemchrScan)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tekpal

BENCHMARK_MAIN();
