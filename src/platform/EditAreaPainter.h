#pragma once
// Draws an EditArea: the rows of its visible display lines, each with the
// selection's background, its characters and placeholders, the marks of what
// shows no ink when the area shows them (EditAreaMarks), the composition of
// an input method at the caret, and the caret.
//
// Only the rows that meet the dirty rectangle are drawn, each walked once and
// only as far as the view is wide, from the model's line starts: a paint costs
// O(visible text + log n), never O(document).
//
// Vertical text is painted in row space (EditArea::Turn) through the turned
// painter, so the rows, the selection, the marks, the caret and the half-width
// characters lie turned with the text; the upright characters are placed in
// the viewport's own space at their cell's middle: full-width characters, and
// a run of one or two half-width digits between characters that are not
// half-width, side by side in the room the run takes (縦中横).
#include <QList>
#include <QPainter>
#include <QPointF>
#include <QRect>

#include <string>
#include <vector>

#include "EditArea.h"
#include "EditAreaMarks.h"

namespace tekpal {

class EditAreaPainter {
 public:
  explicit EditAreaPainter(const EditArea& area);

  // Paints the rows that meet `dirty`, then the caret.
  void Paint(const QRect& dirty);

 private:
  // The part of the selection on a row: bytes [from, to), both past the row's
  // end when none of it is there.
  struct RowSelection {
    ByteOffset from;
    ByteOffset to;
    bool lineBreak;  // the row's line break is selected: it shows as a space's width past the row's end
  };
  // A row laid out for drawing, by colour (0 the text's, 1 the selected
  // text's): the primary font's glyphs as one run each, the rest (placeholders
  // and characters the primary font lacks) one by one, the marks, and where the
  // selection's background starts and ends (-1: not on this row).
  struct RowPicture {
    struct Other {
      QPoint at;  // the row's top left
      CharCode code;
      int colour;
    };
    // A glyph set upright in vertical text, at its baseline origin in the viewport.
    struct Upright {
      quint32 glyph;
      QPointF at;
      int colour;
    };
    struct Marked {
      TextMark mark;
      QRect cell;
      int colour;
    };
    QList<quint32> glyphs[2];
    QList<QPointF> positions[2];
    std::vector<Other> others;
    std::vector<Upright> upright;
    std::vector<Marked> marks;  // only while the area shows marks
    int highlightLeft = -1;
    int highlightRight = -1;
  };

  void PaintRow(RowIndex line, int y);
  RowSelection SelectionOn(ByteOffset start, ByteOffset end) const;
  RowPicture LayOutRow(RowIndex line, int y, const RowSelection& selection) const;
  void Put(RowPicture& row, const FontWidthMeasurer::Look& look, CharCode code, QPoint at, int colour) const;
  // Where digits set side by side go: the viewport's point at the middle of the
  // room [at.x, at.x + along) of the row whose top is at.y.
  QPointF CellMiddle(QPoint at, qreal along) const;
  RowWalker<std::string, EditArea::AdvanceOf> Walk(const std::string& bytes, ByteOffset from) const;
  // Vertical text: the half-width digits from `pos` of `bytes` when they are
  // one or two with no half-width character on either side, else none; with
  // their widths.
  struct DigitPair {
    int count = 0;
    Pixels along = 0;   // the room they take in the column
    Pixels across = 0;  // their width side by side
  };
  DigitPair DigitsAt(const std::string& bytes, std::size_t pos, CharCode previous) const;
  // With the marks shown: a character's mark in its room, and the mark of the
  // row's line break or of the text's end at `at`, past its last character.
  void MarkCharacter(RowPicture& row, CharCode code, const QRect& cell, int colour) const;
  void MarkRowEnd(RowPicture& row, RowIndex line, QPoint at, const RowSelection& selection) const;
  void DrawHighlight(const RowPicture& row, const RowSelection& selection, int y);
  void DrawGlyphs(const RowPicture& row);
  void DrawOthers(const RowPicture& row);
  void DrawUpright(const RowPicture& row);
  void DrawMarks(const RowPicture& row);
  void DrawComposition(int y);
  // Vertical text: the composition's characters [from, to), in one format.
  void DrawCompositionPiece(int from, int to, QPointF origin, int y);
  QColor Colour(int colour) const;

  const EditArea& area_;
  const EditModel& model_;
  const FontWidthMeasurer& measurer_;
  const EditArea::Preedit* preedit_;  // null while nothing is being composed
  QTransform turn_;                   // row space to the viewport
  QPainter painter_;
};

}  // namespace tekpal
