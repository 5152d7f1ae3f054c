/*
 * Reads a document by draining a DocumentLoad on the caller's thread, and writes one through
 * SaveFile. Text kept as its bytes is saved as a list of views; UTF-16 and ISO-2022-JP are
 * produced range by range while the save asks for them.
 */
#include "DocumentFile.h"

#include <algorithm>
#include <functional>
#include <new>

#include "CharsetDetection.h"
#include "Error.h"
#include "Iso2022JpFile.h"
#include "LargeText.h"
#include "Messages.h"
#include "SafeSave.h"
#include "Utf16.h"

namespace tekpal {

namespace {

// Writes the mark, then the text converted as it goes.
template <class Converted>
void SaveConverted(const NativePath& path, std::string_view mark, const Converted& converted) {
  const auto produce = [&](std::uint64_t from, std::uint64_t to, const std::function<bool(std::string_view)>& write) {
    // The mark is the first bytes; the converted text follows it.
    const std::uint64_t markEnd = mark.size();
    // Ranges count from the mark's first byte: with a 2-byte mark, [0, 10) writes the mark, then
    // converted bytes [0, 8).
    if (from < markEnd && !write(mark.substr(from, std::min(to, markEnd) - from))) return false;
    return to <= markEnd || converted.Produce(std::max(from, markEnd) - markEnd, to - markEnd, write);
  };
  SaveFile(path, SavedText{mark.size() + converted.Size(), produce}, FileCalls());
}

}  // namespace

DocumentText ReadDocumentFile(const NativePath& path, Charset forNewDocuments, std::optional<Charset> chosen) {
  DocumentLoad load(path, forNewDocuments, chosen, {});
  DocumentText document;
  // The load gets no arrival callback, so Take(true) blocks for each piece; its own failures are
  // thrown there, outside the try.
  for (bool first = true;; first = false) {
    DocumentLoad::Arrival arrival = load.Take(true);
    try {
      // Only the first arrival tells the character set, on which the size of the held text
      // depends.
      if (first) ReserveLarge(document.bytes, load.TextCapacity(arrival.format.charset));
      document.bytes.append(arrival.piece);
      // Given back after the copy, so that the reading thread can fill the same allocation again.
      load.GiveBack(std::move(arrival.piece));
    } catch (const std::bad_alloc&) {
      throw Error(kReadError);  // too big for memory: the open fails, the program goes on
    }
    // Earlier arrivals carry the format judged from the first piece; the last one's counts line
    // breaks over the whole text.
    if (arrival.complete) {
      document.format = arrival.format;
      return document;
    }
  }
}

void WriteDocumentFile(const NativePath& path, const std::vector<std::string_view>& pieces, Charset charset) {
  const std::string_view mark = ByteOrderMark(charset);
  switch (FormOf(charset)) {
    case FileForm::kUtf16Le:
      return SaveConverted(path, mark, Utf8ToUtf16(pieces, ByteOrder::kLittle));
    case FileForm::kUtf16Be:
      return SaveConverted(path, mark, Utf8ToUtf16(pieces, ByteOrder::kBig));
    case FileForm::kIso2022Jp:
      return SaveConverted(path, mark, Iso2022JpFile(pieces));
    case FileForm::kAsIs:
      break;
  }
  // Only views are gathered here, the text is not copied; without a mark the first is empty.
  std::vector<std::string_view> marked;
  marked.reserve(pieces.size() + 1);
  marked.push_back(mark);
  marked.insert(marked.end(), pieces.begin(), pieces.end());
  SaveFile(path, marked, FileCalls());
}

}  // namespace tekpal
