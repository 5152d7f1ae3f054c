#pragma once
// Draws an EditArea: the rows of its visible display lines, each with the
// selection's background, its characters and placeholders, the composition
// of an input method at the caret, and the caret.
//
// Only the rows that meet the dirty rectangle are drawn, each walked once and
// only as far as the view is wide, from the model's line starts: a paint costs
// O(visible text + log n), never O(document).
#include <QPainter>
#include <QRect>

#include "EditArea.h"

namespace tekpal {

class EditAreaPainter {
 public:
  explicit EditAreaPainter(const EditArea& area);

  // Paints the rows that meet `dirty`, then the caret.
  void Paint(const QRect& dirty);

 private:
  void PaintRow(RowIndex line, int y);

  const EditArea& area_;
  const EditModel& model_;
  const FontWidthMeasurer& measurer_;
  const EditArea::Preedit* preedit_;  // null while nothing is being composed
  QPainter painter_;
};

}  // namespace tekpal
