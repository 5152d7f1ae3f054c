#pragma once
// The edit model's rules restated over a std::string, as the oracle for the
// randomized edit tests and the edit-model fuzz check: the text, the selection
// and the undo history after each call the edit model takes.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "CharCount.h"
#include "ReferenceChars.h"

namespace tekpal::testing {

// `in` with every CR LF, lone CR and lone LF made `lineBreak`.
inline std::string ReferenceLineBreaks(std::string_view in, std::string_view lineBreak) {
  std::string out;
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '\r' && in[i] != '\n') {
      out += in[i];
      continue;
    }
    out += lineBreak;
    if (in.compare(i, 2, "\r\n") == 0) ++i;
  }
  return out;
}

// Every operation copies the text at least once: O(n) or worse, for short texts.
class PlainModel {
 public:
  PlainModel(const LeadByteSet& lead, Encoding encoding, CharIndex limit, std::string_view lineBreak)
      : lead_(lead), encoding_(encoding), limit_(limit), lineBreak_(lineBreak) {}

  std::string text;
  ByteOffset anchor = 0, caret = 0;

  // The counting rule: Shift_JIS pairs the locale's lead bytes.
  CharIndex Count(const std::string& bytes, ByteOffset limit) const {
    return encoding_ == Encoding::kShiftJis ? CountCharacters(bytes, limit, lead_)
                                            : ReferenceCount(bytes, limit, encoding_);
  }
  // The caret stop at or after pos (forward), or at or before it, pos held to the text.
  ByteOffset Outside(ByteOffset pos, bool forward) const {
    pos = std::clamp<ByteOffset>(pos, 0, std::ssize(text));
    const std::vector<ByteOffset> stops = ReferenceStops(text, encoding_);
    if (forward) return *std::lower_bound(stops.begin(), stops.end(), pos);
    return *(std::upper_bound(stops.begin(), stops.end(), pos) - 1);
  }
  ByteOffset Start() const { return std::min(anchor, caret); }
  ByteOffset End() const { return std::max(anchor, caret); }
  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }

  // Any selection change ends a run of typing.
  void Select(ByteOffset a, ByteOffset c) {
    anchor = a;
    caret = c;
    typingEnd_ = -1;
  }
  // The selection calls: each end moves out of a character, away from the other end.
  void SetSelection(ByteOffset a, ByteOffset c) {
    const bool anchorLow = a <= c;
    Select(Outside(a, !anchorLow), Outside(c, anchorLow && a != c));
  }
  void SetSelectionStart(ByteOffset pos) {
    const ByteOffset p = Outside(pos, false);
    Select(p, p);
  }
  void SetSelectionLength(ByteOffset length) {
    Select(Start(), Outside(Start() + std::max<ByteOffset>(0, length), true));
  }
  void SelectAll() { Select(0, std::ssize(text)); }

  void SetLimit(CharIndex limit) { limit_ = std::max<CharIndex>(0, limit); }

  // A new whole text: the caret at its start, nothing to undo.
  void Load(std::string bytes) {
    text = std::move(bytes);
    undo_.clear();
    redo_.clear();
    Select(0, 0);
  }

  // `bytes` to replace the selection: line breaks made the document's, one
  // that would join a lone CR before it or a lone LF after it a CR LF.
  std::string Inserted(const std::string& bytes) const {
    std::string out = ReferenceLineBreaks(bytes, lineBreak_);
    if (out.starts_with('\n') && Start() > 0 && text[Start() - 1] == '\r') out = "\r" + out;
    if (out.ends_with('\r') && End() < std::ssize(text) && text[End()] == '\n') out += "\n";
    return out;
  }

  // Typing (which joins the typing right before it in one undo step) or a paste.
  void Type(std::string bytes, bool typing) {
    bytes = Inserted(bytes);
    // The longest prefix ending on a caret stop that keeps the count in the limit.
    std::vector<ByteOffset> stops = ReferenceStops(bytes, encoding_);
    stops.insert(stops.begin(), 0);
    std::string kept;
    for (auto it = stops.rbegin(); it != stops.rend(); ++it) {
      std::string candidate = text;
      candidate.replace(Start(), End() - Start(), bytes.substr(0, *it));
      if (Count(candidate, static_cast<ByteOffset>(candidate.size())) <= limit_ || *it == 0) {
        kept = bytes.substr(0, *it);
        break;
      }
    }
    // A CR the cut leaves at the end would join a lone LF after it.
    if (kept.ends_with('\r') && End() < std::ssize(text) && text[End()] == '\n') kept.pop_back();
    if (Start() == End() && kept.empty()) return;
    const bool merge = typing && typingEnd_ == caret && Start() == End();
    if (!merge) Record();
    const ByteOffset end = Start() + static_cast<ByteOffset>(kept.size());
    Edit(Start(), End(), kept);
    typingEnd_ = typing ? end : -1;  // more typing joins the step only right after its bytes
  }

  void Delete(bool backward) {
    ByteOffset from = Start(), to = End();
    if (from == to) {
      (backward ? from : to) = caret == (backward ? 0 : static_cast<ByteOffset>(text.size()))
                                   ? caret
                                   : Outside(backward ? caret - 1 : caret + 1, !backward);
    }
    if (from == to) return;
    Record();
    Edit(from, to, "");
  }

  // A program's edit: no limit, and nothing left to undo.
  void Replace(std::string bytes) {
    bytes = Inserted(bytes);
    undo_.clear();
    redo_.clear();
    Edit(Start(), End(), bytes);
  }

  void Undo() {
    if (undo_.empty()) return;
    Step step = undo_.back();
    undo_.pop_back();
    step.after = text;
    text = step.before;
    Select(step.anchor, step.caret);
    redo_.push_back(step);
  }

  // Redo puts the caret after the redone bytes.
  void Redo() {
    if (redo_.empty()) return;
    const Step step = redo_.back();
    redo_.pop_back();
    text = step.after;
    const ByteOffset after = Outside(step.insertEnd, true);
    Select(after, after);
    undo_.push_back(step);
  }

 private:
  struct Step {
    std::string before;
    ByteOffset anchor, caret;
    std::string after;
    ByteOffset insertEnd;
  };

  void Record() {
    undo_.push_back({text, anchor, caret, {}, 0});
    redo_.clear();
  }

  void Edit(ByteOffset from, ByteOffset to, const std::string& bytes) {
    text.replace(from, to - from, bytes);
    if (!undo_.empty()) undo_.back().insertEnd = from + static_cast<ByteOffset>(bytes.size());
    const ByteOffset after = Outside(from + static_cast<ByteOffset>(bytes.size()), true);
    Select(after, after);
  }

  LeadByteSet lead_;
  Encoding encoding_;
  CharIndex limit_;
  std::string lineBreak_;
  std::vector<Step> undo_, redo_;
  ByteOffset typingEnd_ = -1;
};

}  // namespace tekpal::testing
