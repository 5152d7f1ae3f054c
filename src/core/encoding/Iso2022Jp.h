#pragma once
// ISO-2022-JP, the 7-bit form of Japanese mail (RFC 1468), and the EUC-JP
// bytes a document holds it as.
//
// A file starts in ASCII; ESC ( B selects ASCII, ESC ( J JIS X 0201 Roman
// (held as ASCII), ESC $ B and ESC $ @ JIS X 0208 (two bytes 0x21-0x7E each,
// held with both high bits set), ESC ( I the half-width kana (0x21-0x5F, held
// after EUC-JP's 0x8E). Control bytes and the space stand for themselves in
// every set. Any other escape, a byte of 0x80 or more, a kana byte outside
// its range or half a JIS X 0208 character is not ISO-2022-JP.
//
// Written, a text takes the mail form: ASCII at the start, an escape only
// where the set changes (ESC ( B, ESC $ B, ESC ( I), so that every control
// byte, each line break among them, is written in ASCII, and ASCII at the
// end. A file in that form is written back byte for byte; one in another
// form (ESC $ @, ESC ( J, a line left in JIS X 0208 at its break) is written
// in it. Everything here is O(bytes) and keeps a few bytes of state.
#include <cstdint>
#include <string>
#include <string_view>

namespace tekpal::iso2022jp {

// Appends the held bytes of `c`, or "?" (and answers false) when ISO-2022-JP
// cannot hold it: ESC, the C1 controls and JIS X 0212 have no place there.
bool Encode(char32_t c, std::string& out);

// A file's bytes to the held text, piece after piece: an escape or a JIS X
// 0208 character cut at a piece's end waits for the next.
class Decoder {
 public:
  // Appends the held form of `piece` to `out` (when not null); false, and
  // nothing more from then on, once the bytes are not ISO-2022-JP.
  bool Decode(std::string_view piece, std::string* out);
  // Whether the bytes so far are ISO-2022-JP and end where a character may end.
  bool Complete() const { return valid_ && pending_ == Pending::kNone; }
  bool Valid() const { return valid_; }
  // Whether ASCII is selected and no escape or character is under way.
  bool InAscii() const { return set_ == Set::kAscii && pending_ == Pending::kNone; }
  // Whether an escape selected a set other than ASCII (JIS X 0201 Roman counts).
  bool Designated() const { return designated_; }

 private:
  enum class Set : std::uint8_t { kAscii, kJis0208, kKana };
  enum class Pending : std::uint8_t { kNone, kEscape, kEscapeDollar, kEscapeParen, kFirstHalf };
  // Takes a byte that no run of the set's characters takes, writing at `w`.
  bool Take(unsigned char b, char*& w);
  bool Escape(unsigned char b);

  Set set_ = Set::kAscii;
  Pending pending_ = Pending::kNone;
  unsigned char half_ = 0;  // the first byte of a JIS X 0208 character
  bool valid_ = true;
  bool designated_ = false;
};

// The held text to a file's bytes in the mail form, piece after piece: a
// character cut at a piece's end waits for the next. A held byte that is no
// character ISO-2022-JP has (it cannot come from a file or from typing) is
// written as it is, in ASCII, so that nothing is lost.
class Encoder {
 public:
  // Appends the file's bytes for `piece`.
  void Encode(std::string_view piece, std::string& out);
  // Appends what the end of the text needs: a waiting byte, the return to ASCII.
  void Finish(std::string& out);

 private:
  enum class Set : std::uint8_t { kAscii, kJis0208, kKana };
  void Select(Set set, std::string& out);
  // Writes the characters of `held` as far as they are whole (all of them
  // when `last`): the bytes used.
  std::size_t Run(std::string_view held, bool last, std::string& out);
  // Writes the character at `p` (of `size` bytes up to the piece's end): its
  // bytes, 0 when it may go on in the next piece.
  std::size_t Step(const unsigned char* p, std::size_t size, bool last, std::string& out);

  Set set_ = Set::kAscii;
  std::string waiting_;  // the first bytes of a character cut at a piece's end, at most two
};

}  // namespace tekpal::iso2022jp
