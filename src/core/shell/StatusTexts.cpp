/*
 * Turns the edit model's numbers into panel text; the mode flag picks unit, colour and format, and
 * the caller must pass a number already counted in that unit.
 */
#include "StatusTexts.h"

#include "Messages.h"

namespace tekpal {

CounterTexts CounterFor(bool countInChars, std::int64_t size) {
  return {NumberText(size), countInChars ? kCharsValueColour : kBytesValueColour,
          countInChars ? kCharsUnit : kBytesUnit};
}

std::u8string OffsetPanelText(bool countInChars, std::int64_t offset) {
  // The format's "%-3d": the number left-justified in at least three places.
  constexpr std::u8string_view kField = u8"%-3d";
  const std::u8string_view format = countInChars ? kCharsOffsetFormat : kBytesOffsetFormat;
  // Both formats must contain kField, since the text on either side of it is kept.
  const std::size_t at = format.find(kField);
  std::u8string number = NumberText(offset);
  // 7 becomes "7" and two blanks; 1234 is not cut.
  if (number.size() < 3) number.resize(3, u8' ');
  return std::u8string(format.substr(0, at)).append(number).append(format.substr(at + kField.size()));
}

std::u8string LinePanelText(RowIndex line, ByteOffset column) {
  return NumberText(line + 1).append(kLineLabel).append(NumberText(column)).append(kColumnLabel);
}

}  // namespace tekpal
