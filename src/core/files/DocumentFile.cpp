/*
 * Reads a whole document into memory and writes one back. Reading drains a DocumentLoad, whose
 * thread reads and converts the file, until the arrival marked complete. Writing gives SaveFile
 * the byte-order mark and the pieces as they are or, for UTF-16, the total size and a function
 * that produces the byte range asked for.
 */
#include "DocumentFile.h"

#include <functional>
#include <new>

#include "CharsetDetection.h"
#include "Error.h"
#include "LargeText.h"
#include "Messages.h"
#include "SafeSave.h"
#include "Utf16.h"

namespace tekpal {

namespace {

ByteOrder OrderOf(Charset charset) {
  return charset == Charset::kUtf16Le ? ByteOrder::kLittle : ByteOrder::kBig;
}

bool IsUtf16(Charset charset) { return charset == Charset::kUtf16Le || charset == Charset::kUtf16Be; }

}  // namespace

DocumentText ReadDocumentFile(const NativePath& path, Charset forNewDocuments, std::optional<Charset> chosen) {
  DocumentLoad load(path, forNewDocuments, chosen, {});
  DocumentText document;
  for (bool first = true;; first = false) {
    DocumentLoad::Arrival arrival = load.Take(true);
    try {
      // Waits for the first arrival because the capacity depends on the character set: UTF-16 text
      // may grow by half as UTF-8.
      if (first) ReserveLarge(document.bytes, load.TextCapacity(arrival.format.charset));
      document.bytes.append(arrival.piece);
      load.GiveBack(std::move(arrival.piece));
    } catch (const std::bad_alloc&) {
      throw Error(kReadError);  // too big for memory: the open fails, the program goes on
    }
    if (arrival.complete) {
      // Only the last arrival's format is judged from the whole text; earlier ones carry the first
      // piece's.
      document.format = arrival.format;
      return document;
    }
  }
}

void WriteDocumentFile(const NativePath& path, const std::vector<std::string_view>& pieces, Charset charset) {
  const std::string_view mark = ByteOrderMark(charset);
  if (!IsUtf16(charset)) {
    std::vector<std::string_view> marked;
    marked.reserve(pieces.size() + 1);
    marked.push_back(mark);
    marked.insert(marked.end(), pieces.begin(), pieces.end());
    SaveFile(path, marked, FileCalls());
    return;
  }
  const Utf8ToUtf16 converted(pieces, OrderOf(charset));
  const auto produce = [&](std::uint64_t from, std::uint64_t to, const std::function<bool(std::string_view)>& write) {
    // The mark is the first bytes; the converted text follows it.
    const std::uint64_t markEnd = mark.size();
    if (from < markEnd && !write(mark.substr(from, std::min(to, markEnd) - from))) return false;
    // Offsets into the converted text exclude the mark: with a 2-byte mark, 0 to 10 writes the
    // mark, then converted bytes 0 to 8.
    return to <= markEnd ||
           converted.Produce(std::max(from, markEnd) - markEnd, to - markEnd, write);
  };
  SaveFile(path, SavedText{mark.size() + converted.Size(), produce}, FileCalls());
}

}  // namespace tekpal
