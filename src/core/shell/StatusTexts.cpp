#include "StatusTexts.h"

#include "Messages.h"

namespace tekpal {

CounterTexts CounterFor(bool countInChars, std::int64_t size) {
  return {std::to_string(size), countInChars ? kCharsValueColour : kBytesValueColour,
          countInChars ? kCharsUnit : kBytesUnit};
}

std::string OffsetPanelText(bool countInChars, std::int64_t offset) {
  // The format's "%-3d": the number left-justified in at least three places.
  constexpr std::string_view kField = "%-3d";
  const std::string_view format = countInChars ? kCharsOffsetFormat : kBytesOffsetFormat;
  const std::size_t at = format.find(kField);
  std::string number = std::to_string(offset);
  if (number.size() < 3) number.resize(3, ' ');
  return std::string(format.substr(0, at)).append(number).append(format.substr(at + kField.size()));
}

std::string LinePanelText(RowIndex line, ByteOffset column) {
  return std::to_string(line + 1).append(kLineLabel).append(std::to_string(column)).append(kColumnLabel);
}

}  // namespace tekpal
