/*
 * Serves a QRawFont's tables to HarfBuzz, so that a glyph's advance is read in design units and
 * scaled to pixels.
 */
#include "HarfBuzzFont.h"

#include <hb.h>

#include <algorithm>
#include <array>

namespace tekpal {

namespace {

// HarfBuzz asks for each table by its tag; the raw font copies it out.
hb_blob_t* TableOf(hb_face_t*, hb_tag_t tag, void* font) {
  const std::array<char, 5> name = {static_cast<char>(tag >> 24), static_cast<char>(tag >> 16),
                                    static_cast<char>(tag >> 8), static_cast<char>(tag), '\0'};
  const QByteArray table = static_cast<const QRawFont*>(font)->fontTable(name.data());
  if (table.isEmpty()) return nullptr;
  // Duplicated because the byte array is a local that is gone once this returns.
  return hb_blob_create(table.constData(), static_cast<unsigned>(table.size()), HB_MEMORY_MODE_DUPLICATE, nullptr, nullptr);
}

}  // namespace

HarfBuzzFont::HarfBuzzFont(const QRawFont& font) : raw_(font) {
  // The face keeps this address and reads tables through it later, so the object must stay where
  // it is.
  face_ = hb_face_create_for_tables(TableOf, &raw_, nullptr);
  font_ = hb_font_create(face_);  // scaled in design units
  // With 1000 units per em at 16 pixels this is 0.016, so an advance of 500 units is 8 pixels.
  pixelsPerUnit_ = raw_.pixelSize() / std::max(1u, hb_face_get_upem(face_));
}

HarfBuzzFont::~HarfBuzzFont() {
  hb_font_destroy(font_);
  hb_face_destroy(face_);
}

qreal HarfBuzzFont::Advance(quint32 glyph) const { return hb_font_get_glyph_h_advance(font_, glyph) * pixelsPerUnit_; }

}  // namespace tekpal
