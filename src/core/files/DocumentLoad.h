#pragma once
// A document file read on a thread of its own and handed over piece by piece,
// so that a window shows the start of a huge file while the rest comes in.
//
// The reading thread reads the file (a LoadSource) in pieces, the first one
// small so that the first screen comes at once, and does with each piece
// whatever needs only its bytes while they are in the processor's cache: the
// evidence of the character set (CharsetDetection.h), the count of line
// breaks, and for UTF-16 the conversion to UTF-8, for ISO-2022-JP to EUC-JP
// (its escapes' state carried from piece to piece, an escape or character cut
// at a piece's end completed by the next). Every piece but the last
// ends where a character of the first piece's character set begins whatever
// bytes follow, and never between CR and LF (PieceEnd): a document holding
// the pieces taken so far holds no partial character. At most kWaitingPieces
// pieces wait to be taken, so the memory beside the text stays bounded (the
// piece waiting, the one read and the one taken: 3 MiB) whatever the file:
// one waiting keeps the taking thread fed, as a piece reads many times
// faster than it is taken in. Pieces given back are read into again, so
// that their memory is not fresh pages the system must clear.
//
// Format: the one the first piece tells (the chosen character set, or the one
// DetectCharset finds in it; its most common line break) comes with every
// piece but the last; the last comes with the one the whole file tells, by
// ReadDocumentFile's rules (DocumentFile.h). A file no longer than the first
// piece comes whole, in one piece.
//
// Ends: after the last piece; or, once the pieces before it are taken, with
// a LoadFailure (a read that failed, memory that could not be had, UTF-16
// or ISO-2022-JP that is not valid, a file that changed or was replaced while it was read),
// or whatever else the reading thread threw, kept and thrown again by Take.
//
// Threads: the owner's thread makes, takes from and drops a load; the reading
// thread reads and hands over (docs/threads.md). Dropping a load stops its
// reading at once: the thread is waited for unless it is inside a read of
// the file, which may never return (a stalled mount); it is then left to end
// by itself, touching nothing but its own state, with no room and no one to
// tell.
//
// Costs: O(file) on the reading thread; Take O(1) beside its wait.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "LoadSource.h"
#include "NativePath.h"
#include "TextFormat.h"

namespace tekpal {

// The largest file read: the machine's physical memory, which a document
// and its indexes must fit in. O(1).
std::int64_t MaxFileBytes();

// The end of the longest prefix of `bytes` (read from a file in `charset`,
// beginning where a character begins, more to come after them) at which a
// character begins whatever bytes come next, and not between CR and LF: at
// most 2 * kMaxCharLength bytes short of the end (4 for UTF-16). O(bytes back
// to the last byte that resynchronises, CharRules.h).
std::size_t PieceEnd(std::string_view bytes, Charset charset);

class DocumentLoad {
 public:
  static constexpr std::size_t kFirstPiece = std::size_t{1} << 20;
  static constexpr std::size_t kPiece = std::size_t{1} << 20;
  static constexpr std::size_t kWaitingPieces = 1;

  // Opens `path` as ReadDocumentFile does and starts reading it, in the
  // character set `chosen` or else the one found, `forNewDocuments` for a
  // file that does not tell. The open's errors are thrown here, before any
  // byte is read. `arrived` is called on the reading thread each time Take
  // has something new (a piece, or the end); it must only wake the owner.
  DocumentLoad(const NativePath& path, Charset forNewDocuments, std::optional<Charset> chosen,
               std::function<void()> arrived);
  // The same from `source`, the file at `path`.
  DocumentLoad(std::unique_ptr<LoadSource> source, const NativePath& path, Charset forNewDocuments,
               std::optional<Charset> chosen, std::function<void()> arrived);
  // Stops the reading at once (see above).
  ~DocumentLoad();
  DocumentLoad(const DocumentLoad&) = delete;
  DocumentLoad& operator=(const DocumentLoad&) = delete;

  const NativePath& Path() const { return path_; }
  // The file as it was opened, before any byte was read (LoadSource).
  const std::optional<FileIdentity>& Identity() const { return identity_; }

  // The bytes a document of this file in `charset` reserves: the text as
  // large as the file at the open (UTF-16 grows by up to half as UTF-8) and
  // room for the first edits.
  std::size_t TextCapacity(Charset charset) const;

  struct Arrival {
    std::string piece;       // the text's next bytes; none when nothing new has come
    TextFormat format;       // see above
    bool complete = false;   // the last piece: nothing comes after it
  };
  // The next piece, waiting for one when `wait`. After the pieces before it,
  // throws what ended the load (see above). Not after the last piece.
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
  // Not after the last piece: the room is the document's by then.
  void PrepareRoom(const char* room, std::size_t bytes);
  // Whether the last piece was taken. For the thread that takes.
  bool Complete() const { return complete_; }

 private:
  struct Shared;
  class Reading;

  const NativePath path_;
  std::optional<FileIdentity> identity_;
  std::uint64_t size_ = 0;   // the file's at the open
  std::uint64_t taken_ = 0;  // bytes of the file behind the pieces taken; the taking thread's
  bool complete_ = false;    // the last piece taken; the taking thread's
  std::shared_ptr<Shared> shared_;  // with the reading thread, which may outlive the load in a stalled read
  std::thread thread_;              // last: started once the rest is ready
};

}  // namespace tekpal
