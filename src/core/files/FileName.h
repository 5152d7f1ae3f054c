#pragma once
// The file name rules and the caption prefix.
//
// A path is the NativePath it was given, never converted. Its folder
// part runs up to and including its last "/" (empty without one); its file
// name is the text after that (the whole path without one); its
// extension is the text from the last "." of the file name on, dot included,
// else empty. Backslash and colon are ordinary characters here. Neither "/"
// nor "." can be the second byte of a code page 932 character (those start
// at 0x40) or part of a UTF-8 sequence, so a byte search finds whole
// characters only. Each function is O(length of the path); the parts are
// copies, the extension a view into `path`.
#include <string_view>

#include "NativePath.h"

namespace tekpal {

// The caption of a new document, and the start of the caption after an open:
// an ideographic space, the product name, two ideographic spaces.
inline constexpr std::u8string_view kCaptionPrefix = u8"　テクパル　　";

NativePath FolderPart(const NativePath& path);
NativePath FileName(const NativePath& path);
std::string_view Extension(const NativePath& path);

// A document is named when the extension of its file is not empty; Save then
// writes it directly. An empty path is unnamed.
bool IsNamed(const NativePath& currentFile);

// The path a file dialog answers for a typed name: `typed` with "." and
// `defaultExtension` appended when the name has no extension and no file of
// that name `exists`; else `typed` itself. An empty default adds nothing.
NativePath WithDefaultExtension(const NativePath& typed, std::string_view defaultExtension, bool exists);

}  // namespace tekpal
