#pragma once
// Pages of manuscript paper (原稿用紙) drawn with Qt: the sheets of
// ManuscriptSheets, one a page, as the print preview and the printer draw
// them.
//
// A page: margins of at least 15 mm, the grid centred in what they leave,
// room for two marks hanging past each row on both sides of it. Vertical
// writing (縦書き): rows are columns from right to left, each filled top to
// bottom; full-width characters stand upright in their vertical forms
// (VerticalGlyphs.h), half-width ones turn 90° clockwise. Horizontal writing
// (横書き): rows from top to bottom, filled left to right. Between rows a
// gap of a quarter cell; with the fold mark, the middle gap is a cell wide
// and holds the 魚尾. The file name stands above the grid and "n / N"
// below it when asked for. Drawing a page is O(bytes of the paragraphs on it).
#include <QString>
#include <memory>

#include "ManuscriptSheets.h"

class QPagedPaintDevice;
class QPainter;
class QRectF;

namespace tekpal {

class VerticalGlyphs;

struct ManuscriptPageOptions {
  bool vertical = true;
  bool grid = true;
  bool nameAndNumber = true;
  bool foldMark = false;
  friend bool operator==(const ManuscriptPageOptions&, const ManuscriptPageOptions&) = default;
};

class ManuscriptPages {
 public:
  ManuscriptPages(const ManuscriptSheets& sheets, QString title, ManuscriptPageOptions options);
  ~ManuscriptPages();

  // The sheets, or one empty sheet for an empty text.
  int Pages() const;
  // Draws every page on `device`, which `painter` is not yet active on;
  // answers the pages drawn (0 when the painter cannot begin).
  int Print(QPagedPaintDevice& device) const;
  // Draws page `page` (from 0) on a painter whose device is `paper` wide and
  // high, at `dotsPerMm`.
  void DrawPage(QPainter& painter, const QRectF& paper, qreal dotsPerMm, int page) const;

 private:
  struct Geometry;
  Geometry Place(const QRectF& paper, qreal dotsPerMm) const;
  void DrawGrid(QPainter& painter, const Geometry& geometry) const;
  void DrawCharacters(QPainter& painter, const Geometry& geometry, int page) const;
  void DrawMargins(QPainter& painter, const Geometry& geometry, int page) const;

  const ManuscriptSheets& sheets_;
  QString title_;
  ManuscriptPageOptions options_;
};

// Lays `text` out on sheets of `size` and draws them on `device`; answers the pages drawn.
int PrintManuscript(QPagedPaintDevice& device, std::string_view text, Encoding encoding, SheetSize size,
                    const ManuscriptPageOptions& options, const QString& title);

}  // namespace tekpal
