#pragma once
// A document as its file gave it: the edit model's text, the character set of
// its file, whether the text is all of that file, and while the file comes
// in, its load (DocumentLoad.h) with the room the text grows into.
//
// Format: held once. The file's character set is kept here; the encoding it
// is held in and the line break are the model's (TextEncoding,
// DocumentLineBreak), and EncodingOf(charset) is always the model's encoding.
//
// A load: Open puts its first piece in the model; Take adds the pieces that
// came in since at the end of the text (AppendLoaded), so that text typed at
// the loaded end stays before the rest; the last one settles the format
// (SettleLoaded): what the user put in meanwhile is converted to the file's
// character set, or where it has no place there, the character set the load
// began with stays the document's. Every piece ends on a caret stop of the document, so no
// partial character or CR LF is ever in reach of the caret. A load that ends
// part-way (a read or memory failure, text that does not decode, a file
// changed while it was read) keeps what came in and what was typed: the
// document is then modified and not whole, and Take throws the error that
// says so (kLoadIncomplete) once. A document that is not whole is never
// saved over its file without asking: Save runs Save As.
//
// Threads: the owner's; the load's reading thread touches only the load.
//
// Costs: Open O(first piece); Take O(pieces taken + what the model's append
// and settle cost, EditModel.h); the rest O(1).
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "DocumentLoad.h"
#include "EditModel.h"
#include "TextFormat.h"

namespace tekpal {

class LoadedDocument {
 public:
  // How a text becomes the model's whole text (the view wraps it at its width).
  using SetText = std::function<void(std::string text, Encoding encoding, LineBreak lineBreak)>;

  // A document of the model's text as it stands, in the first character set of its encoding.
  explicit LoadedDocument(EditModel& model, SetText setText = {});
  ~LoadedDocument();
  LoadedDocument(const LoadedDocument&) = delete;
  LoadedDocument& operator=(const LoadedDocument&) = delete;

  // An empty new document in `format`: whole, unmodified; a load under way is dropped.
  void New(TextFormat format);
  // The first piece of `load` becomes the text, caret at 0, unmodified, whole;
  // a load under way is dropped once it is in. All or nothing: when the first
  // piece fails or does not fit, throws the load's error (or the open error
  // with the description of ENOMEM) and the document and a load under way
  // are as they were.
  void Open(std::unique_ptr<DocumentLoad> load);
  // Adds the pieces that came in, waiting for each when `wait`, until the
  // load ends or `until` has passed; true when it stopped for the time, the
  // load under way (more may have come). The end of a load that ended
  // part-way is thrown (see above).
  bool Take(std::chrono::steady_clock::time_point until, bool wait = false);
  // Stops a load under way, for a window that closes: the text keeps what came in.
  void StopLoad();

  bool Loading() const { return load_ != nullptr; }
  // Of the load under way (Loading()).
  int PercentTaken() const { return load_->PercentTaken(); }

  TextFormat Format() const { return {charset_, model_.DocumentLineBreak()}; }
  // After the model's text was converted to `charset`'s encoding, or for a
  // character set of the same encoding.
  void SetCharset(Charset charset);

  // Whether the text is all of its file as read; false from a load that ended
  // part-way until Saved.
  bool Whole() const { return whole_; }
  // The text was written as a whole file.
  void Saved() { whole_ = true; }

  // Throws std::logic_error unless the format agrees with the model, and a
  // load and its room are held only while pieces are still to come. For tests.
  void Check() const;

 private:
  void Settle(TextFormat format);
  [[noreturn]] void EndPartWay();

  EditModel& model_;
  const SetText setText_;
  Charset charset_;
  bool whole_ = true;
  std::unique_ptr<DocumentLoad> load_;  // the rest of the file, while it comes in
  const char* room_ = nullptr;          // handed to the load for the pieces to come
};

}  // namespace tekpal
