/*
 * Reads a file into a string with CR LF line breaks, and saves pieces of text through SaveFile
 * without converting them here.
 */
#include "PlainTextFile.h"

#include <new>

#include "Error.h"
#include "LineBreaks.h"
#include "Messages.h"
#include "SafeSave.h"

namespace tekpal {

std::string ReadPlainTextFile(const std::string& path) {
  std::string text = ReadFileBytes(path);
  try {
    // Normalising can lengthen the string, so memory may run out even after a successful read.
    NormalizeLineBreaks(text);
  } catch (const std::bad_alloc&) {
    throw Error(std::string(kReadError));
  }
  return text;
}

void WritePlainTextFile(const std::string& path, const std::vector<std::string_view>& pieces) {
  SaveFile(path, pieces, FileCalls());
}

}  // namespace tekpal
