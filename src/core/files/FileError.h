#pragma once
// The error of a file that cannot be opened or created, as the user reads it.
#include <string>
#include <string_view>

#include "Error.h"
#include "NativePath.h"

namespace tekpal {

// `format` (kOpenError, kCreateError, kPrintFileWriteError) filled with the path made absolute
// against the current folder (not resolved: "./a/../b" stays as written) and
// the system's description of `errorNumber`, trimmed, in UTF-8: in the
// language of the messages locale converted from the character type's set
// (EUC-JP, GBK), or in English where that set is ASCII. The path goes in as
// its bytes: the message is shown as UTF-8, which is how the platform decodes
// a file name too. O(length of the path).
Error FileError(std::u8string_view format, const NativePath& path, int errorNumber);
// The same with `reason` in place of the system's description.
Error FileError(std::u8string_view format, const NativePath& path, std::u8string_view reason);

// The system's description of `errorNumber`, untrimmed, in UTF-8 as above.
std::u8string SystemDescription(int errorNumber);

}  // namespace tekpal
