#pragma once
// A document file read on a thread of its own and handed over piece by piece,
// so that a window shows the start of a huge file while the rest comes in.
//
// The reading thread reads the file in pieces, the first one small so that
// the first screen comes at once, and does with each piece whatever needs
// only its bytes while they are in the processor's cache: the evidence of
// the character set (CharsetDetection.h), the count of line breaks, and for
// UTF-16 the conversion to UTF-8, for ISO-2022-JP to EUC-JP (its escapes'
// state carried from piece to piece, an escape or character cut at a piece's
// end completed by the next). A piece never ends inside a UTF-8
// character, a UTF-16 code unit or surrogate pair (PieceEnd); it may end
// inside a Shift_JIS or EUC-JP character or between CR and LF. At most
// kWaitingPieces pieces wait to be taken, so the memory beside the text stays
// bounded (a few MiB) whatever the file; pieces given back are read into
// again, so that their memory is not fresh pages the system must clear.
//
// Format: the one the first piece tells (the chosen character set, or the one
// DetectCharset finds in it; its most common line break) comes with every
// piece but the last; the last comes with the one the whole file tells, by
// ReadDocumentFile's rules (DocumentFile.h), but for ISO-2022-JP, which the
// first piece must tell: a file whose escapes come only after it is held as
// its bytes in the first piece's character set. A file no longer than the
// first piece comes whole, in one piece.
//
// Costs: O(file) on the reading thread; Take O(1) beside its wait.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "FileDescriptor.h"
#include "FileIdentity.h"
#include "NativePath.h"
#include "TextFormat.h"

namespace tekpal {

// The largest file read: the machine's physical memory, which a document
// and its indexes must fit in. O(1).
std::int64_t MaxFileBytes();

// The end of the longest prefix of `bytes` (read from a file, more to come)
// that ends no UTF-8 character early, nor for `utf16` a code unit or a
// surrogate pair: at most three bytes short of the end. O(1).
std::size_t PieceEnd(std::string_view bytes, bool utf16);

class DocumentLoad {
 public:
  static constexpr std::size_t kFirstPiece = std::size_t{1} << 20;
  static constexpr std::size_t kPiece = std::size_t{1} << 20;
  static constexpr std::size_t kWaitingPieces = 2;

  // Opens `path` as ReadDocumentFile does and starts reading it, in the
  // character set `chosen` or else the one found, `forNewDocuments` for a
  // file that does not tell. The open's errors are thrown here, before any
  // byte is read. `arrived` is called on the reading thread each time Take
  // has something new (a piece, or the error); it must only wake the owner.
  DocumentLoad(const NativePath& path, Charset forNewDocuments, std::optional<Charset> chosen,
               std::function<void()> arrived);
  // Stops the reading and waits for the thread: at most one read of a piece.
  ~DocumentLoad();
  DocumentLoad(const DocumentLoad&) = delete;
  DocumentLoad& operator=(const DocumentLoad&) = delete;

  // The bytes a document of this file in `charset` reserves: the text as
  // large as the file at the open (UTF-16 grows by up to half as UTF-8,
  // ISO-2022-JP's half-width kana double as EUC-JP) and room for the first edits.
  std::size_t TextCapacity(Charset charset) const;

  struct Arrival {
    std::string piece;       // the text's next bytes; none when nothing new has come
    TextFormat format;       // see above
    bool complete = false;   // the last piece: nothing comes after it
  };
  // The next piece, waiting for one when `wait`. A read that failed part-way
  // throws its error here once the pieces before it are taken: the read error,
  // or for UTF-16 or ISO-2022-JP that is not valid the open error with
  // EILSEQ's description.
  Arrival Take(bool wait);
  // The part of the file that the pieces taken so far were read from, in
  // percent: at most 99 until the last one is taken. For the thread that takes.
  int PercentTaken() const;
  // Gives a taken piece's memory back, for a next piece to be read into.
  void GiveBack(std::string piece);
  // The memory the pieces after those taken will be copied into, `bytes`
  // from `room`: the reading thread faults its pages in ahead of them
  // (FaultIn in LargeText.h), so that the thread copying them does not wait
  // while the system clears fresh pages. Nothing is read or written there.
  void PrepareRoom(const char* room, std::size_t bytes);
  // The file as it was opened, before any byte was read; none when it could
  // not be looked at.
  const std::optional<FileIdentity>& Identity() const { return identity_; }

 private:
  struct Waiting {
    std::string piece;
    std::uint64_t read;
    bool complete;
  };
  void Read();
  // Hands a piece over, waiting while kWaitingPieces wait; false once cancelled.
  bool Hand(Waiting waiting);

  const NativePath path_;
  const Charset forNewDocuments_;
  const std::optional<Charset> chosen_;
  const std::function<void()> arrived_;
  std::uint64_t taken_ = 0;  // bytes of the file behind the pieces taken; the taking thread's
  bool complete_ = false;    // the last piece taken; the taking thread's
  std::uint64_t size_ = 0;
  FileDescriptor file_;
  const std::optional<FileIdentity> identity_;

  std::mutex mutex_;  // guards what follows
  std::condition_variable changed_;
  std::deque<Waiting> waiting_;
  std::vector<std::string> spare_;  // pieces given back
  const char* room_ = nullptr;
  std::size_t roomBytes_ = 0;
  TextFormat first_{};
  TextFormat whole_{};
  std::exception_ptr error_;
  bool failed_ = false;
  std::atomic<bool> cancelled_ = false;  // also read between reads, without the lock

  std::thread thread_;  // last: started once the rest is ready
};

}  // namespace tekpal
