// Every edit is all or nothing when an allocation fails part-way: each edit
// kind is run once to count its allocations, then again failing from the
// first, the second, ... of them on (this program replaces the global
// operator new).
// After each failure the model passes its own checks and its text, selection,
// undo history, modified flag, format and rows are those from before; an edit
// that gets past the failure ends as the edit run without one.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "EditModel.h"
#include "FixedWidths.h"
#include "TestText.h"
#include "TextBuffer.h"
#include "WrapLayout.h"

namespace {

// While gArmed, allocations are counted, and those from the one numbered
// gFailAt on (from 1; 0: none) fail, as when memory has run out: so what an
// edit does to recover from the first failure must not allocate either.
std::atomic<bool> gArmed{false};
std::atomic<long> gCount{0};
std::atomic<long> gFailAt{0};

}  // namespace

// Out of line, where the compiler cannot pair the malloc and free inside them with new and delete.
[[gnu::noinline]] void* operator new(std::size_t size) {
  if (gArmed.load(std::memory_order_relaxed)) {
    const long n = gCount.fetch_add(1, std::memory_order_relaxed) + 1;
    const long failAt = gFailAt.load(std::memory_order_relaxed);
    if (failAt != 0 && n >= failAt) throw std::bad_alloc();
  }
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* block) noexcept { std::free(block); }
[[gnu::noinline]] void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace tekpal {
namespace {

using testing::Cp932LeadBytes;
using testing::FixedWidths;
using testing::StringClipboard;

// Runs `edit` with the allocations from the one numbered `failAt` on failing (0: none);
// answers whether it threw bad_alloc, and the allocations it made.
struct FailedRun {
  bool failed;
  long allocations;
};
FailedRun RunFailing(const std::function<void()>& edit, long failAt) {
  gCount = 0;
  gFailAt = failAt;
  gArmed = true;
  bool failed = false;
  try {
    edit();
  } catch (const std::bad_alloc&) {
    failed = true;
  }
  gArmed = false;
  return {failed, gCount.load()};
}

// What an edit may change, and what the step on top of the undo history
// takes back: the text after an Undo.
struct State {
  std::string text;
  ByteOffset anchor, caret;
  bool modified, canUndo, canRedo;
  Encoding encoding;
  LineBreak lineBreak;
  std::vector<ByteOffset> rows;
  std::string undone;

  bool operator==(const State&) const = default;
};

State StateOf(EditModel& model) {
  State state{model.Text(), model.Anchor(), model.Caret(), model.Modified(), model.CanUndo(), model.CanRedo(),
              model.TextEncoding(), model.DocumentLineBreak(), {}, {}};
  for (RowIndex row = 0; row < model.RowCount(); ++row) state.rows.push_back(model.RowStart(row));
  model.Undo();  // the model is not used after this
  state.undone = model.Text();
  return state;
}

void PrintTo(const State& state, std::ostream* out) {
  *out << state.text.size() << " bytes, selection " << state.anchor << "-" << state.caret << ", "
       << state.rows.size() << " rows, modified " << state.modified << ", undo " << state.canUndo << ", redo "
       << state.canRedo << ", encoding " << static_cast<int>(state.encoding);
}

const FixedWidths kWidths;

// A long wrapped paragraph of Japanese and ASCII, then a few short ones;
// with room for `room` bytes more, as a load's first piece has room for the rest.
std::string Paragraphs(std::size_t size, std::size_t room = 0) {
  std::string text;
  text.reserve(size + 100 + room);
  while (text.size() < size) text += "\x82\xA0\x82\xA2 word\x82\xA4 ";
  text += "\r\nline\r\n\r\nlast ";
  text.append(50, 'z');
  return text;
}

// A model wrapped at 120 px (15 half-width characters), with a short index
// block, a typed word in the long paragraph and a pasted one after it (so
// that undo and redo have steps), a selection in the middle, modified.
struct Fixture {
  EditModel model{Cp932LeadBytes(), 64};
  StringClipboard clipboard;

  Fixture() {
    model.SetText(Paragraphs(8000, 1024), Encoding::kShiftJis, LineBreak::kCrLf, &kWidths, 120);
    model.SetTextLimit(EditModel::kRaisedTextLimit);
    model.SetSelectionStart(40);
    model.Type("typed");
    clipboard.SetText("pasted\r\n");
    model.Paste(clipboard);
    model.SetSelection(100, 160);
  }
};

struct EditKind {
  const char* name;
  std::function<void(Fixture&)> prepare;  // unarmed, after the fixture
  std::function<void(Fixture&)> edit;
};

void SelectAt(EditModel& model, ByteOffset pos) { model.SetSelectionStart(pos); }

// Letters without a break opportunity, more than one Settle lays out, the
// caret near the start.
void Unbroken(EditModel& model) {
  model.SetText(std::string(2 * WrapLayout::kSettleBytes, 'a'), Encoding::kShiftJis, LineBreak::kCrLf, &kWidths, 120);
  model.SetSelectionStart(20);
}

const std::string kPasted(20000, 'p');

const EditKind kEditKinds[] = {
    {"typing at the end of a wrapped paragraph", [](Fixture& f) { SelectAt(f.model, f.model.Length()); },
     [](Fixture& f) { f.model.Type(std::string(300, 'q')); }},
    {"typing in a typing run", [](Fixture& f) { SelectAt(f.model, 500), f.model.Type("a"); },
     [](Fixture& f) { f.model.Type("\x82\xA0xyz"); }},
    {"typing over a selection", {}, [](Fixture& f) { f.model.Type("\r\n"); }},
    {"a long paste in the middle", [](Fixture& f) { f.clipboard.SetText(kPasted); },
     [](Fixture& f) { f.model.Paste(f.clipboard); }},
    {"delete backward", [](Fixture& f) { SelectAt(f.model, 300); }, [](Fixture& f) { f.model.DeleteBackward(); }},
    {"delete a selection", {}, [](Fixture& f) { f.model.DeleteForward(); }},
    {"cut", {}, [](Fixture& f) { f.model.Cut(f.clipboard); }},
    {"undo", {}, [](Fixture& f) { f.model.Undo(); }},
    {"redo", [](Fixture& f) { f.model.Undo(); }, [](Fixture& f) { f.model.Redo(); }},
    {"replace the selection", {}, [](Fixture& f) { f.model.ReplaceSelection(kPasted); }},
    {"typing in a long line whose rows never come in step", [](Fixture& f) { Unbroken(f.model); },
     [](Fixture& f) { f.model.Type("b"); }},
    {"the next slice of rows an edit left", [](Fixture& f) { Unbroken(f.model), f.model.Type("b"); },
     [](Fixture& f) { f.model.SettleRows(); }},
    {"a run of replacements in a batch", {},
     [](Fixture& f) {
       // As Replace All: its edits, then one re-wrap as the batch ends; a
       // failure in any of them takes the whole run back.
       EditModel::EditBatch batch(f.model);
       for (ByteOffset pos = 30; pos < f.model.Length() - 10; pos += 900) {
         f.model.SetSelection(pos, pos + 6);
         f.model.ReplaceSelection(pos % 2 == 0 ? kPasted.substr(0, 200) : "");
       }
     }},
    {"a conversion", {},
     [](Fixture& f) { f.model.ReplaceText(std::string(3000, 'c') + "\n", Encoding::kUtf8, LineBreak::kLf); }},
    {"a load", {}, [](Fixture& f) { f.model.SetText(Paragraphs(5000), Encoding::kEucJp, LineBreak::kLf); }},
    {"a load's piece", {}, [](Fixture& f) { f.model.AppendLoaded(Paragraphs(900)); }},
    {"a load's long piece, shared with the helper",
     [](Fixture& f) { f.model.SetText(Paragraphs(1000), Encoding::kShiftJis, LineBreak::kCrLf, &kWidths, 120); },
     [](Fixture& f) {
       std::string piece;
       while (piece.size() < 3 * WrapLayout::kStretch) piece += Paragraphs(2000) + "\r\n";
       f.model.AppendLoaded(piece);
     }},
    {"a load settling in another encoding", {},
     [](Fixture& f) { f.model.SettleLoaded(Encoding::kEucJp, LineBreak::kLf); }},
    {"a load settling in another encoding, converting what was typed",
     [](Fixture& f) {
       f.model.SetText(Paragraphs(3000, 2000), Encoding::kUtf8, LineBreak::kCrLf, &kWidths, 120);
       f.model.StartLoad();
       for (const ByteOffset pos : {10, 500, 2000}) {
         f.model.SetSelectionStart(pos);
         f.model.Type("\xE6\x97\xA5\xE6\x9C\xAC\r\n");  // 日本 and a line break, in UTF-8
       }
       f.model.AppendLoaded(Paragraphs(1000));  // Shift_JIS
     },
     [](Fixture& f) { f.model.SettleLoaded(Encoding::kShiftJis, LineBreak::kLf); }},
};

TEST(EditModelOutOfMemoryTest, EveryEditIsAllOrNothing) {
  for (const EditKind& kind : kEditKinds) {
    SCOPED_TRACE(kind.name);
    const auto prepared = [&] {
      auto fixture = std::make_unique<Fixture>();
      if (kind.prepare) kind.prepare(*fixture);
      return fixture;
    };
    const auto after = [&] {
      auto fixture = prepared();
      const FailedRun clean = RunFailing([&] { kind.edit(*fixture); }, 0);
      return std::pair{clean.allocations, StateOf(fixture->model)};
    }();
    ASSERT_GT(after.first, 0);
    const State before = StateOf(prepared()->model);
    for (long failAt = 1; failAt <= after.first; ++failAt) {
      SCOPED_TRACE(::testing::Message() << "allocation " << failAt << " of " << after.first);
      auto fixture = prepared();
      EditModel& model = fixture->model;
      const FailedRun run = RunFailing([&] { kind.edit(*fixture); }, failAt);
      // The first failure of a kind is told, and the next kind is tried.
      try {
        model.Check();
      } catch (const std::logic_error& error) {
        ADD_FAILURE() << error.what();
        break;
      }
      const State state = StateOf(model);
      EXPECT_EQ(state, run.failed ? before : after.second);
      if (state != (run.failed ? before : after.second)) break;
    }
  }
}

// A text set with spare capacity takes appends up to it, in any pieces, with
// memory run out: neither its bytes nor its indexes move, so a load's pieces
// never copy an index over the whole document.
TEST(EditModelOutOfMemoryTest, AppendsIntoATextsSpareCapacityAllocateNothing) {
  const std::string line = "\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x95\xb6\r\nabc\n";  // Shift_JIS, CR LF and LF
  std::string whole;
  while (whole.size() < 200000) whole += line;
  struct Case {
    ByteOffset blockSize;
    std::size_t first;  // bytes set before the appends
    std::size_t piece;  // bytes each append
  };
  for (const Case c : {Case{8, 0, 1}, Case{8, 5, 7}, Case{8, 100, 8}, Case{8, 3, 1000}, Case{64, 64, 63},
                       Case{64, 1000, 129}, Case{2048, 40000, 30000}, Case{2048, 10, 70000}}) {
    std::string text;
    text.reserve(whole.size());
    text.assign(whole, 0, c.first);
    TextBuffer buffer(Encoding::kShiftJis, Cp932LeadBytes(), c.blockSize);
    buffer.SetText(std::move(text));
    const FailedRun run = RunFailing(
        [&] {
          for (std::size_t at = c.first; at < whole.size(); at += c.piece) {
            buffer.Replace(buffer.Length(), 0, std::string_view(whole).substr(at, c.piece));
          }
        },
        1);
    EXPECT_FALSE(run.failed) << c.blockSize << " " << c.first << " " << c.piece;
    ASSERT_NO_THROW(buffer.Check());
    TextBuffer plain(Encoding::kShiftJis, Cp932LeadBytes(), c.blockSize);
    plain.SetText(whole);
    EXPECT_EQ(buffer.Range(0, buffer.Length()), whole);
    EXPECT_EQ(buffer.CountCharacters(buffer.Length()), plain.CountCharacters(plain.Length()));
    EXPECT_EQ(buffer.ParagraphFromOffset(buffer.Length()), plain.ParagraphFromOffset(plain.Length()));
  }
}

}  // namespace
}  // namespace tekpal
