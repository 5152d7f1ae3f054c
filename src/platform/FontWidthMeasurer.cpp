/*
 * Decides for a character code how it is drawn and how much room it takes, and remembers the
 * answer. LookOf picks the cache slot, and a slot still unfilled is computed by Measure and, for
 * vertical text, passed through Upright. Advance and TextOf both go through LookOf, so layout and
 * painting work from the same decision. The const methods fill the caches, so calls from several
 * threads need outside synchronisation.
 */
#include "FontWidthMeasurer.h"

#include <QFontMetrics>
#include <QFontMetricsF>

#include <cmath>
#include <string>

#include "TextCodec.h"

namespace tekpal {
namespace {

constexpr Pixels kPlaceholderPadding = 3;  // on each side of the label, box included

// Every character takes room, so a caret can stand visibly on either side of it.
Pixels AtLeastOne(qreal advance) { return std::max<Pixels>(1, static_cast<Pixels>(std::lround(advance))); }

bool IsShownAsPlaceholder(CharCode c) { return IsUndecodable(c) || c < 0x20 || c == 0x7F; }

QFont PlaceholderFontFor(const QFont& font) {
  QFont small(font);
  // A 16 pixel font gets 9 pixel labels; a 10 pixel font would get 5 and is held at 6.
  small.setPixelSize(std::max(6, font.pixelSize() * 9 / 16));
  return small;
}

// The East Asian wide and full-width ranges, which stand upright in vertical text.
bool IsWide(CharCode c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

}  // namespace

// The font must be sized in pixels: QFont::pixelSize() is -1 for one sized in points, and tab
// width and em would both fall to 1. The em's ascent needs em_ and rawFont_, which therefore have
// to stay declared before it.
FontWidthMeasurer::FontWidthMeasurer(const QFont& font, bool vertical)
    : font_(font),
      placeholderFont_(PlaceholderFontFor(font)),
      rawFont_(QRawFont::fromFont(font)),
      metrics_(std::make_unique<HarfBuzzFont>(rawFont_)),
      lineHeight_(QFontMetrics(font).height()),
      ascent_(QFontMetrics(font).ascent()),
      tabWidth_(std::max(1, kTabStopEms * font.pixelSize())),
      em_(std::max(1, font.pixelSize())),
      emAscent_(rawFont_.ascent() + rawFont_.descent() > 0
                    ? em_ * rawFont_.ascent() / (rawFont_.ascent() + rawFont_.descent())
                    : em_ * 0.88),
      verticalGlyphs_(vertical ? std::make_unique<VerticalGlyphs>(rawFont_) : nullptr),
      looks_(0x10000) {}

FontWidthMeasurer::~FontWidthMeasurer() = default;
// The HarfBuzz face points into the HarfBuzzFont object; holding that by unique_ptr keeps its
// address unchanged when a measurer moves.
FontWidthMeasurer::FontWidthMeasurer(FontWidthMeasurer&&) noexcept = default;
FontWidthMeasurer& FontWidthMeasurer::operator=(FontWidthMeasurer&&) noexcept = default;

Pixels FontWidthMeasurer::Advance(CharCode code) const { return LookOf(code).advance; }

Pixels FontWidthMeasurer::TabWidth() const { return tabWidth_; }

const FontWidthMeasurer::Look& FontWidthMeasurer::LookOf(CharCode code) const {
  // The vector is never resized and unordered_map keeps its elements in place, so a returned
  // reference survives later lookups.
  Look& look = code < 0x10000 ? looks_[code] : outerLooks_[code];
  if (look.kind == Kind::kUnknown) look = verticalGlyphs_ ? Upright(code, Measure(code)) : Measure(code);
  return look;
}

QString FontWidthMeasurer::TextOf(CharCode code) const {
  return LookOf(code).kind == Kind::kPlaceholder ? PlaceholderLabel(code) : TextOfCode(code);
}

QString FontWidthMeasurer::PlaceholderLabel(CharCode code) {
  const int digits = IsUndecodable(code) ? 2 * UndecodableLength(code) : 2;
  const std::uint32_t value = IsUndecodable(code) ? UndecodableBytes(code) : code;
  return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

FontWidthMeasurer::Look FontWidthMeasurer::Measure(CharCode code) const {
  const CharCode c = code;
  if (c == U'\t') return {Kind::kTab, 0, 0};
  if (IsShownAsPlaceholder(c)) {
    const auto labelWidth = QFontMetricsF(placeholderFont_).horizontalAdvance(PlaceholderLabel(code));
    // Rounded up, not to nearest, so the label fits its box: 10.2 pixels become 11, plus 6 of
    // padding makes 17.
    return {Kind::kPlaceholder, 0, static_cast<Pixels>(std::ceil(labelWidth)) + 2 * kPlaceholderPadding};
  }
  const QString text = TextOfCode(code);
  if (rawFont_.supportsCharacter(c)) {
    const quint32 glyph = rawFont_.glyphIndexesForString(text).value(0);
    return {Kind::kGlyph, glyph, AtLeastOne(metrics_->Advance(glyph))};
  }
  return {Kind::kText, 0, AtLeastOne(QFontMetricsF(font_).horizontalAdvance(text))};
}

FontWidthMeasurer::Look FontWidthMeasurer::Upright(CharCode code, Look look) const {
  // The comparison stays in integers: with an em of 16, an advance of 12 gives 48 >= 48 and counts
  // as wide, while 11 gives 44 and does not.
  const bool wide = IsWide(code) || (code >= 0x2000 && look.advance * 4 >= em_ * 3);
  if (!wide || (look.kind != Kind::kGlyph && look.kind != Kind::kText)) return look;
  look.upright = true;
  // The glyph's own width has to be saved before the em replaces the advance.
  look.across = look.advance;
  look.advance = em_;
  if (look.kind != Kind::kGlyph) return look;
  if (const quint32 vertical = verticalGlyphs_->GlyphFor(code); vertical != 0 && vertical != look.glyph) {
    look.glyph = vertical;
    look.across = AtLeastOne(metrics_->Advance(vertical));
  }
  return look;
}

}  // namespace tekpal
