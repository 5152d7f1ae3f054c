#pragma once
// A text laid out on manuscript sheets for printing (ManuscriptLayout.h):
// how many sheets it fills, and each character's place on a sheet. The
// sheets are those the manuscript counts count, so the printed pages are as
// many as the counted sheets.
//
// Model: the text (which must outlive the sheets) and, for each sheet, the
// paragraph its first row lies in and that row's number within the
// paragraph.
//
// Costs (n = bytes): construction O(n); ForEachOnSheet O(bytes of the
// paragraphs the sheet's rows lie in).
#include <functional>
#include <string_view>
#include <vector>

#include "ManuscriptLayout.h"

namespace tekpal {

class ManuscriptSheets {
 public:
  ManuscriptSheets(std::string_view text, Encoding encoding, SheetSize size);

  SheetSize Size() const { return size_; }
  RowIndex Sheets() const { return static_cast<RowIndex>(starts_.size()); }

  // A character as it stands on its sheet: row (0 .. rows - 1), cell (0 ..
  // cells - 1, or cells and cells + 1 when it hangs past the row's end).
  struct Placed {
    CharCode code;
    CellTraits traits;
    int row;
    int cell;
    bool second;  // the second half-width character of its cell
  };
  void ForEachOnSheet(RowIndex sheet, const std::function<void(const Placed&)>& visit) const;

 private:
  struct SheetStart {
    std::size_t paragraph;  // byte offset of the paragraph
    RowIndex row;           // the sheet's first row, counted from the paragraph's first
  };

  std::string_view text_;
  Encoding encoding_;
  SheetSize size_;
  std::vector<SheetStart> starts_;
};

}  // namespace tekpal
