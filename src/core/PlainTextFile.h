#pragma once
// Document files: plain bytes with no header, read and written without any
// conversion but the line-break rule on reading (a lone CR or LF becomes CR LF).
//
// Paths are native byte strings, used as given. Failures throw Error with the
// user's message; the open and create errors name the path made absolute
// against the current folder (not resolved) and the system's description of
// the failure in the user's language. Both operations are O(size of the text):
// one read loop through a small buffer into one string reserved at the file's
// size (no byte zeroed first), one write per piece.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tekpal {

// The largest file read: the edit area holds no more bytes than its raised
// text limit counts characters.
inline constexpr std::int64_t kMaxFileBytes = 0x7FFFFFF0;

// The file's bytes with every line break made CR LF. Only a regular file is
// read: a folder fails with the open error and the description of EISDIR,
// anything else that is no regular file (a FIFO, a device) with that of
// EINVAL, a file larger than kMaxFileBytes with that of EFBIG, all before any
// byte is read, so /dev/zero or a FIFO without writer never blocks. A read
// that fails part-way, that grows beyond kMaxFileBytes or that cannot get the
// memory it needs throws the read error.
std::string ReadPlainTextFile(const std::string& path);

// Writes `pieces` one after the other, exactly, as the file at `path`, without
// leaving a damaged old file behind (see SafeSave.h for the files written in
// place, where only a disk that fills up is survived). A file that cannot
// be created or replaced throws the create error; a write that fails throws
// the write error.
void WritePlainTextFile(const std::string& path, const std::vector<std::string_view>& pieces);

}  // namespace tekpal
