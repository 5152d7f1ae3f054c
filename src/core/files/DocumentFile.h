#pragma once
// Document files: their bytes read with their character set and line-break
// style found, and written back in a given character set.
//
// Paths are used as given (NativePath.h). Failures throw Error with the
// user's message; the open and create errors name the path made absolute
// against the current folder (not resolved) and the system's description of
// the failure in the user's language.
//
// Memory: a file is read (DocumentLoad.h) into one string reserved at its
// size (no byte zeroed first); a UTF-16 or ISO-2022-JP file is converted
// piece by piece as it comes. A write converts in chunks as it goes. Costs: O(size of
// the file) each.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "DocumentLoad.h"
#include "NativePath.h"
#include "TextFormat.h"

namespace tekpal {

// A document's text as it is held in memory, with the format of its file.
struct DocumentText {
  std::string bytes;
  TextFormat format;
};

// Reads the file at `path`, in the character set `chosen` or else the one
// DetectCharset (CharsetDetection.h) finds, with `forNewDocuments` for a file
// that does not tell. Only a regular file is read: a folder fails with the
// open error and the description of EISDIR, anything else that is no regular
// file (a FIFO, a device) with that of EINVAL, a file larger than
// MaxFileBytes() with that of EFBIG, all before any byte is read, so
// /dev/zero or a FIFO without writer never blocks. A read that fails
// part-way, that grows beyond MaxFileBytes() or that cannot get the memory it
// needs throws the read error. The string has room for the first edits
// beyond its size. The byte-order mark of a UTF-8 (BOM) or UTF-16 file is
// dropped and a UTF-16 file converted to UTF-8; every other file is kept as
// its bytes; an ISO-2022-JP file is held as EUC-JP (Iso2022Jp.h). A file that
// is not valid UTF-16 or ISO-2022-JP when that is detected or chosen fails
// with the open error and the description of EILSEQ. The line-break style is the text's most common one, and the
// default of its character set when it has none (LineBreakStyle.h).
DocumentText ReadDocumentFile(const NativePath& path, Charset forNewDocuments, std::optional<Charset> chosen = {});

// Writes the text that `pieces` make one after the other as the file at
// `path` in `charset`: as they are, after the UTF-8 byte-order mark for
// kUtf8Bom; converted to UTF-16 for the UTF-16 charsets, after the byte-order
// mark of those that have one (a byte of the text that is not well-formed
// UTF-8 becomes U+FFFD); converted to ISO-2022-JP's mail form for kIso2022Jp.
// Saved without leaving a damaged old file behind (SafeSave.h). A file that
// cannot be created or replaced throws the create error; a write that fails
// throws the write error.
void WriteDocumentFile(const NativePath& path, const std::vector<std::string_view>& pieces, Charset charset);

}  // namespace tekpal
