#include "DocumentLoad.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <utility>

#include "CharsetDetection.h"
#include "Error.h"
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

// Opens a regular file for reading without blocking on a FIFO or device.
FileDescriptor OpenRegularFile(const NativePath& path, std::uint64_t& size) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (file.Get() < 0) throw FileError(kOpenError, path, errno);
  struct stat status;
  if (::fstat(file.Get(), &status) != 0) throw FileError(kOpenError, path, errno);
  if (S_ISDIR(status.st_mode)) throw FileError(kOpenError, path, EISDIR);
  if (!S_ISREG(status.st_mode)) throw FileError(kOpenError, path, EINVAL);
  if (status.st_size > MaxFileBytes()) throw FileError(kOpenError, path, EFBIG);
  size = static_cast<std::uint64_t>(status.st_size);  // O_NONBLOCK does not affect a regular file
  return file;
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
    text = Utf16ToUtf8(bytes, form == FileForm::kUtf16Le ? ByteOrder::kLittle : ByteOrder::kBig, 0);
    if (!text) return false;
  }
  bytes = std::move(*text);
  return true;
}

}  // namespace

std::int64_t MaxFileBytes() {
  return static_cast<std::int64_t>(::sysconf(_SC_PHYS_PAGES)) * ::sysconf(_SC_PAGESIZE);
}

std::size_t PieceEnd(std::string_view bytes, bool utf16) {
  std::size_t end = bytes.size();
  if (utf16) {
    end &= ~std::size_t{1};
    if (end < 2) return end;
    // A high surrogate (D800-DBFF) waits for its low one. The byte order is
    // not known here: a unit that is one either way waits; the rest of its
    // pair, or the next unit, comes with the next piece.
    const auto high = [](unsigned char b) { return b >= 0xD8 && b <= 0xDB; };
    const auto a = static_cast<unsigned char>(bytes[end - 2]), b = static_cast<unsigned char>(bytes[end - 1]);
    return high(a) || high(b) ? end - 2 : end;
  }
  // Back over the continuation bytes of the last character to its lead byte,
  // which waits unless all of its bytes are there.
  std::size_t lead = end;
  while (lead > 0 && end - lead < 3 && (static_cast<unsigned char>(bytes[lead - 1]) & 0xC0) == 0x80) --lead;
  if (lead == 0) return end;
  const auto b = static_cast<unsigned char>(bytes[lead - 1]);
  if (b < 0xC0) return end;
  const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
  return end - (lead - 1) < length ? lead - 1 : end;
}

DocumentLoad::DocumentLoad(const NativePath& path, Charset forNewDocuments, std::optional<Charset> chosen,
                           std::function<void()> arrived)
    : path_(path),
      forNewDocuments_(forNewDocuments),
      chosen_(chosen),
      arrived_(std::move(arrived)),
      file_(OpenRegularFile(path, size_)),
      identity_(IdentityOf(file_.Get())) {
  try {
    thread_ = std::thread([this] { Read(); });
  } catch (const std::system_error&) {
    throw Error(kReadError);  // no thread to be had: out of memory for its stack
  }
}

DocumentLoad::~DocumentLoad() {
  {
    const std::lock_guard lock(mutex_);
    cancelled_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

std::size_t DocumentLoad::TextCapacity(Charset charset) const {
  const auto size = static_cast<std::size_t>(size_);
  const auto text = static_cast<std::size_t>(HeldAtMost(charset, size));
  return text + EditRoom(text);
}

DocumentLoad::Arrival DocumentLoad::Take(bool wait) {
  std::unique_lock lock(mutex_);
  if (wait) changed_.wait(lock, [this] { return !waiting_.empty() || failed_; });
  if (waiting_.empty()) {
    if (failed_) std::rethrow_exception(error_);
    return {{}, first_, false};
  }
  Waiting next = std::move(waiting_.front());
  waiting_.pop_front();
  lock.unlock();
  changed_.notify_all();  // room for the reader
  taken_ = next.read;
  complete_ = next.complete;
  return {std::move(next.piece), next.complete ? whole_ : first_, next.complete};
}

int DocumentLoad::PercentTaken() const {
  if (complete_) return 100;
  return static_cast<int>(std::min<std::uint64_t>(99, taken_ * 100 / std::max<std::uint64_t>(1, size_)));
}

void DocumentLoad::GiveBack(std::string piece) {
  const std::lock_guard lock(mutex_);
  if (spare_.size() < kWaitingPieces) spare_.push_back(std::move(piece));
}

void DocumentLoad::PrepareRoom(const char* room, std::size_t bytes) {
  const std::lock_guard lock(mutex_);
  room_ = room;
  roomBytes_ = bytes;
}

bool DocumentLoad::Hand(Waiting waiting) {
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return cancelled_ || waiting_.size() < kWaitingPieces; });
    if (cancelled_) return false;
    waiting_.push_back(std::move(waiting));
  }
  changed_.notify_all();
  if (arrived_) arrived_();
  return true;
}

void DocumentLoad::Read() {
  try {
    CharsetEvidence evidence(size_);
    LineBreakCounter lineBreaks;
    iso2022jp::Decoder jis;
    Charset charset = forNewDocuments_;
    std::string rest;  // read, held back from the last piece
    std::uint64_t read = 0;
    std::size_t handed = 0;    // bytes of text handed over after the first piece
    std::size_t prepared = 0;  // bytes of the room faulted in
    const auto limit = static_cast<std::uint64_t>(MaxFileBytes());
    for (bool first = true;; first = false) {
      std::string bytes;
      {
        const std::lock_guard lock(mutex_);
        if (!spare_.empty()) {
          bytes = std::move(spare_.back());
          spare_.pop_back();
        }
      }
      bytes.assign(rest);
      const std::size_t held = bytes.size();
      bytes.resize(held + (first ? kFirstPiece : kPiece));
      std::size_t filled = held;
      bool end = false;
      while (filled < bytes.size()) {
        const ssize_t got = ::read(file_.Get(), bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw Error(kReadError);
        if (got == 0) {
          end = true;
          break;
        }
        filled += static_cast<std::size_t>(got);
        read += static_cast<std::uint64_t>(got);
        if (read > limit) throw Error(kReadError);  // a file that grows without end
        if (cancelled_) return;
      }
      bytes.resize(filled);
      // The format the first piece tells, which a piece that is the whole file tells as the whole.
      if (first && !end) {
        // Seen as the piece will be cut: a UTF-8 character that the read
        // cut short is no sign of another character set.
        CharsetEvidence seen(size_);
        seen.Add(std::string_view(bytes).substr(0, PieceEnd(bytes, false)));
        charset = chosen_ ? *chosen_ : seen.Detect(forNewDocuments_);
      }
      if (!end) {
        const std::size_t cut = PieceEnd(bytes, IsUtf16(charset));
        rest.assign(bytes, cut);
        bytes.resize(cut);
      }
      evidence.Add(bytes);
      if (first && end) charset = chosen_ ? *chosen_ : evidence.Detect(forNewDocuments_);
      // The byte-order mark dropped, the rest made the text it holds.
      if (first) bytes.erase(0, ByteOrderMarkLength(bytes, charset));
      if (!MakeHeld(bytes, charset, jis, end)) throw FileError(kOpenError, path_, EILSEQ);
      lineBreaks.Add(bytes);
      const char* room;
      std::size_t ready;
      {
        const std::lock_guard lock(mutex_);
        if (first) first_ = {charset, lineBreaks.MostCommon(DefaultLineBreak(charset))};
        if (end) {
          Charset whole = chosen_ ? *chosen_ : evidence.Detect(forNewDocuments_);
          // Escapes first met after the first piece: the text was not made EUC-JP, and stays as its bytes.
          if (whole == Charset::kIso2022Jp && charset != whole) whole = charset;
          whole_ = {whole, lineBreaks.MostCommon(DefaultLineBreak(whole))};
        }
        room = room_;
        // The next piece's room, as far as the file's rest fills it (UTF-16 grows by up to half).
        const std::uint64_t left = size_ > read ? size_ - read : 0;
        ready = std::min(roomBytes_, handed + bytes.size() + std::min<std::size_t>(kPiece, HeldAtMost(charset, left)));
      }
      // Ahead of the copy of this piece and the next one, their room.
      if (room != nullptr && ready > prepared) {
        FaultIn(room + prepared, ready - prepared);
        prepared = ready;
      }
      if (!first) handed += bytes.size();
      if (!Hand({std::move(bytes), read, end}) || end) return;
    }
  } catch (const Error&) {
    const std::lock_guard lock(mutex_);
    error_ = std::current_exception();
    failed_ = true;
  } catch (const std::bad_alloc&) {
    const std::lock_guard lock(mutex_);
    error_ = std::make_exception_ptr(Error(kReadError));  // too big for memory: the open fails, the program goes on
    failed_ = true;
  }
  changed_.notify_all();
  if (arrived_) arrived_();
}

}  // namespace tekpal
