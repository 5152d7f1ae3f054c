#pragma once
// The manuscript figures (ManuscriptLayout.h) of the paragraphs of a text,
// counted in one walk over its bytes, in parts that each go on where the one
// before stopped, so that a long text or paragraph can be left between parts.
//
// Per 64 bytes, SSE2 compares classify the bytes (where the characters
// begin follows from CharWalk.h's lead and trail classes): line breaks,
// blanks and closing marks of one byte, and the characters of two or three
// bytes whose traits their lead byte (and for kana its second byte) tells:
// plain full-width characters. Every other character of several bytes has
// its traits looked up by its key. Rows then follow from the cells begun (a
// full-width character, every second of a run of half-width ones), without a
// step per character, but where a closing mark may hang past a full row:
// while a row is full, for 64 bytes the classes do not cover (EUC-JP kana and
// three-byte characters, four-byte or ill-formed UTF-8, a half-width
// character of several bytes) and for a part's last bytes, characters are
// placed one at a time (RowFiller), as LayOutParagraph places them.
//
// Cost: O(bytes); on Japanese text about half the time of the walk that
// places each character, 0.8-1.0 ns a byte here. The classified steps need
// POPCNT (every x86-64 processor since 2008): without it, every character is placed.
#include <cstdint>
#include <string_view>

#include "ManuscriptLayout.h"

namespace tekpal {

// Receives each paragraph a ManuscriptCounter finishes at a line break.
class ParagraphSink {
 public:
  // `end`: the offset after its line break.
  virtual void Paragraph(const ParagraphFigures& figures, std::size_t end) = 0;

 protected:
  ~ParagraphSink() = default;
};

class ManuscriptCounter {
 public:
  ManuscriptCounter(Encoding encoding, int cells);

  // Counts the characters and line breaks of `text` that begin in [from,
  // to), `from` being where the last part stopped (0 at first): the
  // paragraphs they end go to `sink`. Returns where the next character
  // begins: `to`, or less than a character's length past it.
  std::size_t Count(std::string_view text, std::size_t from, std::size_t to, ParagraphSink& sink);
  // The paragraph under way: after the last line break counted.
  ParagraphFigures Figures() const;

  // The traits of each key of the encoding's rules (CharRules.h): bits 1
  // half, 2 closing, 4 blank, 8 a pair of bytes that does not decode (two
  // half-width characters).
  static const std::uint8_t* KeyTraits(Encoding encoding);

 private:
  template <class Rules>
  std::size_t CountIn(const Rules& rules, std::string_view text, std::size_t from, std::size_t to, ParagraphSink& sink);
  template <class Rules>
  std::size_t Walk(const Rules& rules, std::string_view text, std::size_t from, std::size_t to, ParagraphSink& sink);
  template <class Rules>
  std::size_t Step(const Rules& rules, std::string_view text, std::size_t at, ParagraphSink& sink);
  template <class Rules>
  std::size_t Chunk(const Rules& rules, std::string_view text, std::size_t pos, ParagraphSink& sink);
  void Place(std::uint8_t traits);
  void End(ParagraphSink& sink, std::size_t end);

  Encoding encoding_;
  const std::uint8_t* keyTraits_;
  RowFiller filler_;
  ParagraphFigures figures_;
  std::uint64_t everyRow_ = 0;  // a bit at each row's first cell, of 64 cells from a row's start
};

}  // namespace tekpal
