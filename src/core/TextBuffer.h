#pragma once
// The document bytes with the indexes every query needs.
//
// Model: a byte string (code page 932, line breaks CR LF; the buffer itself
// stores any bytes). Positions are byte offsets 0..Length().
//
// Costs (n = Length(), k = bytes of the edit or result):
//   Length, operator[] ................ O(1)
//   Replace ........................... O(k) plus moving the edit point
//   CountCharacters ................... O(n)
//   Find .............................. O(range)
//   Range ............................. O(k)
// Positions out of range are clamped to 0..Length().
#include <functional>
#include <string>
#include <string_view>

#include "CharCount.h"
#include "TextTypes.h"

namespace tekpal {

class TextBuffer {
 public:
  explicit TextBuffer(const LeadByteSet& leadBytes);

  ByteOffset Length() const { return static_cast<ByteOffset>(text_.size()); }
  std::size_t size() const { return text_.size(); }
  // The byte at 0 <= pos < Length(); unchecked.
  unsigned char operator[](ByteOffset pos) const { return static_cast<unsigned char>(text_[pos]); }

  std::string Range(ByteOffset from, ByteOffset to) const;
  void ForEachPiece(const std::function<void(std::string_view)>& visit) const;

  void SetText(std::string text);
  // Replaces `removed` bytes at `pos` by `bytes`.
  void Replace(ByteOffset pos, ByteOffset removed, std::string_view bytes);

  // Characters by the counting rule that begin within the first `limit` bytes.
  CharIndex CountCharacters(ByteOffset limit) const;
  // CountCharacters(Length()) of the text that Replace(pos, removed, bytes)
  // would leave, without changing anything. O(k + log n) plus the run of lead
  // bytes after the replaced range.
  CharIndex CountWithReplacement(ByteOffset pos, ByteOffset removed, std::string_view bytes) const;

  // First byte-for-byte occurrence of a non-empty `needle` lying wholly in
  // [from, to); -1 when none.
  ByteOffset Find(std::string_view needle, ByteOffset from, ByteOffset to) const;

 private:
  ByteOffset Clamp(ByteOffset pos) const;

  LeadByteSet leadBytes_;
  std::string text_;
};

}  // namespace tekpal
