#include "FormatPanelText.h"

namespace tekpal {

namespace {

QString Utf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

QString FormatPanelText(TextFormat format) {
  return Utf8(NameOf(format.charset).name) + QStringLiteral("  ") + Utf8(NameOf(format.lineBreak).name);
}

}  // namespace tekpal
