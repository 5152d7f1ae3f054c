/*
 * Composes the message for a failed file operation from a format, the absolute path and the
 * system's description of the error.
 */
#include "FileError.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "Messages.h"

namespace tekpal {

namespace {

std::string AbsolutePath(const std::string& path) {
  if (path.starts_with('/')) return path;
  char* cwd = ::getcwd(nullptr, 0);
  // Without a current folder the path is shown as given.
  if (cwd == nullptr) return path;
  std::string absolute = cwd;
  // getcwd allocated this buffer with malloc.
  std::free(cwd);
  if (!absolute.ends_with('/')) absolute += '/';
  return absolute + path;
}

}  // namespace

Error FileError(std::string_view format, const std::string& path, int errorNumber) {
  return Error(FormatText(format, {AbsolutePath(path), TrimSystemDescription(std::strerror(errorNumber))}));
}

}  // namespace tekpal
