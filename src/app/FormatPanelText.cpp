/*
 * Joins the two names that NameOf finds for the format.
 */
#include "FormatPanelText.h"

#include "Utf8Text.h"

namespace tekpal {

QString FormatPanelText(TextFormat format) {
  return Utf8(NameOf(format.charset).name) + QStringLiteral("  ") + Utf8(NameOf(format.lineBreak).name);
}

}  // namespace tekpal
