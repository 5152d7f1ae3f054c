/*
 * Shapes one character at a time as top-to-bottom Japanese text and caches the glyph number; the
 * vertical-form test compares it with the glyph Qt gives for ordinary text.
 */
#include "VerticalGlyphs.h"

#include <hb.h>

#include <array>

namespace tekpal {

VerticalGlyphs::VerticalGlyphs(const QRawFont& font) : font_(font), hbFont_(font) {}

quint32 VerticalGlyphs::GlyphFor(char32_t code) const {
  if (const auto known = glyphs_.find(code); known != glyphs_.end()) return known->second;
  hb_buffer_t* buffer = hb_buffer_create();
  hb_buffer_add_utf32(buffer, reinterpret_cast<const std::uint32_t*>(&code), 1, 0, 1);
  hb_buffer_set_direction(buffer, HB_DIRECTION_TTB);
  hb_buffer_set_script(buffer, HB_SCRIPT_HAN);
  hb_buffer_set_language(buffer, hb_language_from_string("ja", -1));
  const std::array<hb_feature_t, 2> features = {hb_feature_t{HB_TAG('v', 'e', 'r', 't'), 1, 0, ~0u},
                                                hb_feature_t{HB_TAG('v', 'r', 't', '2'), 1, 0, ~0u}};
  hb_shape(hbFont_.Font(), buffer, features.data(), features.size());
  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
  // Several glyphs cannot be answered as one number, so they count as 0 like a missing glyph, and
  // that 0 is cached too.
  const quint32 glyph = count == 1 ? info[0].codepoint : 0;
  hb_buffer_destroy(buffer);
  return glyphs_[code] = glyph;
}

bool VerticalGlyphs::HasVerticalForm(char32_t code) const {
  const QList<quint32> usual = font_.glyphIndexesForString(QString::fromUcs4(&code, 1));
  const quint32 vertical = GlyphFor(code);
  // Unless Qt gives exactly one usual glyph there is nothing to compare, and a nonzero vertical
  // glyph alone answers true.
  return vertical != 0 && (usual.size() != 1 || usual[0] != vertical);
}

}  // namespace tekpal
