/*
 * Cuts a path once, after its last "/", and answers every other question from the two parts. The
 * extension is looked for in the name alone, and being named or needing a default extension
 * depends only on whether one is found.
 */
#include "FileName.h"

#include <string>

namespace tekpal {

namespace {

// The bytes of `path` up to and including its last "/".
std::string_view FolderBytes(const NativePath& path) {
  const std::string_view bytes = path.Bytes();
  const std::size_t slash = bytes.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : bytes.substr(0, slash + 1);
}

std::string_view NameBytes(const NativePath& path) {
  // What the folder part leaves over, so that folder and name joined give the path back.
  return std::string_view(path.Bytes()).substr(FolderBytes(path).size());
}

}  // namespace

NativePath FolderPart(const NativePath& path) { return NativePath(FolderBytes(path)); }

NativePath FileName(const NativePath& path) { return NativePath(NameBytes(path)); }

std::string_view Extension(const NativePath& path) {
  const std::string_view name = NameBytes(path);
  // Searching the name alone keeps a dot in a folder out: "a.d/b" has no extension. ".x" is all
  // extension, and "a." has the extension ".", so it counts as named.
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

bool IsNamed(const NativePath& currentFile) { return !Extension(currentFile).empty(); }

NativePath WithDefaultExtension(const NativePath& typed, std::string_view defaultExtension, bool exists) {
  if (defaultExtension.empty() || !Extension(typed).empty() || exists) return typed;
  return NativePath(typed.Bytes() + "." + std::string(defaultExtension));
}

}  // namespace tekpal
