#pragma once
// What the status bar's format panel shows: the character set's and the
// line-break style's shown names, two blanks apart, as "UTF-8  LF". O(1).
#include <QString>

#include "TextFormat.h"

namespace tekpal {

QString FormatPanelText(TextFormat format);

}  // namespace tekpal
