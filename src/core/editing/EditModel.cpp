#include "EditModel.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "ChangedRange.h"
#include "CharBoundaries.h"
#include "ConvertEncoding.h"
#include "LineBreakStyle.h"
#include "ReserveMore.h"
#include "TextBuffer.h"
#include "TypedRuns.h"
#include "WrapLayout.h"

namespace tekpal {

namespace {

// One undoable step: at `pos`, `removed` was replaced by `inserted`.
struct UndoStep {
  ByteOffset pos;
  std::string removed;
  std::string inserted;
  ByteOffset anchorBefore;
  ByteOffset caretBefore;
  bool typing;
  std::vector<ByteRun> removedTyped;  // during a load: the user's bytes in `removed`, from its start
};

// The way back out of a batch: each edit's bytes removed at pos and the
// number put in, and what stood before the first.
struct BatchJournal {
  struct Edit {
    ByteOffset pos, added;
    std::size_t removedAt, removedSize;  // in `removed`
  };
  std::vector<Edit> edits;
  std::string removed;   // the bytes each edit removed, in order
  ByteOffset moved = 0;  // the larger of removed and added, summed over the edits
  ByteOffset anchor = 0, caret = 0;
  bool modified = false, typingRun = false;
  std::optional<std::pair<std::vector<UndoStep>, std::vector<UndoStep>>> history;  // as a program edit cleared it
  TypedRuns typed;
};

}  // namespace

// A load or a re-wrap builds the new state aside and takes it over by moves
// that cannot fail, so that running out of memory leaves the document whole.
static_assert(std::is_nothrow_move_assignable_v<TextBuffer> && std::is_nothrow_move_assignable_v<WrapLayout>);

struct EditModel::Impl {
  Impl(const LeadByteSet& leadBytes, ByteOffset blockSize)
      : leadBytes(leadBytes), blockSize(blockSize), text(Encoding::kShiftJis, leadBytes, blockSize), layout(NewLayout()) {}

  // A layout whose anchors scale with the index block: many in a short text in tests.
  WrapLayout NewLayout() const { return WrapLayout(std::max<ByteOffset>(1, WrapLayout::kAnchorBytes * blockSize / kBlockSize)); }

  const LeadByteSet leadBytes;
  const ByteOffset blockSize;
  TextBuffer text;
  WrapLayout layout;
  LineBreak lineBreak = LineBreak::kCrLf;
  const WidthMeasurer* measurer = nullptr;  // the layout's, kept for the layouts built aside
  Pixels width = 0;
  ByteOffset anchor = 0;
  ByteOffset caret = 0;
  CharIndex limit = kDefaultTextLimit;
  bool modified = false;
  std::vector<UndoStep> undo;
  std::vector<UndoStep> redo;
  bool typingRun = false;  // the last undo step may take more typing
  Observer observer;
  int batches = 0;            // EditBatch objects alive
  ChangedRange batchChanged;  // what the edits of the batch changed
  BatchJournal journal;       // how to take them back
  bool loading = false;       // between StartLoad and SettleLoaded
  TypedRuns typed;            // meanwhile, the user's bytes
  bool scrollWaiting = false; // scrollCaretRequested was asked in the batch

  ByteOffset Clamp(ByteOffset pos) const { return std::clamp<ByteOffset>(pos, 0, text.Length()); }
  ByteOffset Outside(ByteOffset pos, bool forward) const {
    return encoding::MoveOutsideCharacter(text.TextEncoding(), text, Clamp(pos), forward);
  }
  ByteOffset Start() const { return std::min(anchor, caret); }
  ByteOffset End() const { return std::max(anchor, caret); }

  void NotifySelection() {
    if (observer.selectionChanged) observer.selectionChanged();
  }

  // Every selection change ends here; notifies when something moved.
  void Select(ByteOffset newAnchor, ByteOffset newCaret, bool textChanged = false) {
    typingRun = false;
    const bool moved = newAnchor != anchor || newCaret != caret;
    anchor = newAnchor;
    caret = newCaret;
    if (moved || textChanged) NotifySelection();
  }

  // Every text change ends here: indexes, layout, modified flag (unless a
  // load's piece), the user's bytes during a load, observers. `removedBytes`
  // are the bytes at pos it replaces; of the inserted ones those in
  // `restored` (from pos) are the user's, or all of them but a load's piece.
  // The selection is left to the caller, which ends with Select.
  // All or nothing: when the layout cannot follow, the text's change is
  // taken back, which allocates nothing (TextBuffer::TakeBack). In a
  // batch the rows wait for its end, and the journal keeps the way back.
  void Change(ByteOffset pos, std::string_view removedBytes, std::string_view inserted, bool modifies = true,
              const std::vector<ByteRun>* restored = nullptr) {
    const auto removed = static_cast<ByteOffset>(removedBytes.size());
    const auto added = static_cast<ByteOffset>(inserted.size());
    std::vector<ByteRun> users;
    if (loading) {
      users = restored ? *restored : modifies ? std::vector<ByteRun>{{0, added}} : std::vector<ByteRun>{};
      typed.Reserve(users.size());
    }
    if (batches > 0) {
      ReserveMore(journal.edits, 1);
      ReserveMore(journal.removed, removedBytes.size());
      text.ReserveReplacements(std::ssize(journal.edits) + 1, journal.moved + std::max(removed, added));
    }
    if (observer.textChanging) observer.textChanging(pos, removed);
    // The layout begins on the new bytes while the text indexes them.
    try {
      text.Replace(pos, removed, inserted, [&] {
        if (batches == 0) layout.BeginUpdate(text, pos, removed, added);
      });
    } catch (...) {
      layout.CancelUpdate();
      throw;
    }
    if (batches == 0) {
      try {
        layout.Update(text, pos, removed, added);
      } catch (...) {
        text.TakeBack(pos, added, removedBytes);
        throw;
      }
    }
    modified = modified || modifies;
    if (loading) typed.Replace(pos, removed, added, users);
    if (batches == 0) {
      if (observer.textChanged) observer.textChanged(pos, removed, added);
      return;
    }
    journal.edits.push_back({pos, added, journal.removed.size(), removedBytes.size()});
    journal.removed.append(removedBytes);
    journal.moved += std::max(removed, added);
    batchChanged.Add(pos, removed, added);
  }

  void RequestScroll() {
    if (batches > 0) {
      scrollWaiting = true;
    } else if (observer.scrollCaretRequested) {
      observer.scrollCaretRequested();
    }
  }

  void BeginBatch() {
    if (batches == 0) {
      journal.typed = typed;  // first: it may fail
      journal.anchor = anchor;
      journal.caret = caret;
      journal.modified = modified;
      journal.typingRun = typingRun;
    }
    ++batches;
  }

  // The batch's edits re-wrapped as one; when that fails, or when the batch
  // ends because of an exception, they are all taken back.
  void EndBatch(bool failed) {
    if (--batches > 0) return;
    const ChangedRange changed = std::exchange(batchChanged, {});
    if (failed) {
      try {
        RollBack();
      } catch (...) {  // an observer's: the exception under way is the one to report
      }
      return;
    }
    try {
      if (changed.any) layout.Update(text, changed.from, changed.Removed(), changed.to - changed.from);
    } catch (...) {
      RollBack();
      throw;
    }
    journal = {};
    if (changed.any && observer.textChanged) {
      observer.textChanged(changed.from, changed.Removed(), changed.to - changed.from);
    }
    if (std::exchange(scrollWaiting, false)) RequestScroll();
  }

  // Takes the batch's edits back in turn, each into room the journal kept: nothing allocates.
  void RollBack() {
    for (auto edit = journal.edits.rbegin(); edit != journal.edits.rend(); ++edit) {
      text.TakeBack(edit->pos, edit->added, std::string_view(journal.removed).substr(edit->removedAt, edit->removedSize));
    }
    if (journal.history) {
      undo = std::move(journal.history->first);
      redo = std::move(journal.history->second);
    }
    modified = journal.modified;
    std::swap(typed, journal.typed);
    const BatchJournal was = std::move(journal);
    journal = {};
    scrollWaiting = false;
    Select(was.anchor, was.caret, !was.edits.empty());
    typingRun = was.typingRun;
  }

  // A run of the user's bytes, as it is and in the encoding a load settles in.
  struct Converted {
    ByteOffset from;
    std::string was, bytes;
  };

  // The user's runs in `encoding`, their line breaks made `newLineBreak`;
  // nothing when a character of them has no place in it.
  std::optional<std::vector<Converted>> ConvertTyped(Encoding encoding, LineBreak newLineBreak) const {
    std::vector<Converted> runs;
    for (const ByteRun& run : typed.Runs()) {
      std::string was = text.Range(run.from, run.to);
      ConvertedText converted = ConvertEncoding(was, text.TextEncoding(), encoding);
      if (converted.unrepresentable > 0) return std::nullopt;
      std::string bytes = Inserted(run.from, run.to, converted.bytes, newLineBreak);
      runs.push_back({run.from, std::move(was), std::move(bytes)});
    }
    return runs;
  }

  // Where `pos` goes when the runs are converted: inside one, after its converted part before it.
  ByteOffset Converting(const std::vector<Converted>& runs, ByteOffset pos, Encoding encoding,
                        LineBreak newLineBreak) const {
    ByteOffset delta = 0;
    for (const Converted& run : runs) {
      if (pos <= run.from) break;
      if (pos < run.from + std::ssize(run.was)) {
        const std::string_view before = std::string_view(run.was).substr(0, pos - run.from);
        return run.from + delta +
               std::ssize(ConvertLineBreaks(ConvertEncoding(before, text.TextEncoding(), encoding).bytes, newLineBreak));
      }
      delta += std::ssize(run.bytes) - std::ssize(run.was);
    }
    return pos + delta;
  }

  // Each run replaced by its conversion, the last first so that the offsets
  // before it hold, then the text indexed and wrapped in `encoding`; when a
  // step fails, the runs replaced are taken back in turn, into room kept for it.
  void ReplaceRuns(const std::vector<Converted>& runs, Encoding encoding) {
    ByteOffset moved = 0;
    for (const Converted& run : runs) moved += std::max(std::ssize(run.was), std::ssize(run.bytes));
    text.ReserveReplacements(std::ssize(runs), moved);
    WrapLayout newLayout = NewLayout();
    newLayout.SetMeasurer(measurer, width);
    std::size_t done = 0;
    try {
      for (; done < runs.size(); ++done) {
        const Converted& run = runs[runs.size() - 1 - done];
        text.Replace(run.from, std::ssize(run.was), run.bytes);
      }
      text.SetEncoding(encoding, [&](std::string_view all) { newLayout.Rebuild(all, encoding); });
    } catch (...) {
      for (std::size_t i = done; i-- > 0;) {
        const Converted& run = runs[runs.size() - 1 - i];
        text.TakeBack(run.from, std::ssize(run.bytes), run.was);
      }
      throw;
    }
    layout = std::move(newLayout);
  }

  // The load settles in `encoding`: the same bytes indexed and wrapped again,
  // but the user's, which are converted to it with their line breaks made
  // `newLineBreak`; false, and nothing changes, when one of their characters
  // has no place in it. The undo history is cleared: its steps hold bytes
  // of the encoding the load began with, unless every byte the user put in
  // (in the text and in the history) reads the same in both.
  bool Reencode(Encoding encoding, LineBreak newLineBreak) {
    const std::optional<std::vector<Converted>> runs = ConvertTyped(encoding, newLineBreak);
    if (!runs) return false;
    const ByteOffset newAnchor = Converting(*runs, anchor, encoding, newLineBreak);
    const ByteOffset newCaret = Converting(*runs, caret, encoding, newLineBreak);
    const bool same = std::all_of(runs->begin(), runs->end(), [](const Converted& run) { return run.bytes == run.was; });
    const bool keepHistory = same && HistoryReadsTheSame(encoding);
    const ByteOffset length = text.Length();
    if (observer.textChanging) observer.textChanging(0, length);
    ReplaceRuns(*runs, encoding);
    if (!keepHistory) ClearUndo();
    if (observer.textChanged) observer.textChanged(0, length, text.Length());
    if (observer.layoutChanged) observer.layoutChanged();
    Select(Outside(newAnchor, false), Outside(newCaret, false), true);
    return true;
  }

  // Whether every byte the user put in that the undo history holds reads the
  // same in `encoding` as in the text's.
  bool HistoryReadsTheSame(Encoding encoding) const {
    const auto same = [&](std::string_view bytes) {
      return ConvertEncoding(bytes, text.TextEncoding(), encoding).bytes == bytes;
    };
    for (const std::vector<UndoStep>* steps : {&undo, &redo}) {
      for (const UndoStep& step : *steps) {
        if (!same(step.inserted)) return false;
        for (const ByteRun& run : step.removedTyped) {
          if (!same(std::string_view(step.removed).substr(run.from, run.to - run.from))) return false;
        }
      }
    }
    return true;
  }

  // `bytes` with their line breaks made the document's, to replace [from, to).
  // Where the first would follow a lone CR, or the last come before a lone LF,
  // the two would make one CR LF: that line break goes in as a CR LF, so that
  // each one inserted stays a line break of its own.
  std::string Inserted(ByteOffset from, ByteOffset to, std::string_view bytes) const {
    return Inserted(from, to, bytes, lineBreak);
  }
  std::string Inserted(ByteOffset from, ByteOffset to, std::string_view bytes, LineBreak style) const {
    std::string converted = ConvertLineBreaks(bytes, style);
    if (converted.starts_with('\n') && from > 0 && text[from - 1] == '\r') converted.insert(0, 1, '\r');
    if (converted.ends_with('\r') && to < text.Length() && text[to] == '\n') converted += '\n';
    return converted;
  }

  // The longest prefix of `bytes`, cut at a caret stop, that keeps the text
  // within the limit when it replaces [from, to), and does not end in a CR
  // that a lone LF after it would join.
  std::string_view WithinLimit(ByteOffset from, ByteOffset to, std::string_view bytes) const {
    // A text never has more characters than bytes.
    if (text.Length() - (to - from) + static_cast<ByteOffset>(bytes.size()) <= limit) return bytes;
    if (text.CountWithReplacement(from, to - from, bytes) <= limit) return bytes;
    std::vector<ByteOffset> stops{0};
    for (ByteOffset p = 0; p < static_cast<ByteOffset>(bytes.size());) stops.push_back(p = encoding::NextCaretStop(text.TextEncoding(), bytes, p));
    const auto fits = [&](std::size_t stop) {
      return text.CountWithReplacement(from, to - from, bytes.substr(0, stops[stop])) <= limit;
    };
    // Counts grow with the prefix, but for the few bytes at either end of one
    // that may join a character of the text beside it (a paste that completes
    // the lead byte before the caret counts less than its first byte alone):
    // the last stop that fits is found by halving, then looked for among the
    // stops a few characters after it.
    std::size_t low = 0, high = stops.size() - 1;
    while (low < high) {
      const std::size_t mid = (low + high + 1) / 2;
      if (fits(mid)) {
        low = mid;
      } else {
        high = mid - 1;
      }
    }
    const ByteOffset reach = stops[low] + 4 * encoding::kMaxCharLength;
    for (std::size_t stop = low + 1; stop < stops.size() && stops[stop] <= reach; ++stop) {
      if (fits(stop)) low = stop;
    }
    std::string_view kept = bytes.substr(0, stops[low]);
    if (kept.ends_with('\r') && to < text.Length() && text[to] == '\n') kept.remove_suffix(1);
    return kept;
  }

  // A user edit: replaces the selection, records undo, merges typing runs.
  // What may fail is done before the text changes.
  void UserReplace(std::string_view bytes, bool typing) {
    const ByteOffset from = Start(), to = End();
    const std::string inserted = Inserted(from, to, bytes);
    const std::string_view kept = WithinLimit(from, to, inserted);
    if (from == to && kept.empty()) return;
    const bool merge = typing && typingRun && from == to && !undo.empty() && undo.back().typing &&
                       undo.back().pos + static_cast<ByteOffset>(undo.back().inserted.size()) == from;
    UndoStep step;
    if (merge) {
      std::string& run = undo.back().inserted;
      ReserveMore(run, kept.size());
    } else {
      step = {from, text.Range(from, to), std::string(kept), anchor, caret, typing, TypedWithin(from, to)};
      ReserveMore(undo, 1);
    }
    Change(from, merge ? std::string_view() : step.removed, kept);
    if (merge) {
      undo.back().inserted.append(kept);
    } else {
      undo.push_back(std::move(step));
    }
    redo.clear();
    const ByteOffset after = Outside(from + static_cast<ByteOffset>(kept.size()), true);
    Select(after, after, true);
    typingRun = typing;
  }

  void DeleteRange(ByteOffset from, ByteOffset to) {
    if (from == to) return;
    UndoStep step{from, text.Range(from, to), std::string(), anchor, caret, false, TypedWithin(from, to)};
    ReserveMore(undo, 1);
    // The observers of the change see the caret where the deletion leaves it.
    anchor = caret = from;
    try {
      Change(from, step.removed, {});
    } catch (...) {
      anchor = step.anchorBefore;
      caret = step.caretBefore;
      throw;
    }
    undo.push_back(std::move(step));
    redo.clear();
    const ByteOffset after = Outside(from, true);
    Select(after, after, true);
  }

  std::vector<ByteRun> TypedWithin(ByteOffset from, ByteOffset to) const {
    return loading ? typed.Within(from, to) : std::vector<ByteRun>{};
  }

  void ClearUndo() {
    // A batch keeps the history until it ends, in case it is taken back.
    if (batches > 0 && !journal.history) journal.history.emplace(std::move(undo), std::move(redo));
    undo.clear();
    redo.clear();
    typingRun = false;
  }

  // Replaces the whole text; see SetText.
  void Load(std::string bytes, Encoding newEncoding, LineBreak newLineBreak, const WidthMeasurer* newMeasurer,
            Pixels newWidth, bool modifies) {
    const ByteOffset removed = text.Length();
    const ByteOffset inserted = static_cast<ByteOffset>(bytes.size());
    const auto expected = static_cast<ByteOffset>(bytes.capacity());  // a load's first piece has room for the rest
    // The rows are wrapped while the text's own indexes are built.
    TextBuffer buffer(newEncoding, leadBytes, blockSize);
    WrapLayout newLayout = NewLayout();
    newLayout.SetMeasurer(newMeasurer, newWidth);
    buffer.SetText(std::move(bytes), [&](std::string_view all) { newLayout.Rebuild(all, newEncoding, expected); });
    if (observer.textChanging) observer.textChanging(0, removed);
    text = std::move(buffer);
    layout = std::move(newLayout);
    lineBreak = newLineBreak;
    measurer = newMeasurer;
    width = newWidth;
    ClearUndo();
    loading = false;
    typed.Clear();
    modified = modifies;
    anchor = caret = 0;
    if (observer.textChanged) observer.textChanged(0, removed, inserted);
    if (observer.layoutChanged) observer.layoutChanged();
    NotifySelection();
  }
};

EditModel::EditModel(const LeadByteSet& leadBytes, ByteOffset blockSize)
    : impl_(std::make_unique<Impl>(leadBytes, blockSize)) {
  impl_->layout.Rebuild(impl_->text.Contiguous(), impl_->text.TextEncoding());
}
EditModel::~EditModel() = default;

ByteOffset EditModel::Length() const { return impl_->text.Length(); }

unsigned char EditModel::ByteAt(ByteOffset pos) const {
  return pos >= 0 && pos < Length() ? impl_->text[pos] : 0;
}

std::string EditModel::Text() const { return impl_->text.Range(0, Length()); }

std::string EditModel::TextRange(ByteOffset from, ByteOffset to) const { return impl_->text.Range(from, to); }
std::string_view EditModel::Contiguous() { return impl_->text.Contiguous(); }

ByteOffset EditModel::Anchor() const { return impl_->anchor; }
ByteOffset EditModel::Caret() const { return impl_->caret; }
ByteOffset EditModel::SelectionStart() const { return impl_->Start(); }
ByteOffset EditModel::SelectionLength() const { return impl_->End() - impl_->Start(); }

void EditModel::SetSelectionStart(ByteOffset pos) {
  const ByteOffset p = impl_->Outside(pos, false);
  impl_->Select(p, p);
}

void EditModel::SetSelectionLength(ByteOffset length) {
  const ByteOffset start = impl_->Start();
  impl_->Select(start, impl_->Outside(start + std::max<ByteOffset>(0, length), true));
  impl_->RequestScroll();
}

void EditModel::SetSelection(ByteOffset anchor, ByteOffset caret) {
  const bool anchorLow = anchor <= caret;
  impl_->Select(impl_->Outside(anchor, !anchorLow), impl_->Outside(caret, anchorLow && anchor != caret));
}

void EditModel::SelectAll() { impl_->Select(0, Length()); }

void EditModel::Type(std::string_view bytes) { impl_->UserReplace(bytes, true); }

void EditModel::DeleteBackward() {
  Impl& m = *impl_;
  if (m.anchor != m.caret) return m.DeleteRange(m.Start(), m.End());
  m.DeleteRange(encoding::PreviousCaretStop(m.text.TextEncoding(), m.text, m.caret), m.caret);
}

void EditModel::DeleteForward() {
  Impl& m = *impl_;
  if (m.anchor != m.caret) return m.DeleteRange(m.Start(), m.End());
  m.DeleteRange(m.caret, encoding::NextCaretStop(m.text.TextEncoding(), m.text, m.caret));
}

void EditModel::Cut(Clipboard& clipboard) {
  if (SelectionLength() == 0) return;
  Copy(clipboard);
  impl_->DeleteRange(impl_->Start(), impl_->End());
}

void EditModel::Copy(Clipboard& clipboard) const {
  if (SelectionLength() > 0) clipboard.SetText(impl_->text.Range(impl_->Start(), impl_->End()));
}

void EditModel::Paste(Clipboard& clipboard) {
  if (clipboard.HasText()) impl_->UserReplace(clipboard.Text(), false);
}

bool EditModel::CanUndo() const { return !impl_->undo.empty(); }
bool EditModel::CanRedo() const { return !impl_->redo.empty(); }

void EditModel::Undo() {
  Impl& m = *impl_;
  if (m.undo.empty()) return;
  ReserveMore(m.redo, 1);
  UndoStep& step = m.undo.back();
  m.Change(step.pos, step.inserted, step.removed, true, &step.removedTyped);
  m.Select(step.anchorBefore, step.caretBefore, true);
  m.redo.push_back(std::move(step));
  m.undo.pop_back();
}

void EditModel::Redo() {
  Impl& m = *impl_;
  if (m.redo.empty()) return;
  ReserveMore(m.undo, 1);
  UndoStep& step = m.redo.back();
  m.Change(step.pos, step.removed, step.inserted);
  const ByteOffset after = m.Outside(step.pos + static_cast<ByteOffset>(step.inserted.size()), true);
  m.Select(after, after, true);
  step.typing = false;  // a redone run takes no more typing
  m.undo.push_back(std::move(step));
  m.redo.pop_back();
}

void EditModel::ReplaceSelection(std::string_view bytes) {
  Impl& m = *impl_;
  const ByteOffset from = m.Start(), to = m.End();
  const std::string inserted = m.Inserted(from, to, bytes);
  m.Change(from, m.text.Range(from, to), inserted);
  m.ClearUndo();
  const ByteOffset after = m.Outside(from + static_cast<ByteOffset>(inserted.size()), true);
  m.Select(after, after, true);
}

void EditModel::ForEachPiece(const std::function<void(std::string_view)>& visit) const {
  impl_->text.ForEachPiece(visit);
}

void EditModel::SetText(std::string text) {
  impl_->Load(std::move(text), impl_->text.TextEncoding(), impl_->lineBreak, impl_->measurer, impl_->width, false);
}

void EditModel::SetText(std::string text, Encoding encoding, LineBreak lineBreak) {
  impl_->Load(std::move(text), encoding, lineBreak, impl_->measurer, impl_->width, false);
}

void EditModel::SetText(std::string text, Encoding encoding, LineBreak lineBreak, const WidthMeasurer* measurer,
                        Pixels width) {
  impl_->Load(std::move(text), encoding, lineBreak, measurer, width, false);
}

void EditModel::ReplaceText(std::string text, Encoding encoding, LineBreak lineBreak) {
  impl_->Load(std::move(text), encoding, lineBreak, impl_->measurer, impl_->width, true);
}

void EditModel::AppendLoaded(std::string_view bytes) {
  Impl& m = *impl_;
  m.Change(m.text.Length(), {}, bytes, false);
  // A character the piece completes may now hold the caret or the anchor.
  m.Select(m.Outside(m.anchor, false), m.Outside(m.caret, false));
}

void EditModel::StartLoad() { impl_->loading = true; }

bool EditModel::SettleLoaded(Encoding encoding, LineBreak lineBreak) {
  Impl& m = *impl_;
  const bool settles = encoding == m.text.TextEncoding() || m.Reencode(encoding, lineBreak);
  m.lineBreak = lineBreak;
  m.loading = false;
  m.typed.Clear();
  return settles;
}

Encoding EditModel::TextEncoding() const { return impl_->text.TextEncoding(); }
LineBreak EditModel::DocumentLineBreak() const { return impl_->lineBreak; }

CharIndex EditModel::TextLimit() const { return impl_->limit; }
void EditModel::SetTextLimit(CharIndex limit) { impl_->limit = std::max<CharIndex>(0, limit); }
bool EditModel::Modified() const { return impl_->modified; }
void EditModel::SetModified(bool modified) { impl_->modified = modified; }

ByteOffset EditModel::FindForward(std::string_view needle, ByteOffset from, ByteOffset to) const {
  const TextBuffer& text = impl_->text;
  // The last position known to be a character boundary: `from`, or the one
  // after it when `from` splits a pair.
  const ByteOffset start = impl_->Clamp(from);
  const Encoding encoding = impl_->text.TextEncoding();
  ByteOffset boundary = encoding::MoveOutsideCharacter(encoding, text, start, true);
  for (ByteOffset found = text.Find(needle, from, to); found >= 0; found = text.Find(needle, found + 1, to)) {
    if (found < boundary || !encoding::IsCharBoundaryAfter(encoding, text, boundary, found)) continue;
    boundary = found;
    if (found == 0 || text[found - 1] != '\r' || text[found] != '\n') return found;  // not inside a CR LF
  }
  return -1;
}

CharIndex EditModel::CountCharacters(ByteOffset limit) const { return impl_->text.CountCharacters(limit); }

CharIndex EditModel::CountShownCharacters(ByteOffset limit) const { return impl_->text.CountShownCharacters(limit); }

ByteOffset EditModel::OffsetOfShownCharacter(CharIndex index) const {
  return impl_->text.OffsetOfShownCharacter(index);
}

void EditModel::SetWrap(const WidthMeasurer* measurer, Pixels width) {
  Impl& m = *impl_;
  WrapLayout layout = m.NewLayout();
  layout.SetMeasurer(measurer, width);
  layout.Rebuild(m.text.Contiguous(), m.text.TextEncoding());
  m.layout = std::move(layout);
  m.measurer = measurer;
  m.width = width;
  if (m.observer.layoutChanged) m.observer.layoutChanged();
}

bool EditModel::RowsSettled() const { return impl_->layout.Settled(); }

void EditModel::SettleRows() {
  Impl& m = *impl_;
  if (m.batches > 0 || m.layout.Settled()) return;
  m.layout.Settle(m.text);
  if (m.observer.layoutChanged) m.observer.layoutChanged();
}

RowIndex EditModel::RowCount() const { return impl_->layout.RowCount(); }

RowIndex EditModel::LineTextRowCount() const {
  const RowIndex rows = RowCount();
  return RowStart(rows - 1) == Length() ? rows - 1 : rows;
}

RowIndex EditModel::RowFromOffset(ByteOffset pos) const {
  return impl_->layout.RowFromOffset(impl_->text, impl_->Clamp(pos));
}
// In a batch the rows stand as before it, maybe past the text's end.
ByteOffset EditModel::RowStart(RowIndex row) const {
  return std::min(impl_->layout.RowStart(impl_->text, row), Length());
}
ByteOffset EditModel::RowEnd(RowIndex row) const { return impl_->layout.RowEnd(impl_->text, row); }

Pixels EditModel::XFromOffset(RowIndex row, ByteOffset pos) const {
  return impl_->layout.XFromOffset(impl_->text, row, pos);
}

ByteOffset EditModel::OffsetFromX(RowIndex row, Pixels x) const {
  return impl_->layout.OffsetFromX(impl_->text, row, x);
}

std::string EditModel::LineText() const {
  std::string out;
  for (RowIndex row = 0; row < LineTextRowCount(); ++row) {
    out += impl_->text.Range(RowStart(row), RowEnd(row));
    out += "\r\n";
  }
  return out;
}

void EditModel::SetObserver(Observer observer) { impl_->observer = std::move(observer); }

EditModel::EditBatch::EditBatch(EditModel& model) : model_(model), exceptions_(std::uncaught_exceptions()) {
  model_.impl_->BeginBatch();
}

EditModel::EditBatch::~EditBatch() noexcept(false) {
  model_.impl_->EndBatch(std::uncaught_exceptions() != exceptions_);
}

ByteOffset EditModel::WrappedBytes() const { return impl_->layout.WrappedBytes(); }

void EditModel::Check() const {
  const Impl& m = *impl_;
  m.text.Check();
  m.layout.Check(m.text);
  const auto fail = [](const std::string& what) { throw std::logic_error("EditModel: " + what); };
  if (m.batches != 0) fail("a batch is open");
  const ByteOffset length = m.text.Length();
  for (const ByteOffset end : {m.anchor, m.caret}) {
    if (end < 0 || end > length || m.Outside(end, true) != end) {
      fail("a selection end off a caret stop: " + std::to_string(end));
    }
  }
  ByteOffset last = -1;  // where the run before ended
  for (const ByteRun& run : m.typed.Runs()) {
    if (!m.loading || run.from <= last || run.to <= run.from || run.to > length) fail("the user's bytes are misplaced");
    last = run.to;
  }
}

}  // namespace tekpal
