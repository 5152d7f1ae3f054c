/*
 * Turns counts and positions into the panels' display texts, without keeping state. The mode flag
 * selects wording and colour only; the caller passes numbers already in the matching unit.
 * Manuscript figures pass through GroupedNumberText before they are put into a format or a detail
 * row, whereas counter, offset and line numbers stay ungrouped.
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
  // Both formats contain the field, so the result needs no npos check; a format without it would
  // break the substr calls below.
  const std::size_t at = format.find(kField);
  std::u8string number = NumberText(offset);
  // Pads but never cuts: 7 becomes "7" and two blanks, 1234 stays whole.
  if (number.size() < 3) number.resize(3, u8' ');
  return std::u8string(format.substr(0, at)).append(number).append(format.substr(at + kField.size()));
}

std::u8string LinePanelText(RowIndex line, ByteOffset column) {
  return NumberText(line + 1).append(kLineLabel).append(NumberText(column)).append(kColumnLabel);
}

std::u8string GroupedNumberText(std::int64_t number) {
  // The sign is set aside first, or -123 would count as four places and become "-,123".
  std::u8string digits = NumberText(number < 0 ? -number : number);
  // Working from the right keeps the positions still to come valid: 1234567 gets a comma at 4,
  // then at 1. The signed type lets short numbers go to zero or below and end the loop, so 123
  // gets none.
  for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), 1, u8',');
  return number < 0 ? u8"-" + digits : digits;
}

std::u8string ManuscriptPanelText(bool selection, const ManuscriptFigures& figures, SheetSize size) {
  return FormatText(selection ? kSelectionPanelFormat : kManuscriptPanelFormat,
                    {GroupedNumberText(figures.Sheets(size.rows)), GroupedNumberText(figures.Judged())});
}

std::u8string SheetSizeName(SheetSize size) {
  return FormatText(kSheetSizeName, {NumberText(size.cells), NumberText(size.rows), NumberText(size.cells * size.rows)});
}

std::vector<ManuscriptDetail> ManuscriptDetails(const ManuscriptFigures& figures, SheetSize size) {
  // `size` matters only to the last row, which combines the sheet count with the rows on the last
  // sheet.
  return {
      {kWithEverythingLabel, GroupedNumberText(figures.WithLineBreaks())},
      {kWithoutLineBreaksLabel, GroupedNumberText(figures.characters)},
      {kJudgedLabel, GroupedNumberText(figures.Judged())},
      {kFullWidthLabel, GroupedNumberText(figures.fullWidth)},
      {kHalfWidthLabel, GroupedNumberText(figures.HalfWidth())},
      {kParagraphsLabel, GroupedNumberText(figures.paragraphs)},
      {kRowsLabel, GroupedNumberText(figures.rows)},
      {kSheetsLabel, FormatText(kSheetsValue, {GroupedNumberText(figures.Sheets(size.rows)),
                                               GroupedNumberText(figures.LastSheetRows(size.rows))})},
  };
}

}  // namespace tekpal
