#include "TextBuffer.h"

#include <algorithm>

namespace tekpal {

TextBuffer::TextBuffer(const LeadByteSet& leadBytes) : leadBytes_(leadBytes) {}

ByteOffset TextBuffer::Clamp(ByteOffset pos) const { return std::clamp<ByteOffset>(pos, 0, Length()); }

std::string TextBuffer::Range(ByteOffset from, ByteOffset to) const {
  from = Clamp(from);
  to = Clamp(to);
  return from < to ? text_.substr(from, to - from) : std::string();
}

void TextBuffer::ForEachPiece(const std::function<void(std::string_view)>& visit) const {
  if (!text_.empty()) visit(text_);
}

void TextBuffer::SetText(std::string text) { text_ = std::move(text); }

void TextBuffer::Replace(ByteOffset pos, ByteOffset removed, std::string_view bytes) {
  pos = Clamp(pos);
  removed = std::clamp<ByteOffset>(removed, 0, Length() - pos);
  text_.replace(pos, removed, bytes);
}

CharIndex TextBuffer::CountCharacters(ByteOffset limit) const {
  return tekpal::CountCharacters(text_, limit, leadBytes_);
}

CharIndex TextBuffer::CountWithReplacement(ByteOffset pos, ByteOffset removed, std::string_view bytes) const {
  pos = Clamp(pos);
  removed = std::clamp<ByteOffset>(removed, 0, Length() - pos);
  const ByteOffset inserted = static_cast<ByteOffset>(bytes.size());
  const ByteOffset delta = inserted - removed;
  const ByteOffset newLength = Length() + delta;
  const auto newByte = [&](ByteOffset i) -> unsigned char {
    return i < pos ? (*this)[i] : i < pos + inserted ? static_cast<unsigned char>(bytes[i - pos]) : (*this)[i - delta];
  };
  // The walk of the counting rule is the same as before up to pos; a
  // character starting at pos - 1 may take the new byte at pos.
  CharIndex count = CountCharacters(pos);
  ByteOffset i = pos;
  if (pos > 0 && leadBytes_[(*this)[pos - 1]] && CountCharacters(pos - 1) < count && pos < newLength &&
      newByte(pos) != 0) {
    ++i;
  }
  // Walk the new bytes until the walk is back in step with the old text: the
  // position after a byte that is not a lead byte is always a character start.
  const ByteOffset tail = pos + inserted;
  for (; i < newLength; ++count) {
    if (i > tail && !leadBytes_[newByte(i - 1)]) return count + CountCharacters(Length()) - CountCharacters(i - delta);
    i += (leadBytes_[newByte(i)] && i + 1 < newLength && newByte(i + 1) != 0) ? 2 : 1;
  }
  return count;
}

ByteOffset TextBuffer::Find(std::string_view needle, ByteOffset from, ByteOffset to) const {
  from = Clamp(from);
  to = Clamp(to);
  const ByteOffset size = static_cast<ByteOffset>(needle.size());
  if (size == 0 || to - from < size) return -1;
  const auto found = std::string_view(text_).substr(0, to).find(needle, from);
  return found == std::string_view::npos ? -1 : static_cast<ByteOffset>(found);
}

}  // namespace tekpal
