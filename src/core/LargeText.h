#pragma once
// Growing a string that may hold a whole document. Faulting in 4 KiB pages
// dominates the cost of a fresh 100 MB buffer (each fault also zeroes its
// page); a buffer of a few megabytes or more is therefore advised to use
// transparent huge pages, which cuts that cost by an order of magnitude where
// the system has them set to "madvise". Elsewhere the advice is harmless.
#include <string>

namespace tekpal {

// Makes the capacity of `text` at least `size` bytes, keeping its content;
// nothing is written beyond it. O(text.size()) when it reallocates.
void ReserveLargeText(std::string& text, std::size_t size);

// Resizes `text` to `size` bytes, keeping its content and filling new bytes
// with NUL, like std::string::resize. O(size).
void ResizeLargeText(std::string& text, std::size_t size);

}  // namespace tekpal
