#pragma once
// The faint marks the edit area draws, when asked to, for what shows no ink:
// the ideographic space U+3000 as a square, a tab as an arrow to the right,
// a line break as CR LF ↵, LF ↓ or CR ←, and the text's end as "[EOF]".
//
// A mark is drawn inside a cell in the view's pixels: the room its character
// takes, or for a line break and the end a cell past the row's last character
// as wide as RowEndMarkWidth. The cell is all a mark knows of where it
// stands, so any layout that places cells can draw them. Nothing here
// touches the text: a mark is never in it, measured with it or copied.
// Everything is O(1).
#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRect>

#include <cstdint>
#include <optional>

#include "CharCode.h"

namespace tekpal {

enum class TextMark : std::uint8_t { kIdeographicSpace, kTab, kCrLf, kLf, kCr, kEnd };

// The mark of a character that shows no ink; none for the others.
std::optional<TextMark> CharacterMark(CharCode code);
// The mark of the line break whose first byte is `first`, `second` the byte
// after it (any byte at the text's end); none when `first` begins no break.
std::optional<TextMark> LineBreakMark(unsigned char first, unsigned char second);

// The cell's width past a row's end for a line break's or the end's mark, for
// rows `lineHeight` high, the end's label set in `labelFont`.
int RowEndMarkWidth(TextMark mark, int lineHeight, const QFont& labelFont);

// Draws `mark` in `cell` in `colour` (the end's label in `labelFont`).
void DrawTextMark(QPainter& painter, TextMark mark, const QRect& cell, const QColor& colour, const QFont& labelFont);

}  // namespace tekpal
