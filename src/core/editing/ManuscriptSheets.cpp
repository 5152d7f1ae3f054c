/*
 * Cuts a text into sheets once, at construction, then lays out again just the paragraphs a
 * requested sheet needs. Both passes use the same encoding and cells per row, so the recorded
 * sheet starts still hold on the second.
 */
#include "ManuscriptSheets.h"

namespace tekpal {

ManuscriptSheets::ManuscriptSheets(std::string_view text, Encoding encoding, SheetSize size)
    : text_(text), encoding_(encoding), size_(size) {
  RowIndex rows = 0;  // before the paragraph
  ForEachParagraph(text_, [&](std::string_view paragraph) {
    const RowIndex after = rows + LayOutParagraph(paragraph, encoding_, size_.cells).rows;
    const auto offset = static_cast<std::size_t>(paragraph.data() - text_.data());
    // With 20 rows a sheet, 15 rows before and 30 here, first takes 20 and 40, recording rows 5
    // and 25.
    for (RowIndex first = Sheets() * size_.rows; first < after; first += size_.rows) starts_.push_back({offset, first - rows});
    rows = after;
  });
}

void ManuscriptSheets::ForEachOnSheet(RowIndex sheet, const std::function<void(const Placed&)>& visit) const {
  const SheetStart start = starts_.at(static_cast<std::size_t>(sheet));
  // At -5, the paragraph's rows 0 to 4 belong to earlier sheets and are skipped below.
  RowIndex row = -start.row;  // of the paragraph's first row, on this sheet
  const std::string_view rest = text_.substr(start.paragraph);
  ForEachParagraph(rest, [&](std::string_view paragraph) {
    const ParagraphFigures figures =
        LayOutParagraph(paragraph, encoding_, size_.cells, [&](CharCode code, CellTraits traits, CellPlace place) {
          const RowIndex onSheet = row + place.row;
          if (onSheet >= 0 && onSheet < size_.rows) {
            visit({code, traits, static_cast<int>(onSheet), place.cell, place.second});
          }
        });
    row += figures.rows;
    return row < size_.rows;
  });
}

}  // namespace tekpal
