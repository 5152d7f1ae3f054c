#pragma once
// The error of a file that cannot be opened or created, as the user reads it.
#include <string>
#include <string_view>

#include "Error.h"

namespace tekpal {

// `format` (kOpenError or kCreateError) filled with the path made absolute
// against the current folder (not resolved: "./a/../b" stays as written) and
// the system's description of `errorNumber` in the user's language, trimmed.
// O(length of the path).
Error FileError(std::string_view format, const std::string& path, int errorNumber);

}  // namespace tekpal
