#include "VerticalGlyphs.h"

#include <hb.h>

#include <array>

namespace tekpal {

namespace {

// HarfBuzz asks for each table by its tag; the raw font copies it out.
hb_blob_t* TableOf(hb_face_t*, hb_tag_t tag, void* font) {
  const std::array<char, 5> name = {static_cast<char>(tag >> 24), static_cast<char>(tag >> 16),
                                    static_cast<char>(tag >> 8), static_cast<char>(tag), '\0'};
  const QByteArray table = static_cast<const QRawFont*>(font)->fontTable(name.data());
  if (table.isEmpty()) return nullptr;
  return hb_blob_create(table.constData(), static_cast<unsigned>(table.size()), HB_MEMORY_MODE_DUPLICATE, nullptr, nullptr);
}

}  // namespace

VerticalGlyphs::VerticalGlyphs(const QRawFont& font) : font_(font) {
  face_ = hb_face_create_for_tables(TableOf, &font_, nullptr);
  hbFont_ = hb_font_create(face_);
}

VerticalGlyphs::~VerticalGlyphs() {
  hb_font_destroy(hbFont_);
  hb_face_destroy(face_);
}

quint32 VerticalGlyphs::GlyphFor(char32_t code) const {
  if (const auto known = glyphs_.find(code); known != glyphs_.end()) return known->second;
  hb_buffer_t* buffer = hb_buffer_create();
  hb_buffer_add_utf32(buffer, reinterpret_cast<const std::uint32_t*>(&code), 1, 0, 1);
  hb_buffer_set_direction(buffer, HB_DIRECTION_TTB);
  hb_buffer_set_script(buffer, HB_SCRIPT_HAN);
  hb_buffer_set_language(buffer, hb_language_from_string("ja", -1));
  const std::array<hb_feature_t, 2> features = {hb_feature_t{HB_TAG('v', 'e', 'r', 't'), 1, 0, ~0u},
                                                hb_feature_t{HB_TAG('v', 'r', 't', '2'), 1, 0, ~0u}};
  hb_shape(hbFont_, buffer, features.data(), features.size());
  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
  const quint32 glyph = count == 1 ? info[0].codepoint : 0;
  hb_buffer_destroy(buffer);
  return glyphs_[code] = glyph;
}

bool VerticalGlyphs::HasVerticalForm(char32_t code) const {
  const QList<quint32> usual = font_.glyphIndexesForString(QString::fromUcs4(&code, 1));
  const quint32 vertical = GlyphFor(code);
  return vertical != 0 && (usual.size() != 1 || usual[0] != vertical);
}

}  // namespace tekpal
