/*
 * Runs the text, file and edit code on arbitrary bytes and compares what it gives with plain, slow
 * models of the same rules. Each check peels option bytes off the front of its input with Reader,
 * uses the remainder as text or as edit steps, and returns an empty string on agreement or a
 * description of the first difference. Differ builds those descriptions, so the checks are chains
 * of early returns. The document and settings checks share one scratch file per process and
 * overwrite it, so two of them must not run at once in a process.
 */
#include "FuzzChecks.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "CharBoundaries.h"
#include "CharCount.h"
#include "ConvertEncoding.h"
#include "EditModel.h"
#include "Error.h"
#include "FixedWidths.h"
#include "CharsetDetection.h"
#include "DocumentFile.h"
#include "LineBreakStyle.h"
#include "PlacedFigures.h"
#include "PlainModel.h"
#include "ProfileFile.h"
#include "ReferenceChars.h"
#include "Settings.h"
#include "TextBuffer.h"

namespace tekpal::fuzz {

namespace {

// Takes the input from the front: option bytes first, then text.
class Reader {
 public:
  // The input is viewed and not copied, so the bytes must outlive the reader and the views it
  // hands out. Taking bytes moves the front of the view along, so earlier views stay valid.
  explicit Reader(std::string_view input) : rest_(input) {}
  bool Empty() const { return rest_.empty(); }
  // An exhausted input reads as zeros, so a short one still decodes to a full set of options. The
  // cast keeps bytes from 0x80 up from turning into huge unsigned values through a negative char.
  unsigned Byte() { return rest_.empty() ? 0 : static_cast<unsigned char>(Bytes(1).front()); }
  std::string_view Bytes(std::size_t count) {
    // Asking for more than is left gives what is left, possibly nothing, and is no error.
    const std::string_view taken = rest_.substr(0, std::min(count, rest_.size()));
    rest_.remove_prefix(taken.size());
    return taken;
  }
  std::string_view Rest() { return Bytes(rest_.size()); }

 private:
  std::string_view rest_;
};

// Makes bytes readable in a failure message: the line feed of a two-byte "a" and LF shows as \x0A,
// and a quote or backslash is written in hex too, so the output is unambiguous. The text is cut
// after 80 bytes, but the full length follows it, so two long strings that differ in length later
// on still look different.
std::string Show(std::string_view bytes) {
  std::string out = "\"";
  for (const char c : bytes.substr(0, 80)) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F && b != '\\' && b != '"') {
      out += c;
    } else {
      // Backslash, x, two digits and the terminator fill the five places exactly; b is an unsigned
      // char, so two digits are enough.
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    }
  }
  return out + (bytes.size() > 80 ? "...\"" : "\"") + " (" + std::to_string(bytes.size()) + " bytes)";
}
// Smaller integers and bool convert to this overload, so a differing yes or no is shown as 1 or 0.
std::string Show(std::int64_t value) { return std::to_string(value); }
std::string Show(const ManuscriptFigures& f) {
  return "characters " + Show(f.characters) + " blanks " + Show(f.blanks) + " full-width " + Show(f.fullWidth) +
         " paragraphs " + Show(f.paragraphs) + " line breaks " + Show(f.lineBreaks) + " rows " + Show(f.rows);
}
template <class T>
std::string Show(const std::optional<T>& value) {
  // An absent value reads "nothing", which keeps it apart from a present but empty string, shown
  // as a pair of quotes and 0 bytes.
  return value ? Show(*value) : "nothing";
}

// Empty when equal, else what differs.
template <class T>
std::string Differ(const std::string& what, const T& expected, const T& actual) {
  // Both values deduce the same T, so callers must pass matching types. That is why elements of a
  // std::vector<bool>, which are proxies, are cast to bool before they come here.
  if (expected == actual) return {};
  return what + ": expected " + Show(expected) + ", got " + Show(actual);
}

// A file of this process for the checks that go through the file system, on a
// memory file system where there is one, so that a sync costs nothing.
const std::string& ScratchPath() {
  // Built at the first call of ScratchPath and destroyed at normal process exit, so the file is
  // made once and reused for later inputs.
  struct Scratch {
    std::string path;
    Scratch() {
      // The six X at the end must stay: mkstemp writes the unique name over them in place, and
      // path then holds the real name, which the checks open again themselves.
      path = std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/tekpal-fuzz-XXXXXX";
      ::close(::mkstemp(path.data()));
    }
    ~Scratch() { ::unlink(path.c_str()); }
  };
  static const Scratch scratch;
  return scratch.path;
}

void PutScratch(std::string_view bytes) {
  // The stream is a temporary, so it is flushed and closed at the end of this statement and the
  // code under test then reads the whole content. Truncating keeps the tail of a longer earlier
  // input out of the file.
  std::ofstream(ScratchPath(), std::ios::binary | std::ios::trunc).write(bytes.data(), std::ssize(bytes));
}

// --- reference models ---

// Decodes each sequence by its lead byte's length and checks the code point
// against the limits of that length.
bool ReferenceUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // Length 0 marks a byte that cannot begin a sequence: a continuation byte 0x80-0xBF, or 0xF8
    // and above.
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xC0 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF8 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    // The mask strips the length bits from the lead: for three bytes 0x7F >> 3 is 0x0F. E3 81 82
    // gives 3, then 3 << 6 | 1, then that << 6 | 2, which is 0x3042.
    std::uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = code << 6 | (next & 0x3F);
    }
    // Indexed by sequence length, this is the smallest code point that needs that many bytes. C0
    // 80 decodes to 0, below 0x80, so the overlong form is refused, as are surrogates and values
    // above 0x10FFFF.
    constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kLeast[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return false;
    i += length;
  }
  return true;
}

bool ReferenceUtf16(std::string_view units, bool bigEndian) {
  if (units.size() % 2 != 0) return false;
  // Reads two bytes, so i must be even and below the size; the odd-size test above and the bounds
  // test before looking at i + 2 see to that.
  const auto unit = [&](std::size_t i) {
    const auto first = static_cast<unsigned char>(units[i]), second = static_cast<unsigned char>(units[i + 1]);
    return bigEndian ? first << 8 | second : second << 8 | first;
  };
  for (std::size_t i = 0; i < units.size(); i += 2) {
    const int u = unit(i);
    // A valid pair skips its low half below, so a low surrogate met here has no high one before
    // it.
    if (u >= 0xDC00 && u <= 0xDFFF) return false;
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 2 >= units.size() || unit(i + 2) < 0xDC00 || unit(i + 2) > 0xDFFF) return false;
      i += 2;
    }
  }
  return true;
}

// ISO-2022-JP read plainly: the EUC-JP a document holds it as, or nothing
// when the bytes are not ISO-2022-JP.
std::optional<std::string> ReferenceIso2022Jp(std::string_view file) {
  // The set in force carries over from byte to byte and changes only at an escape; a line break
  // does not reset it here.
  enum { kAscii, kKanji, kKana } set = kAscii;
  std::string held;
  for (std::size_t i = 0; i < file.size(); ++i) {
    const auto b = static_cast<unsigned char>(file[i]);
    if (b >= 0x80) return std::nullopt;
    if (b == 0x1B) {
      // Near the end substr gives fewer than three bytes, which match none of the escapes, so a
      // cut-off escape makes the file invalid.
      const std::string_view escape = file.substr(i, 3);
      if (escape == "\x1B(B" || escape == "\x1B(J") {
        set = kAscii;
      } else if (escape == "\x1B$B" || escape == "\x1B$@") {
        set = kKanji;
      } else if (escape == "\x1B(I") {
        set = kKana;
      } else {
        return std::nullopt;
      }
      // Two steps here and one from the loop pass over the three-byte escape.
      i += 2;
    } else if (b <= 0x20 || b == 0x7F || set == kAscii) {
      // Controls, space and DEL are held as they are whatever the set, and leave it in force.
      held += static_cast<char>(b);
    } else if (set == kKana) {
      // Single-byte kana run from 0x21 to 0x5F and are held as 0x8E and the byte plus 0x80, so
      // 0x31 becomes 8E B1.
      if (b > 0x5F) return std::nullopt;
      held += {'\x8E', static_cast<char>(b + 0x80)};
    } else {
      // A kanji needs its second byte at once: the end of the file, a control byte, a space or an
      // escape in its place refuses the file.
      if (i + 1 == file.size() || file[i + 1] <= 0x20 || file[i + 1] == 0x7F) return std::nullopt;
      // A braced list is evaluated from left to right, and b was read before the index moves. 24
      // 22 is held as A4 A2, and the loop then goes on after the pair.
      held += {static_cast<char>(b + 0x80), static_cast<char>(file[++i] + 0x80)};
    }
  }
  // The set at the end is not looked at, so a file that stops in kanji still counts as
  // ISO-2022-JP. ReferenceMailForm is the stricter test.
  return held;
}

// Whether ISO-2022-JP bytes are in the mail form: ASCII at the start and the
// end and under every control byte and space, an escape only to change the
// set for a character of it, none but ESC ( B, ESC $ B and ESC ( I.
bool ReferenceMailForm(std::string_view file) {
  std::string_view set = "\x1B(B";
  for (std::size_t i = 0; i < file.size(); ++i) {
    // The plain char comparisons here count on bytes below 0x80, so the caller first makes sure
    // that ReferenceIso2022Jp accepted the file.
    if (file[i] == 0x1B) {
      const std::string_view escape = file.substr(i, 3);
      // An escape that selects the set already in force is refused, so a file opening with ESC ( B
      // is not in the mail form although it is valid.
      if (escape == set || (escape != "\x1B(B" && escape != "\x1B$B" && escape != "\x1B(I")) return false;
      if (i + 3 < file.size() && file[i + 3] == 0x1B) return false;  // a set with nothing in it
      set = escape;
      i += 2;
    } else if ((file[i] <= 0x20 || file[i] == 0x7F) && set != "\x1B(B") {
      return false;
    }
  }
  return set == "\x1B(B";
}

// Held EUC-JP written in the mail form, a character at a time; what is no
// character ISO-2022-JP has goes out as it is, in ASCII.
std::string ReferenceMailText(std::string_view held) {
  std::string file;
  std::string_view set = "\x1B(B";
  // Writes an escape only when the set changes, so a run of characters of one set shares a single
  // escape.
  const auto select = [&](std::string_view wanted) {
    if (set != wanted) file += wanted;
    set = wanted;
  };
  // Past the end this gives 0, which fails every range test below. A character cut off by the end
  // of the text therefore falls through to the last branch and goes out byte by byte.
  const auto at = [&](std::size_t i) { return i < held.size() ? static_cast<unsigned char>(held[i]) : 0; };
  for (std::size_t i = 0; i < held.size();) {
    const unsigned char b = at(i);
    if (b == 0x8E && at(i + 1) >= 0xA1 && at(i + 1) <= 0xDF) {
      select("\x1B(I");
      // 8E B1 becomes 31 after ESC ( I; the 0x8E itself is not written, as the set now says it.
      file += static_cast<char>(at(i + 1) - 0x80);
      i += 2;
    } else if (b == 0x8F && at(i + 1) >= 0xA1 && at(i + 1) != 0xFF && at(i + 2) >= 0xA1 && at(i + 2) != 0xFF) {
      // The three bytes are taken together: if 0x8F went out alone, the two after it would be read
      // as a kanji on the next round.
      select("\x1B(B");
      file += held.substr(i, 3);
      i += 3;
    } else if (b >= 0xA1 && b != 0xFF && at(i + 1) >= 0xA1 && at(i + 1) != 0xFF) {
      select("\x1B$B");
      file += {static_cast<char>(b - 0x80), static_cast<char>(at(i + 1) - 0x80)};
      i += 2;
    } else {
      // Line breaks, other controls and spaces come here as well as letters, so kanji followed by
      // LF gets ESC ( B before the LF, as ReferenceMailForm demands.
      select("\x1B(B");
      file += static_cast<char>(b);
      ++i;
    }
  }
  // Returns to ASCII at the end; this writes nothing when the last character was in ASCII already.
  select("\x1B(B");
  return file;
}

LineBreak ReferenceMostCommonLineBreak(std::string_view text, LineBreak whenNone) {
  std::int64_t crLf = 0, lf = 0, cr = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.substr(i, 2) == "\r\n") {
      ++crLf;
      // Steps over the LF, which would otherwise be counted again as a lone one.
      ++i;
    } else if (text[i] == '\n') {
      ++lf;
    } else if (text[i] == '\r') {
      ++cr;
    }
  }
  if (crLf == 0 && lf == 0 && cr == 0) return whenNone;
  // Ties go to CR LF first, then to LF, then to CR: one CR LF, two LF and two CR give LF.
  return crLf >= lf && crLf >= cr ? LineBreak::kCrLf : lf >= cr ? LineBreak::kLf : LineBreak::kCr;
}

// Blanks, sign, hexadecimal prefix and digits must come in that order, with nothing after them.
// "-$10" is -16, while "$-10" is nothing, because from_chars takes no minus for an unsigned type.
std::optional<std::int32_t> ReferenceProfileInt(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::nullopt;
  text.remove_prefix(first);
  const bool negative = text.starts_with('-');
  if (negative || text.starts_with('+')) text.remove_prefix(1);
  int base = 10;
  for (const std::string_view prefix : {"$", "0x", "0X"}) {
    if (text.starts_with(prefix)) {
      base = 16;
      text.remove_prefix(prefix.size());
      break;
    }
  }
  // Held in 64 bits without its sign, so that 2147483648, the size of the lowest 32-bit value, can
  // be represented before the sign is applied.
  std::uint64_t magnitude = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, magnitude, base);
  if (text.empty() || error != std::errc() || stop != end || magnitude > (std::uint64_t{1} << 31)) return std::nullopt;
  const std::int64_t value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
  // The limit above lets 2^31 through for the negative side alone: "-2147483648" is a value and
  // "2147483648" is nothing.
  if (value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

LeadByteSet Cp932LeadBytes() {
  LeadByteSet leads;
  for (int b = 0; b < 256; ++b) leads[b] = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
  return leads;
}

// Code page 932, none (a single-byte code page), or 0x81-0xFE (936, 949, 950).
LeadByteSet LeadBytesFor(unsigned choice) {
  // A remainder of 1 leaves the set empty, so that each byte counts as a character.
  if (choice % 3 == 0) return Cp932LeadBytes();
  LeadByteSet leads;
  if (choice % 3 == 2) {
    for (int b = 0x81; b <= 0xFE; ++b) leads.set(b);
  }
  return leads;
}

Encoding EncodingFor(unsigned choice) { return testing::kEncodings[choice % 3]; }

// Where characters begin by the counting rule: in Shift_JIS a lead byte takes
// the byte after it unless that is 0x00; the other encodings count their characters.
std::vector<ByteOffset> CountingStarts(std::string_view text, const LeadByteSet& leads,
                                       Encoding encoding = Encoding::kShiftJis) {
  if (encoding != Encoding::kShiftJis) return testing::ReferenceStarts(text, encoding);
  std::vector<ByteOffset> starts;
  for (std::size_t i = 0; i < text.size();) {
    starts.push_back(static_cast<ByteOffset>(i));
    // A lead byte that ends the text also stands alone. With 0x88 as a lead, 88 9F 88 begins
    // characters at 0 and 2, and 88 00 at 0 and 1.
    i += leads[static_cast<unsigned char>(text[i])] && i + 1 < text.size() && text[i + 1] != '\0' ? 2 : 1;
  }
  return starts;
}

CharIndex ReferenceCount(const std::vector<ByteOffset>& starts, ByteOffset limit) {
  // Counts the characters that begin before limit, so one that limit falls inside is included.
  // With starts 0, 2 and 3, a limit of 1 or 2 gives 1 and a limit of 3 gives 2. Limits below zero
  // give 0, and those past the end give the full count.
  return std::lower_bound(starts.begin(), starts.end(), limit) - starts.begin();
}

// Where the caret can stand: the start of a character found by walking from
// the first byte, or the end; never between CR and LF.
std::vector<bool> CaretStops(std::string_view text, Encoding encoding) {
  // One entry more than there are bytes, so that the end of the text can be looked up too.
  std::vector<bool> stops(text.size() + 1, false);
  for (const ByteOffset stop : testing::ReferenceStops(text, encoding)) stops[stop] = true;
  return stops;
}

ByteOffset ReferenceFind(std::string_view text, std::string_view needle, ByteOffset from, ByteOffset to,
                         Encoding encoding) {
  const auto size = static_cast<ByteOffset>(text.size());
  // Bounds outside the text are pulled in. If from then lies after to, the loop does not run and
  // nothing is found.
  from = std::clamp<ByteOffset>(from, 0, size);
  to = std::clamp<ByteOffset>(to, 0, size);
  if (needle.empty()) return -1;
  const std::vector<bool> stops = CaretStops(text, encoding);
  for (ByteOffset p = from; p + std::ssize(needle) <= to; ++p) {
    // The match must begin at a caret stop, though its end is not tested. In Shift_JIS 83 5C a
    // search for the single byte 5C passes over offset 1, the second half of a character.
    if (stops[p] && text.substr(p, needle.size()) == needle) return p;
  }
  return -1;
}

// The document line break a choice byte picks.
LineBreak LineBreakFor(unsigned choice) { return kLineBreaks[choice % kLineBreaks.size()].lineBreak; }

// A model holding `text` loaded as it is, then the rest with line breaks made
// the document's, built from three pieces so that the incremental indexes do
// the work, in tiny blocks.
std::unique_ptr<EditModel> ModelOf(std::string_view text, const LeadByteSet& leads, Encoding encoding,
                                   unsigned choice) {
  auto model = std::make_unique<EditModel>(leads, 2 + choice % 13);
  // For ten bytes and choice 5, cut1 is 35 % 11 = 2 and cut2 is 2 + 8 / 2 = 6. Bytes 0-2 are
  // loaded, 6-10 appended, and 2-6 then inserted between them.
  const std::size_t cut1 = text.empty() ? 0 : (choice * 7) % (text.size() + 1);
  const std::size_t cut2 = cut1 + (text.size() - cut1) / 2;
  const LineBreak lineBreak = LineBreakFor(choice / 39);
  model->SetText(std::string(text.substr(0, cut1)), encoding, lineBreak);
  model->SetSelection(model->Length(), model->Length());
  model->ReplaceSelection(text.substr(cut2));
  // The last piece may have changed length when its line breaks were rewritten, so its start is
  // found by measuring the converted piece back from the end.
  const ByteOffset middle =
      model->Length() - std::ssize(testing::ReferenceLineBreaks(text.substr(cut2), NameOf(lineBreak).bytes));
  model->SetSelection(middle, middle);
  model->ReplaceSelection(text.substr(cut1, cut2 - cut1));
  return model;
}

// --- the edit model's state against the plain text it should hold ---

std::string CheckLines(const EditModel& model, std::string_view text, bool wrapped) {
  const std::vector<bool> stops = CaretStops(text, model.TextEncoding());
  const RowIndex lines = model.LineTextRowCount();
  for (RowIndex line = 0; line < lines; ++line) {
    const ByteOffset start = model.RowStart(line);
    const ByteOffset end = model.RowEnd(line);
    const ByteOffset next = line + 1 < lines ? model.RowStart(line + 1) : std::ssize(text);
    // Lines must run forward without overlapping, begin at strictly rising offsets, and start
    // where a caret can stand. A line's end may lie before the next start.
    if (start < 0 || start > end || end > next || (line + 1 < lines && start >= next) || !stops[start]) {
      return "line " + std::to_string(line) + " at " + Show(start) + ".." + Show(end) + " before " + Show(next);
    }
    if (auto d = Differ("line of a line's start", line, model.RowFromOffset(start)); !d.empty()) return d;
  }
  // Where wrapped lines break depends on the widths, so CheckEditModel compares those with a fresh
  // layout instead.
  if (wrapped) return {};
  // One display line a paragraph, which ends after an LF and after a CR no LF
  // follows; an empty last line is not counted.
  ParagraphIndex paragraph = 0;
  for (std::size_t p = 0; p <= text.size(); ++p) {
    const char before = p > 0 ? text[p - 1] : '\0';
    if (before == '\n' || (before == '\r' && (p == text.size() || text[p] != '\n'))) ++paragraph;
    if (auto d = Differ("line of " + std::to_string(p), paragraph, model.RowFromOffset(static_cast<ByteOffset>(p)));
        !d.empty()) {
      return d;
    }
  }
  // "a\nb" passes one break and has 2 lines; "a\n" also passes one but its last line is empty, so
  // it has 1; an empty text has 0.
  const bool emptyLast = text.empty() || text.ends_with('\n') || text.ends_with('\r');
  return Differ("line count", paragraph + (emptyLast ? 0 : 1), lines);
}

// Empty when every index of the model holds its invariants, else the first broken.
std::string Invariants(const EditModel& model) {
  try {
    // A broken invariant arrives as std::logic_error. Exceptions of other types are not caught
    // here and leave the check.
    model.Check();
  } catch (const std::logic_error& e) {
    return e.what();
  }
  return {};
}

// The model against the plain one: text, selection, counts, undo and redo
// left, and display lines.
std::string CheckState(const EditModel& model, const testing::PlainModel& plain, bool wrapped) {
  const std::string& expected = plain.text;
  // The text is compared first because the later comparisons use offsets into the expected text,
  // and would mislead if the two texts differed.
  if (auto d = Differ("text", expected, model.Text()); !d.empty()) return d;
  if (auto d = Differ("length", std::ssize(expected), model.Length()); !d.empty()) return d;
  if (auto d = Differ("anchor", plain.anchor, model.Anchor()); !d.empty()) return d;
  if (auto d = Differ("caret", plain.caret, model.Caret()); !d.empty()) return d;
  if (auto d = Differ("can undo", plain.CanUndo(), model.CanUndo()); !d.empty()) return d;
  if (auto d = Differ("can redo", plain.CanRedo(), model.CanRedo()); !d.empty()) return d;
  // Counts with the code page 932 lead bytes, so a model passed to CheckState must have been built
  // with the same set.
  const std::vector<ByteOffset> starts = CountingStarts(expected, Cp932LeadBytes(), model.TextEncoding());
  for (const ByteOffset limit : {model.Caret(), model.Length()}) {
    if (auto d = Differ("count to " + Show(limit), ReferenceCount(starts, limit), model.CountCharacters(limit));
        !d.empty()) {
      return d;
    }
  }
  return CheckLines(model, expected, wrapped);
}

}  // namespace

std::string CheckDocumentFile(std::string_view input) {
  Reader in(input);
  const unsigned choice = in.Byte();
  const Charset forNewDocuments = kCharsets[choice % kCharsets.size()].charset;
  constexpr std::optional<Charset> kChoices[] = {std::nullopt, Charset::kUtf16Le, Charset::kUtf16BeBom,
                                                  Charset::kIso2022Jp};
  // The first entry leaves the charset to detection; the others force one whatever the bytes are,
  // which is how invalid UTF-16 and ISO-2022-JP reach the reader.
  const std::optional<Charset> chosen = kChoices[choice / kCharsets.size() % std::size(kChoices)];
  const std::string_view file = in.Rest();
  PutScratch(file);
  // The expected charset comes from the library's own detection, so agreement with it proves
  // little; the rules further down judge the guess itself.
  const Charset expected = chosen ? *chosen : DetectCharset(file, forNewDocuments);
  const bool utf16 = IsUtf16(expected);
  const bool bigEndian = FormOf(expected) == FileForm::kUtf16Be;
  const bool jis = expected == Charset::kIso2022Jp;
  const std::size_t mark = ByteOrderMarkLength(file, expected);
  const std::optional<std::string> jisText = ReferenceIso2022Jp(file);
  DocumentText read;
  try {
    read = ReadDocumentFile(NativePath(ScratchPath()), forNewDocuments, chosen);
  } catch (const Error& e) {
    // A refusal is right only when the reference decoder refuses the bytes too. The same tests
    // after the catch cover the opposite case, invalid bytes that were accepted.
    if (utf16 && !ReferenceUtf16(file.substr(mark), bigEndian)) return {};
    if (jis && !jisText) return {};
    return std::string("read failed: ") + e.what();
  }
  if (read.format.charset != expected) return "read as another charset than detected";
  if (utf16 && !ReferenceUtf16(file.substr(mark), bigEndian)) return "invalid UTF-16 read";
  if (jis && !jisText) return "invalid ISO-2022-JP read";
  if (jis && *jisText != read.bytes) return "ISO-2022-JP held as " + Show(read.bytes);
  // Text with no NUL is never UTF-16 without a mark, ASCII without escapes never ISO-2022-JP.
  if (!chosen && utf16 && ByteOrderMark(expected).empty() && !file.empty() && file.find('\0') == std::string_view::npos) {
    return "UTF-16 without a mark guessed for a text without NUL";
  }
  if (!chosen && jis && expected != forNewDocuments && file.find('\x1B') == std::string_view::npos) {
    return "ISO-2022-JP guessed for a text without escapes";
  }
  // UTF-8 is not among the forced choices, so when it is expected here it was detected, and the
  // file must then be valid. UTF-16 is held as UTF-8, so there the held text is tested.
  if ((expected == Charset::kUtf8 && !ReferenceUtf8(file)) ||
      (utf16 && !ReferenceUtf8(read.bytes))) {
    return "not UTF-8: " + Show(read.bytes);
  }
  const bool ascii = std::ranges::all_of(file, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (!chosen && ascii && expected != forNewDocuments && expected != Charset::kUtf8 && !jis && !utf16) {
    return "ASCII read as neither the default nor UTF-8";
  }
  if ((expected == Charset::kShiftJis || expected == Charset::kEucJp) && !ascii &&
      (ReferenceUtf8(file) || file.starts_with("\xEF\xBB\xBF") || file.starts_with("\xFF\xFE") ||
       file.starts_with("\xFE\xFF"))) {
    return "Japanese guessed for a file with a BOM or in UTF-8";
  }
  if (auto d = Differ("line break", static_cast<int>(ReferenceMostCommonLineBreak(read.bytes, DefaultLineBreak(expected))),
                      static_cast<int>(read.format.lineBreak));
      !d.empty()) {
    return d;
  }
  // Written back in its charset, split anywhere: the same bytes, with the BOM
  // the charset writes where the file had none; ISO-2022-JP in the mail form.
  const std::string_view text = read.bytes;
  // Adding 1 lets the cut fall at the very end and keeps the divisor above zero for an empty text.
  // The cut may split a character, which must not change the bytes written.
  const std::size_t cut = choice % (text.size() + 1);
  try {
    WriteDocumentFile(NativePath(ScratchPath()), {text.substr(0, cut), text.substr(cut)}, expected);
  } catch (const Error& e) {
    return std::string("write failed: ") + e.what();
  }
  std::ifstream written(ScratchPath(), std::ios::binary);
  const std::string back{std::istreambuf_iterator<char>(written), std::istreambuf_iterator<char>()};
  // A mark length above 0 means the file already carries its mark, so none is added to the
  // expected bytes.
  const std::string expectedBack =
      jis ? (ReferenceMailForm(file) ? std::string(file) : ReferenceMailText(read.bytes))
          : (mark == 0 ? std::string(ByteOrderMark(expected)) : std::string()) + std::string(file);
  return Differ("written back", expectedBack, back);
}

std::string CheckSettingsFile(std::string_view input) {
  Reader in(input);
  const unsigned choice = in.Byte();
  std::int32_t number = 0;
  // Builds the number from four bytes, highest first, shifting as unsigned so that no signed
  // overflow occurs: FF FF FF FE gives -2.
  for (int i = 0; i < 4; ++i) number = static_cast<std::int32_t>(static_cast<std::uint32_t>(number) << 8 | in.Byte());
  const std::string_view file = in.Rest();
  if (auto d = Differ("whole number of the file", ReferenceProfileInt(file), ParseProfileInt(file)); !d.empty()) return d;

  PutScratch(file);
  ProfileFile profile{NativePath(ScratchPath())};
  // Two of the names differ only in letter case.
  constexpr std::string_view kSections[] = {"Form", "fORM", "Other", "\x83\x5D"};
  constexpr std::string_view kKeys[] = {"Top", "Left", "Width", "Height"};
  const std::string_view section = kSections[choice % 4];
  const std::size_t written = (choice / 4) % 4;
  std::vector<ProfileKey> keys;
  for (const std::string_view key : kKeys) keys.push_back({section, key});
  // Taken before the write, these values serve twice: against reading each key alone, and as what
  // the three keys not written must still hold afterwards.
  const std::vector<std::optional<std::string>> before = profile.Read(keys);
  for (std::size_t k = 0; k < 4; ++k) {
    if (auto d = Differ("one key against several", before[k], profile.Read(section, kKeys[k])); !d.empty()) return d;
    if (!before[k]) continue;
    if (auto d = Differ("whole number of " + Show(*before[k]), ReferenceProfileInt(*before[k]), ParseProfileInt(*before[k]));
        !d.empty()) {
      return d;
    }
  }
  const std::string value = std::to_string(number);
  try {
    profile.Write(section, kKeys[written], value);
  } catch (const Error& e) {
    return std::string("write failed: ") + e.what();
  }
  // A second object on the same path shows whether the value reached the file, and not just the
  // object that wrote it.
  const ProfileFile reread{NativePath(ScratchPath())};
  for (std::size_t k = 0; k < 4; ++k) {
    const std::optional<std::string> expected = k == written ? std::optional<std::string>(value) : before[k];
    const std::string what = std::string(kKeys[k]) + " after writing " + std::string(kKeys[written]);
    if (auto d = Differ(what, expected, profile.Read(section, kKeys[k])); !d.empty()) return d;
    if (auto d = Differ(what + " from the file", expected, reread.Read(section, kKeys[k])); !d.empty()) return d;
  }
  return {};
}

std::string CheckCounting(std::string_view input) {
  Reader in(input);
  const unsigned leadChoice = in.Byte();
  const LeadByteSet leads = LeadBytesFor(leadChoice);
  const Encoding encoding = EncodingFor(leadChoice / 3);
  const unsigned choice = in.Byte();
  const std::string_view text = in.Rest();
  const std::vector<ByteOffset> starts = CountingStarts(text, leads);
  // Starts below zero and runs past the end, so out-of-range limits are compared as well.
  for (ByteOffset limit = -1; limit <= std::ssize(text) + 1; ++limit) {
    if (auto d = Differ("count to " + Show(limit), ReferenceCount(starts, limit), CountCharacters(text, limit, leads));
        !d.empty()) {
      return d;
    }
  }
  const std::unique_ptr<EditModel> model = ModelOf(text, leads, encoding, choice);
  if (auto d = Invariants(*model); !d.empty()) return d;
  // Line breaks may have been rewritten while the model was built, so the counts are checked
  // against the text it holds and not against the input.
  const std::string held = model->Text();
  const std::vector<ByteOffset> heldStarts = CountingStarts(held, leads, encoding);
  for (ByteOffset limit = -1; limit <= std::ssize(held) + 1; ++limit) {
    if (auto d = Differ("model's count to " + Show(limit), ReferenceCount(heldStarts, limit),
                        model->CountCharacters(limit));
        !d.empty()) {
      return d;
    }
  }
  return {};
}

std::string CheckCharBoundaries(std::string_view input) {
  Reader in(input);
  const unsigned choice = in.Byte();
  const std::string text(in.Rest());
  const auto size = std::ssize(text);
  for (const Encoding encoding : testing::kEncodings) {
    const std::string name = "encoding " + std::to_string(static_cast<int>(encoding)) + ": ";
    const std::vector<ByteOffset> starts = testing::ReferenceStarts(text, encoding);
    std::vector<bool> isStart(text.size() + 1, false);
    for (const ByteOffset start : starts) isStart[start] = true;
    // The end of the text is a boundary although no character begins there.
    isStart[text.size()] = true;
    const std::vector<bool> stops = CaretStops(text, encoding);
    TextBuffer buffer(encoding, Cp932LeadBytes(), 2 + choice % 13);
    buffer.SetText(text);
    for (ByteOffset pos = 0; pos <= size; ++pos) {
      const std::string at = name + "at " + Show(pos);
      if (auto d = Differ(at + " boundary", static_cast<bool>(isStart[pos]), encoding::IsCharBoundary(encoding, text, pos));
          !d.empty()) {
        return d;
      }
      if (auto d = Differ(at + " boundary by the index", static_cast<bool>(isStart[pos]),
                          encoding::IsCharBoundary(encoding, buffer, pos));
          !d.empty()) {
        return d;
      }
      const CharIndex before = std::lower_bound(starts.begin(), starts.end(), pos) - starts.begin();
      if (auto d = Differ(at + " count", before, buffer.CountShownCharacters(pos)); !d.empty()) return d;
      // Plain walks to the neighbouring stops. Both loops halt at the ends of the text, so next is
      // at most size when pos is below it, and previous is not negative when pos is above 0; the
      // tests below use them only then.
      ByteOffset next = pos + 1, previous = pos - 1;
      while (next < size && !stops[next]) ++next;
      while (previous > 0 && !stops[previous]) --previous;
      // The caret moves are compared only from places where a caret can stand.
      if (!stops[pos]) continue;
      if (pos < size) {
        if (auto d = Differ(at + " next stop", next, encoding::NextCaretStop(encoding, text, pos)); !d.empty()) return d;
      }
      if (pos > 0) {
        if (auto d = Differ(at + " previous stop", previous, encoding::PreviousCaretStop(encoding, text, pos));
            !d.empty()) {
          return d;
        }
      }
    }
    for (CharIndex i = 0; i < std::ssize(starts); ++i) {
      if (auto d = Differ(name + "start of character " + Show(i), starts[i], buffer.OffsetOfShownCharacter(i));
          !d.empty()) {
        return d;
      }
    }
    // Converted to UTF-8 and back, the text keeps every character the
    // encoding holds; the rest become "?" each, the first where it stood.
    const ConvertedText there = ConvertEncoding(text, encoding, Encoding::kUtf8);
    const ConvertedText back = ConvertEncoding(there.bytes, Encoding::kUtf8, encoding);
    // One "?" replaces one character, so the number of characters must survive the round trip even
    // when the bytes do not.
    if (auto d = Differ(name + "characters there and back", std::ssize(starts) , std::ssize(testing::ReferenceStarts(back.bytes, encoding)));
        !d.empty()) {
      return d;
    }
    if (there.unrepresentable > 0 && !isStart[there.firstUnrepresentable]) {
      return name + "the first unconverted character at " + Show(there.firstUnrepresentable) + " is no character start";
    }
  }
  return {};
}

std::string CheckSearch(std::string_view input) {
  Reader in(input);
  const std::size_t needleLength = in.Byte() % 9;  // 0: an empty needle finds nothing
  // Declarators in one declaration are evaluated in order, so these bytes are taken from left to
  // right, before the needle and the text.
  const unsigned fromChoice = in.Byte(), toChoice = in.Byte(), choice = in.Byte();
  const std::string needle(in.Bytes(needleLength));
  const Encoding encoding = EncodingFor(choice / 13);
  const std::unique_ptr<EditModel> model = ModelOf(in.Rest(), Cp932LeadBytes(), encoding, choice);
  const std::string text = model->Text();
  const auto size = std::ssize(text);
  // Ranges reaching beyond either end of the text as well.
  const ByteOffset from = static_cast<ByteOffset>(fromChoice % (size + 5)) - 2;
  // Both bounds range from -2 to size + 2, and option bytes of 0 give the widest range. For ten
  // bytes, a toChoice of 0 gives 12 and one of 14 gives -2.
  const ByteOffset to = size + 2 - static_cast<ByteOffset>(toChoice % (size + 5));
  return Differ("find " + Show(needle) + " in " + Show(from) + ".." + Show(to) + " of " + Show(text),
                ReferenceFind(text, needle, from, to, encoding), model->FindForward(needle, from, to));
}

std::string CheckManuscript(std::string_view input) {
  Reader in(input);
  const unsigned choice = in.Byte();
  const unsigned part = 1 + in.Byte();
  // Gives 1 to 41 cells. Four neighbouring choices share a value: 0 to 3 give 1 cell, and 255
  // gives 63 % 41 + 1 = 23.
  const int cells = 1 + static_cast<int>(choice / 4) % 41;
  const std::string_view text = in.Rest();
  for (const Encoding encoding : {Encoding::kShiftJis, Encoding::kEucJp, Encoding::kUtf8}) {
    // One reference result is held against both the count in a single call and the count fed in
    // parts, so a fault at a part's edge shows up as a difference between them.
    const ManuscriptFigures placed = testing::PlacedFigures(text, encoding, cells);
    const std::string what = "cells " + Show(cells) + " in encoding " + Show(static_cast<int>(encoding));
    if (auto d = Differ(what, placed, CountManuscript(text, encoding, cells)); !d.empty()) return d;
    const ManuscriptFigures inParts = testing::CountedInParts(text, encoding, cells, [part] { return part; });
    if (auto d = Differ(what + " in parts of " + Show(part), placed, inParts); !d.empty()) return d;
  }
  return {};
}

std::string CheckEditModel(std::string_view input) {
  Reader in(input);
  const unsigned choice = in.Byte();
  // One byte carries three independent options by division. Choice 100 gives a block size of 2 + 9
  // = 11, encoding index 7 % 3 = 1 and line break choice 2.
  const ByteOffset blockSize = 2 + choice % 13;
  const Encoding encoding = EncodingFor(choice / 13);
  const LineBreak documentBreak = LineBreakFor(choice / 39);
  EditModel model(Cp932LeadBytes(), blockSize);
  model.SetText(std::string(), encoding, documentBreak);
  model.SetTextLimit(EditModel::kRaisedTextLimit);
  testing::PlainModel plain(Cp932LeadBytes(), encoding, EditModel::kRaisedTextLimit, NameOf(documentBreak).bytes);
  testing::FixedWidths widths;
  testing::StringClipboard clipboard;
  Pixels wrapWidth = 0;  // 0: no wrapping
  std::string base;  // the text that undoing every step gives back
  for (int step = 0; step < 300 && !in.Empty(); ++step) {
    const std::string before = plain.text;
    // Gives offsets from -1 to one past the end, so both models must treat out-of-range positions
    // alike. The size is that of the plain text at the moment of the call.
    const auto position = [&] { return static_cast<ByteOffset>(in.Byte() % (plain.text.size() + 3)) - 1; };
    const auto text = [&] { return std::string(in.Bytes(in.Byte() % 8)); };
    const unsigned op = in.Byte() % 16;
    std::string failure;
    switch (op) {
      case 0: {
        const std::string bytes = text();
        model.Type(bytes);
        plain.Type(bytes, true);
        break;
      }
      case 1: {
        const std::string bytes = text();
        clipboard.SetText(bytes);
        model.Paste(clipboard);
        plain.Type(bytes, false);
        break;
      }
      case 2: {
        const std::string bytes = text();
        {
          EditModel::EditBatch batch(model);  // the lines re-wrapped as the batch ends
          model.ReplaceSelection(bytes);
        }
        plain.Replace(bytes);
        // Undo is expected not to reach back beyond a ReplaceSelection, so the text after it
        // becomes the new base for the final test.
        base = plain.text;
        break;
      }
      case 3:
        model.DeleteBackward();
        plain.Delete(true);
        break;
      case 4:
        model.DeleteForward();
        plain.Delete(false);
        break;
      case 5:
      case 6: {
        const std::string selected = before.substr(plain.Start(), plain.End() - plain.Start());
        // A known text put there first shows that cutting or copying an empty selection leaves the
        // clipboard alone.
        clipboard.SetText("(before)");
        if (op == 5) {
          model.Cut(clipboard);
          // The plain model's Delete(true) also stands for the backspace key, so it must not be
          // called when nothing was selected.
          if (!selected.empty()) plain.Delete(true);
        } else {
          model.Copy(clipboard);
        }
        failure = Differ("clipboard", selected.empty() ? std::string("(before)") : selected, clipboard.Text());
        break;
      }
      case 7: {
        const ByteOffset anchor = position(), caret = position();
        model.SetSelection(anchor, caret);
        plain.SetSelection(anchor, caret);
        break;
      }
      case 8:
        model.SelectAll();
        plain.SelectAll();
        break;
      case 9: {
        const ByteOffset start = position();
        model.SetSelectionStart(start);
        plain.SetSelectionStart(start);
        break;
      }
      case 10: {
        const ByteOffset length = position();
        model.SetSelectionLength(length);
        plain.SetSelectionLength(length);
        break;
      }
      case 11:
        // Undo, then redo and undo again, each as the plain model has it.
        model.Undo();
        plain.Undo();
        failure = CheckState(model, plain, wrapWidth > 0);
        // Leaves the switch, so the first failure is reported and not overwritten by the later
        // comparison.
        if (!failure.empty()) break;
        model.Redo();
        plain.Redo();
        failure = CheckState(model, plain, wrapWidth > 0);
        model.Undo();
        plain.Undo();
        break;
      case 12:
        model.Redo();
        plain.Redo();
        break;
      case 13: {
        const unsigned byte = in.Byte();
        // 255 picks the raised limit; other bytes give 0 to 1016 in steps of 4, low enough for
        // typing to run into them.
        const CharIndex limit = byte == 255 ? EditModel::kRaisedTextLimit : byte * 4;
        model.SetTextLimit(limit);
        plain.SetLimit(limit);
        break;
      }
      case 14:
        // Widths go from 0 to 120 in steps of 8, and 0 turns wrapping off again.
        wrapWidth = static_cast<Pixels>(in.Byte() % 16 * 8);
        model.SetWrap(wrapWidth > 0 ? &widths : nullptr, wrapWidth);
        break;
      case 15: {
        const std::string bytes = text();
        model.SetText(bytes);  // every byte kept
        plain.Load(bytes);
        base = bytes;
        if (model.Modified()) failure = "modified after a load";
        break;
      }
    }
    if (failure.empty()) failure = CheckState(model, plain, wrapWidth > 0);
    if (failure.empty()) failure = Invariants(model);
    // A load may change the text and leave it unmodified, so operation 15 is excepted.
    if (failure.empty() && op != 15 && plain.text != before && !model.Modified()) {
      failure = "an edit left the text unmodified";
    }
    if (!failure.empty()) return "step " + std::to_string(step) + ", operation " + std::to_string(op) + ": " + failure;
  }
  // The incremental display lines are those of a fresh layout.
  EditModel fresh(Cp932LeadBytes(), blockSize);
  // Given the final text in one load and wrapped once, this model has no history of edits, so a
  // difference points to the incremental re-wrapping.
  fresh.SetText(plain.text, encoding, documentBreak);
  fresh.SetWrap(wrapWidth > 0 ? &widths : nullptr, wrapWidth);
  if (auto d = Differ("row count against a fresh layout", fresh.RowCount(), model.RowCount()); !d.empty()) return d;
  for (RowIndex line = 0; line < fresh.RowCount(); ++line) {
    if (auto d = Differ("start of line " + std::to_string(line) + " against a fresh layout", fresh.RowStart(line),
                        model.RowStart(line));
        !d.empty()) {
      return d;
    }
  }
  // Every step undone gives back the base text; every step redone, the latest.
  while (model.CanRedo()) model.Redo();
  // Read after redoing what was left to redo, since the steps may have ended with some edits
  // undone; this is the text the last line must reach again.
  const std::string latest = model.Text();
  while (model.CanUndo()) model.Undo();
  if (auto d = Differ("all undone", base, model.Text()); !d.empty()) return d;
  while (model.CanRedo()) model.Redo();
  return Differ("all redone", latest, model.Text());
}

}  // namespace tekpal::fuzz
