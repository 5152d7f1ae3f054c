#pragma once
// A HarfBuzz font over a QRawFont's own tables, for what Qt does not ask the
// font for (its vertical substitutions) or asks slowly (an advance: Qt loads
// and hints the glyph's outline first, about 12 µs a glyph, where the font's
// metrics table answers in a fraction of a microsecond).
//
// Advance is the design advance scaled to the raw font's pixel size: what Qt
// itself gives a font hinted vertically only or not at all, since hinting
// across would round each advance (EditArea asks for vertical hinting).
// Costs: construction O(1), the tables read on first use; Advance O(1).
#include <QRawFont>

struct hb_face_t;
struct hb_font_t;

namespace tekpal {

class HarfBuzzFont {
 public:
  explicit HarfBuzzFont(const QRawFont& font);
  ~HarfBuzzFont();
  HarfBuzzFont(const HarfBuzzFont&) = delete;
  HarfBuzzFont& operator=(const HarfBuzzFont&) = delete;

  hb_font_t* Font() const { return font_; }
  // The horizontal advance of the raw font's glyph `glyph`, in pixels.
  qreal Advance(quint32 glyph) const;

 private:
  QRawFont raw_;  // read by HarfBuzz through the face
  hb_face_t* face_ = nullptr;
  hb_font_t* font_ = nullptr;
  qreal pixelsPerUnit_ = 0;
};

}  // namespace tekpal
