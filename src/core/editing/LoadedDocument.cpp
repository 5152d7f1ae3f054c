#include "LoadedDocument.h"

#include <cerrno>
#include <new>
#include <stdexcept>
#include <utility>

#include "FileError.h"
#include "LargeText.h"
#include "Messages.h"

namespace tekpal {

namespace {

Charset FirstCharsetOf(Encoding encoding) {
  for (const CharsetName& name : kCharsets) {
    if (name.encoding == encoding) return name.charset;
  }
  return Charset::kUtf8;
}

}  // namespace

LoadedDocument::LoadedDocument(EditModel& model, SetText setText)
    : model_(model),
      setText_(setText ? std::move(setText)
                       : SetText([&model](std::string text, Encoding encoding, LineBreak lineBreak) {
                           model.SetText(std::move(text), encoding, lineBreak);
                         })),
      charset_(FirstCharsetOf(model.TextEncoding())) {}

LoadedDocument::~LoadedDocument() = default;

void LoadedDocument::New(TextFormat format) {
  StopLoad();
  model_.SetText(std::string(), EncodingOf(format.charset), format.lineBreak);
  model_.SetModified(false);
  charset_ = format.charset;
  whole_ = true;
}

void LoadedDocument::Open(std::unique_ptr<DocumentLoad> load) {
  DocumentLoad::Arrival first = load->Take(true);
  const std::size_t capacity = load->TextCapacity(first.format.charset);
  const NativePath path = load->Path();
  // Under way while its first piece goes in, for whoever the model tells of the change.
  std::unique_ptr<DocumentLoad> previous = std::exchange(load_, first.complete ? nullptr : std::move(load));
  try {
    std::string text;
    ReserveLarge(text, capacity);
    text.append(first.piece);
    setText_(std::move(text), EncodingOf(first.format.charset), first.format.lineBreak);
  } catch (...) {
    load_ = std::move(previous);
    try {
      throw;
    } catch (const std::bad_alloc&) {
      throw FileError(kOpenError, path, ENOMEM);
    }
  }
  previous.reset();
  room_ = nullptr;
  charset_ = first.format.charset;
  whole_ = true;
  if (!load_) return;
  model_.StartLoad();  // what the user puts in meanwhile ends in the character set the load settles in
  load_->GiveBack(std::move(first.piece));
  const std::string_view text = model_.Contiguous();  // where the load left it: in one piece
  room_ = text.data() + text.size();
  load_->PrepareRoom(room_, capacity - text.size());
}

bool LoadedDocument::Take(std::chrono::steady_clock::time_point until, bool wait) {
  while (load_) {
    try {
      DocumentLoad::Arrival arrival = load_->Take(wait);
      if (arrival.piece.empty() && !arrival.complete) return false;
      model_.AppendLoaded(arrival.piece);
      load_->GiveBack(std::move(arrival.piece));
      if (arrival.complete) {
        Settle(arrival.format);
        return false;
      }
    } catch (...) {
      EndPartWay();
    }
    if (std::chrono::steady_clock::now() >= until) return true;
  }
  return false;
}

void LoadedDocument::StopLoad() {
  // A load that stops before its end keeps the character set it began with.
  if (load_) model_.SettleLoaded(model_.TextEncoding(), model_.DocumentLineBreak());
  load_.reset();
  room_ = nullptr;
}

void LoadedDocument::SetCharset(Charset charset) {
  if (EncodingOf(charset) != model_.TextEncoding()) throw std::logic_error("a character set that the text is not in");
  charset_ = charset;
}

void LoadedDocument::Check() const {
  if (EncodingOf(charset_) != model_.TextEncoding()) throw std::logic_error("the character set is not the text's");
  if (load_ && load_->Complete()) throw std::logic_error("a load kept after its last piece");
  if (!load_ && room_ != nullptr) throw std::logic_error("a room kept after its load ended");
  if (load_ && !whole_) throw std::logic_error("a load under way into a text that is not whole");
}

// The last piece is in: the format the whole file tells, but the character
// set the load began with when what the user put in has no place in it.
void LoadedDocument::Settle(TextFormat format) {
  if (model_.SettleLoaded(EncodingOf(format.charset), format.lineBreak)) charset_ = format.charset;
  StopLoad();
}

// Keeps the text as it is, modified and not whole, and says why the rest is missing.
void LoadedDocument::EndPartWay() {
  const NativePath path = load_->Path();
  StopLoad();
  whole_ = false;
  model_.SetModified(true);
  try {
    throw;
  } catch (const LoadFailure& failure) {
    throw FileError(kLoadIncomplete, path, failure.Reason());
  } catch (const Error& error) {
    throw FileError(kLoadIncomplete, path, error.Message());
  } catch (const std::bad_alloc&) {
    throw FileError(kLoadIncomplete, path, ENOMEM);
  }
}

}  // namespace tekpal
