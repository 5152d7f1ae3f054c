#pragma once
// Names for the quantities the editor measures, so that a signature says which
// one it takes. Every position in the document is a byte offset from 0; a CR LF
// line break is two bytes.
#include <cstdint>

namespace tekpal {

using ByteOffset = std::int64_t;      // offset into the document text, or a byte count
using CharIndex = std::int64_t;       // a number of characters by the counting rule
using RowIndex = std::int64_t;        // a screen row (a paragraph wraps into rows), or a number of rows
using ParagraphIndex = std::int64_t;  // a paragraph (text up to and with its line break), or a number of them
using Pixels = std::int32_t;          // a horizontal distance in device pixels

}  // namespace tekpal
