#include "DocumentLoad.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "CharBoundaries.h"
#include "CharsetDetection.h"
#include "FileError.h"
#include "Iso2022Jp.h"
#include "LargeText.h"
#include "LineBreakStyle.h"
#include "Messages.h"
#include "Utf16.h"

namespace tekpal {

namespace {

// Room left after a text for the first edits (a text buffer takes it as its gap).
std::size_t EditRoom(std::size_t size) { return std::max(std::size_t{64} << 10, size / 64); }

ByteOrder OrderOf(Charset charset) {
  return FormOf(charset) == FileForm::kUtf16Le ? ByteOrder::kLittle : ByteOrder::kBig;
}

// The most bytes a file's `bytes` are held as: UTF-16 grows by up to half as
// UTF-8, ISO-2022-JP's half-width kana double as EUC-JP.
std::uint64_t HeldAtMost(Charset charset, std::uint64_t bytes) {
  switch (FormOf(charset)) {
    case FileForm::kUtf16Le:
    case FileForm::kUtf16Be: return bytes / 2 * 3;
    case FileForm::kIso2022Jp: return bytes * 2;
    case FileForm::kAsIs: break;
  }
  return bytes;
}

// Makes a piece of the file the text it holds: UTF-16 UTF-8, ISO-2022-JP
// EUC-JP (`jis` keeps the state of its escapes from piece to piece). False
// when the bytes are not what the charset says, or end with a character cut short.
bool MakeHeld(std::string& bytes, Charset charset, iso2022jp::Decoder& jis, bool end) {
  const FileForm form = FormOf(charset);
  if (form == FileForm::kAsIs) return true;
  std::optional<std::string> text;
  if (form == FileForm::kIso2022Jp) {
    text.emplace();
    if (!jis.Decode(bytes, &*text) || (end && !jis.Complete())) return false;
  } else {
    text = Utf16ToUtf8(bytes, OrderOf(charset), 0);
    if (!text) return false;
  }
  bytes = std::move(*text);
  return true;
}

std::u8string Reason(int errorNumber) { return std::u8string(TrimSystemDescription(SystemDescription(errorNumber))); }

// PieceEnd of UTF-16: a whole unit with the next one read; a high surrogate
// waits for its pair, a CR for the LF after it.
std::size_t Utf16PieceEnd(std::string_view bytes, ByteOrder order) {
  if (bytes.size() < 4) return 0;
  const auto unit = [&](std::size_t at) {
    const auto first = static_cast<unsigned char>(bytes[at]), second = static_cast<unsigned char>(bytes[at + 1]);
    return order == ByteOrder::kLittle ? first | second << 8 : first << 8 | second;
  };
  std::size_t end = (bytes.size() - 2) & ~std::size_t{1};
  if (unit(end - 2) >= 0xD800 && unit(end - 2) <= 0xDBFF) end -= 2;
  if (end >= 2 && unit(end - 2) == '\r' && unit(end) == '\n') end -= 2;
  return end;
}

}  // namespace

std::int64_t MaxFileBytes() {
  return static_cast<std::int64_t>(::sysconf(_SC_PHYS_PAGES)) * ::sysconf(_SC_PAGESIZE);
}

// A character begins at a position whatever follows when the characters
// before it, walked from the last byte that resynchronises, end there and
// none of them reads a byte past the end to know its length: so the last
// character start at or before the end less the longest character's bytes
// but one.
std::size_t PieceEnd(std::string_view bytes, Charset charset) {
  if (IsUtf16(charset)) return Utf16PieceEnd(bytes, OrderOf(charset));
  const auto size = static_cast<ByteOffset>(bytes.size());
  return encoding::WithRules(EncodingOf(charset), [&](const auto& rules) -> std::size_t {
    const ByteOffset last = size - (rules.kMaxLength - 1);
    if (last <= 0) return 0;
    ByteOffset end = encoding::CharFloor(rules, bytes, last);
    if (end > 0 && bytes[end - 1] == '\r' && bytes[end] == '\n') --end;
    return static_cast<std::size_t>(end);
  });
}

// What the owner's thread and the reading thread share. The reading thread
// holds it too, so that it may end after the load in a read that stalled.
struct DocumentLoad::Shared {
  struct Waiting {
    std::string piece;
    std::uint64_t read;
    bool complete;
  };

  Shared(std::unique_ptr<LoadSource> from, const NativePath& file, Charset forNew, std::optional<Charset> chosenSet,
         std::function<void()> tell)
      : source(std::move(from)), path(file), forNewDocuments(forNew), chosen(chosenSet), arrived(std::move(tell)) {}

  const std::unique_ptr<LoadSource> source;
  const NativePath path;
  const Charset forNewDocuments;
  const std::optional<Charset> chosen;

  std::mutex mutex;  // guards what follows
  std::condition_variable changed;
  std::function<void()> arrived;  // none once the load is dropped
  std::deque<Waiting> waiting;
  std::vector<std::string> spare;  // pieces given back
  const char* room = nullptr;      // none once the load is dropped
  std::size_t roomBytes = 0;
  bool faulting = false;  // the reading thread is faulting the room in
  bool telling = false;   // the reading thread is calling `arrived`
  bool reading = false;   // the reading thread is inside a read of the file
  bool cancelled = false;
  TextFormat first{};
  TextFormat whole{};
  std::exception_ptr error;
  bool failed = false;
};

// The reading thread's work, one piece a step: fill, detect, cut, convert,
// prepare the room, hand over.
class DocumentLoad::Reading {
 public:
  explicit Reading(std::shared_ptr<Shared> shared)
      : s_(std::move(shared)), size_(s_->source->Size()), evidence_(size_) {}

  void operator()() {
    try {
      while (Step()) first_ = false;
    } catch (const std::bad_alloc&) {
      End(std::make_exception_ptr(LoadFailure(kReadError, Reason(ENOMEM))));  // too big for memory
    } catch (...) {
      End(std::current_exception());
    }
  }

 private:
  // False once the last piece is handed over or the load dropped.
  bool Step() {
    std::string bytes = Spare();
    if (!Fill(bytes)) return false;
    if (first_ && !end_) charset_ = FirstCharset(bytes);
    if (!end_) Cut(bytes);
    evidence_.Add(bytes);
    if (first_ && end_) charset_ = WholeCharset();
    Convert(bytes);
    lineBreaks_.Add(bytes);
    // By the file's own state: a file of the system's (/proc, /sys) may read
    // other than its size tells, and does not change for that.
    const SourceChange change = s_->source->Change();
    TellFormat();
    PrepareRoom(bytes.size());
    const bool complete = end_ && change == SourceChange::kNone;
    if (!Hand({std::move(bytes), read_, complete})) return false;
    if (change != SourceChange::kNone) {
      throw LoadFailure(kReadError, std::u8string(change == SourceChange::kReplaced ? kFileReplacedWhileLoading
                                                                                  : kFileChangedWhileLoading));
    }
    return !end_;
  }

  std::string Spare() {
    const std::lock_guard lock(s_->mutex);
    if (s_->spare.empty()) return {};
    std::string bytes = std::move(s_->spare.back());
    s_->spare.pop_back();
    return bytes;
  }

  // The bytes held back from the last piece, then a piece's worth more, or
  // as many as there are up to the end. False once the load is dropped.
  bool Fill(std::string& bytes) {
    const auto limit = static_cast<std::uint64_t>(MaxFileBytes());
    // Room for the most a cut holds back (PieceEnd) beside a whole piece, in
    // one allocation kept from piece to piece (a string's growth would double it).
    ReserveLarge(bytes, 2 * encoding::kMaxCharLength + std::max(kFirstPiece, kPiece));
    bytes.assign(rest_);
    std::size_t filled = bytes.size();
    bytes.resize(filled + (first_ ? kFirstPiece : kPiece));
    while (filled < bytes.size()) {
      if (!Reads(true)) return false;
      std::size_t got = 0;
      try {
        got = s_->source->Read(bytes.data() + filled, bytes.size() - filled);
      } catch (...) {
        Reads(false);
        throw;
      }
      if (!Reads(false)) return false;
      if (got == 0) {
        end_ = true;
        break;
      }
      filled += got;
      read_ += got;
      if (read_ > limit) throw LoadFailure(kReadError, Reason(EFBIG));  // a file that grows without end
    }
    bytes.resize(filled);
    return true;
  }

  // Marks a read begun or ended; false once the load is dropped.
  bool Reads(bool begun) {
    const std::lock_guard lock(s_->mutex);
    s_->reading = begun && !s_->cancelled;
    return !s_->cancelled;
  }

  // The first piece's character set, seen as it will be cut: a UTF-8
  // character that the read cut short is no sign of another character set.
  Charset FirstCharset(std::string_view bytes) const {
    if (s_->chosen) return *s_->chosen;
    CharsetEvidence seen(size_);
    seen.Add(bytes.substr(0, PieceEnd(bytes, Charset::kUtf8)));
    return seen.Detect(s_->forNewDocuments);
  }

  Charset WholeCharset() const { return s_->chosen ? *s_->chosen : evidence_.Detect(s_->forNewDocuments); }

  // Holds back the bytes after the piece's last safe end for the next piece.
  void Cut(std::string& bytes) {
    const std::size_t cut = PieceEnd(bytes, charset_);
    rest_.assign(bytes, cut);
    bytes.resize(cut);
  }

  // The byte-order mark dropped, the rest made the text it holds (MakeHeld):
  // the step that makes the file's bytes the text's.
  void Convert(std::string& bytes) {
    if (first_) bytes.erase(0, ByteOrderMarkLength(bytes, charset_));
    if (!MakeHeld(bytes, charset_, jis_, end_)) {
      throw LoadFailure(FileError(kOpenError, s_->path, EILSEQ).Message(), Reason(EILSEQ));
    }
  }

  void TellFormat() {
    const std::lock_guard lock(s_->mutex);
    if (first_) s_->first = {charset_, lineBreaks_.MostCommon(DefaultLineBreak(charset_))};
    if (end_) {
      Charset whole = WholeCharset();
      // Escapes first met after the first piece: the text was not made EUC-JP, and stays as its bytes.
      if (whole == Charset::kIso2022Jp && charset_ != whole) whole = charset_;
      s_->whole = {whole, lineBreaks_.MostCommon(DefaultLineBreak(whole))};
    }
  }

  // Ahead of the copy of this piece and the next one, their room, as far as
  // the file's rest fills it.
  void PrepareRoom(std::size_t piece) {
    const char* room = nullptr;
    std::size_t ready = 0;
    {
      const std::lock_guard lock(s_->mutex);
      const std::uint64_t left = size_ > read_ ? size_ - read_ : 0;
      const std::size_t next = std::min<std::size_t>(kPiece, HeldAtMost(charset_, left));
      ready = std::min(s_->roomBytes, handed_ + piece + next);
      if (!first_) handed_ += piece;
      if (s_->room == nullptr || ready <= prepared_) return;
      room = s_->room;
      s_->faulting = true;
    }
    FaultIn(room + prepared_, ready - prepared_);
    prepared_ = ready;
    {
      const std::lock_guard lock(s_->mutex);
      s_->faulting = false;
    }
    s_->changed.notify_all();
  }

  // Waits while kWaitingPieces wait; false once the load is dropped.
  bool Hand(Shared::Waiting waiting) {
    {
      std::unique_lock lock(s_->mutex);
      s_->changed.wait(lock, [this] { return s_->cancelled || s_->waiting.size() < kWaitingPieces; });
      if (s_->cancelled) return false;
      s_->waiting.push_back(std::move(waiting));
      s_->telling = s_->arrived != nullptr;
    }
    Tell();
    return true;
  }

  void End(std::exception_ptr error) {
    {
      const std::lock_guard lock(s_->mutex);
      s_->error = std::move(error);
      s_->failed = true;
      s_->telling = s_->arrived != nullptr;
    }
    Tell();
  }

  // Calls `arrived` outside the lock, so that the owner never waits for it
  // in Take; a drop waits for it instead, as `arrived` may reach the owner.
  void Tell() {
    if (s_->telling) {
      s_->arrived();
      const std::lock_guard lock(s_->mutex);
      s_->telling = false;
    }
    s_->changed.notify_all();
  }

  const std::shared_ptr<Shared> s_;
  const std::uint64_t size_;
  CharsetEvidence evidence_;
  LineBreakCounter lineBreaks_;
  iso2022jp::Decoder jis_;  // the state of ISO-2022-JP's escapes from piece to piece
  Charset charset_ = Charset::kUtf8;
  std::string rest_;  // read, held back from the last piece
  std::uint64_t read_ = 0;
  std::size_t handed_ = 0;    // bytes of text handed over after the first piece
  std::size_t prepared_ = 0;  // bytes of the room faulted in
  bool first_ = true;
  bool end_ = false;
};

DocumentLoad::DocumentLoad(const NativePath& path, Charset forNewDocuments, std::optional<Charset> chosen,
                           std::function<void()> arrived)
    : DocumentLoad(OpenLoadSource(path, MaxFileBytes()), path, forNewDocuments, chosen, std::move(arrived)) {}

DocumentLoad::DocumentLoad(std::unique_ptr<LoadSource> source, const NativePath& path, Charset forNewDocuments,
                           std::optional<Charset> chosen, std::function<void()> arrived)
    : path_(path), identity_(source->Identity()), size_(source->Size()) {
  shared_ = std::make_shared<Shared>(std::move(source), path, forNewDocuments, chosen, std::move(arrived));
  try {
    thread_ = std::thread(Reading(shared_));
  } catch (const std::system_error&) {
    throw Error(kReadError);  // no thread to be had: out of memory for its stack
  }
}

DocumentLoad::~DocumentLoad() {
  Shared& s = *shared_;
  bool stalled = false;
  {
    std::unique_lock lock(s.mutex);
    s.cancelled = true;  // from here no piece is handed over
    s.changed.wait(lock, [&] { return !s.faulting && !s.telling; });
    s.arrived = nullptr;
    s.room = nullptr;
    stalled = s.reading;
  }
  s.changed.notify_all();
  // Not inside a read, the thread begins none now: it ends within a piece's work.
  if (stalled) {
    thread_.detach();
  } else {
    thread_.join();
  }
}

std::size_t DocumentLoad::TextCapacity(Charset charset) const {
  const auto size = static_cast<std::size_t>(size_);
  const auto text = static_cast<std::size_t>(HeldAtMost(charset, size));
  return text + EditRoom(text);
}

DocumentLoad::Arrival DocumentLoad::Take(bool wait) {
  if (complete_) throw std::logic_error("a load taken from after its last piece");
  Shared& s = *shared_;
  std::unique_lock lock(s.mutex);
  if (wait) s.changed.wait(lock, [&] { return !s.waiting.empty() || s.failed; });
  if (s.waiting.empty()) {
    if (s.failed) std::rethrow_exception(s.error);
    return {{}, s.first, false};
  }
  Shared::Waiting next = std::move(s.waiting.front());
  s.waiting.pop_front();
  const TextFormat format = next.complete ? s.whole : s.first;
  lock.unlock();
  s.changed.notify_all();  // room for the reader
  taken_ = next.read;
  complete_ = next.complete;
  return {std::move(next.piece), format, next.complete};
}

int DocumentLoad::PercentTaken() const {
  if (complete_) return 100;
  return static_cast<int>(std::min<std::uint64_t>(99, taken_ * 100 / std::max<std::uint64_t>(1, size_)));
}

void DocumentLoad::GiveBack(std::string piece) {
  const std::lock_guard lock(shared_->mutex);
  if (!complete_ && shared_->spare.size() < kWaitingPieces) shared_->spare.push_back(std::move(piece));
}

void DocumentLoad::PrepareRoom(const char* room, std::size_t bytes) {
  if (complete_) throw std::logic_error("a load's room prepared after its last piece");
  const std::lock_guard lock(shared_->mutex);
  shared_->room = room;
  shared_->roomBytes = bytes;
}

}  // namespace tekpal
