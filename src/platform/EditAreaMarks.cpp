#include "EditAreaMarks.h"

#include <QFontMetrics>
#include <QLineF>
#include <QPen>

#include <algorithm>

namespace tekpal {
namespace {

const QString kEndLabel = QStringLiteral("[EOF]");

// A line from `tail` to `tip` with a head of two short strokes at `tip`.
void Arrow(QPainter& painter, QPointF tail, QPointF tip, qreal head) {
  painter.drawLine(tail, tip);
  const QLineF back(tip, tail);
  for (const qreal turn : {35.0, -35.0}) {
    QLineF stroke = back;
    stroke.setLength(head);
    stroke.setAngle(back.angle() + turn);
    painter.drawLine(stroke);
  }
}

}  // namespace

std::optional<TextMark> CharacterMark(CharCode code) {
  if (code == U'\u3000') return TextMark::kIdeographicSpace;
  if (code == U'\t') return TextMark::kTab;
  return std::nullopt;
}

std::optional<TextMark> LineBreakMark(unsigned char first, unsigned char second) {
  if (first == '\n') return TextMark::kLf;
  if (first != '\r') return std::nullopt;
  return second == '\n' ? TextMark::kCrLf : TextMark::kCr;
}

int RowEndMarkWidth(TextMark mark, int lineHeight, const QFont& labelFont) {
  if (mark == TextMark::kEnd) return QFontMetrics(labelFont).horizontalAdvance(kEndLabel) + 4;
  return std::max(6, lineHeight / 2 + 2);
}

// Each mark fits a square of about the glyphs' height, or the cell's width
// when narrower, centred a little above the cell's middle (where the glyphs'
// ink is, above their descent); a tab's arrow starts at the cell's left and the
// ideographic space's square takes the room of a glyph.
void DrawTextMark(QPainter& painter, TextMark mark, const QRect& cell, const QColor& colour, const QFont& labelFont) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(colour, std::max(1.0, cell.height() / 20.0)));
  painter.setBrush(Qt::NoBrush);
  const QRectF box(cell);
  const qreal size = std::min(box.width(), box.height() * 0.6) - 2;
  const qreal middle = box.top() + box.height() * 0.46;
  const qreal head = std::max(2.0, size / 3);
  const QRectF square(box.center().x() - size / 2, middle - size / 2, size, size);
  switch (mark) {
    case TextMark::kIdeographicSpace: {
      const qreal side = std::min(box.width() - 4, box.height() * 0.7);
      painter.drawRect(QRectF(box.center().x() - side / 2, middle - side / 2, side, side));
      break;
    }
    case TextMark::kTab:
      Arrow(painter, {box.left() + 2, middle}, {box.left() + 2 + std::min(box.width() - 4, box.height() * 0.6), middle},
            head);
      break;
    case TextMark::kCrLf:
      painter.drawLine(QPointF(square.right(), square.top()), square.bottomRight());
      Arrow(painter, square.bottomRight(), square.bottomLeft(), head);
      break;
    case TextMark::kLf:
      Arrow(painter, {square.center().x(), square.top()}, {square.center().x(), square.bottom()}, head);
      break;
    case TextMark::kCr:
      Arrow(painter, {square.right(), middle}, {square.left(), middle}, head);
      break;
    case TextMark::kEnd:
      painter.setFont(labelFont);
      painter.drawText(box.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, kEndLabel);
      break;
  }
  painter.restore();
}

}  // namespace tekpal
