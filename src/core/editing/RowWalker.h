#pragma once
// The characters of one row in order, each with its offset, where it starts
// along the row, its advance, its code and its length: the one walk by which
// the caret is placed, a point is hit, a row is painted and the rest of a row
// flows after a composition, so that where the caret goes and where the text
// is drawn cannot disagree. It knows no direction: a vertical row is the same
// walk with vertical advances, turned by whoever draws it. The wrap layout's
// own loop takes its advances from the same measurer.
//
// Tabs advance to the next tab stop after the walk's x (WidthMeasurer.h);
// with no tab width (no measurer) every character advances by what `advanceOf`
// says, tabs by nothing. Each step costs one character's decoding and one call
// of `advanceOf`.
#include "CharBoundaries.h"
#include "WidthMeasurer.h"

namespace tekpal {

struct RowStep {
  ByteOffset offset;
  Pixels x;  // where it starts along the row
  Pixels advance;
  CharCode code;
  int length;
};

// `Bytes` as CharacterAt reads them; `advanceOf(code)` the advance of a
// character other than a tab.
template <class Bytes, class AdvanceOf>
class RowWalker {
 public:
  RowWalker(Encoding encoding, const Bytes& bytes, ByteOffset from, ByteOffset end, Pixels tabWidth,
            AdvanceOf advanceOf)
      : encoding_(encoding), bytes_(bytes), pos_(from), end_(end), tabWidth_(tabWidth), advanceOf_(advanceOf) {}

  bool AtEnd() const { return pos_ >= end_; }
  ByteOffset Offset() const { return pos_; }
  Pixels X() const { return x_; }

  // The character at Offset(), then past it.
  RowStep Step() {
    const encoding::Character c = encoding::CharacterAt(encoding_, bytes_, pos_);
    const Pixels advance = c.code != U'\t' ? advanceOf_(c.code) : tabWidth_ > 0 ? NextTabStop(x_, tabWidth_) - x_ : 0;
    const RowStep step{pos_, x_, advance, c.code, c.length};
    x_ += advance;
    pos_ += c.length;
    return step;
  }

 private:
  Encoding encoding_;
  const Bytes& bytes_;
  ByteOffset pos_;
  ByteOffset end_;
  Pixels tabWidth_;
  AdvanceOf advanceOf_;
  Pixels x_ = 0;
};

}  // namespace tekpal
