#pragma once
// Document files read with the line-break rule of a text that is all CR LF:
// the file's bytes (DocumentFile.h) with every lone CR and lone LF made CR LF,
// and written exactly as given. O(size of the text) each.
#include <string>
#include <string_view>
#include <vector>

#include "DocumentFile.h"

namespace tekpal {

// ReadFileBytes with every line break made CR LF; the same errors.
std::string ReadPlainTextFile(const std::string& path);

// Writes `pieces` one after the other, exactly, as the file at `path`, without
// leaving a damaged old file behind (see SafeSave.h for the files written in
// place, where only a disk that fills up is survived). A file that cannot
// be created or replaced throws the create error; a write that fails throws
// the write error.
void WritePlainTextFile(const std::string& path, const std::vector<std::string_view>& pieces);

}  // namespace tekpal
