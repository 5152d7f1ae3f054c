#include "FileName.h"

namespace tekpal {

std::string_view FolderPart(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

std::string_view FileName(std::string_view path) { return path.substr(FolderPart(path).size()); }

std::string_view Extension(std::string_view path) {
  const std::string_view name = FileName(path);
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

bool IsNamed(std::string_view currentFile) { return !Extension(currentFile).empty(); }

std::string WithDefaultExtension(std::string_view typed, std::string_view defaultExtension, bool exists) {
  std::string path(typed);
  if (!defaultExtension.empty() && Extension(typed).empty() && !exists) path.append(".").append(defaultExtension);
  return path;
}

}  // namespace tekpal
