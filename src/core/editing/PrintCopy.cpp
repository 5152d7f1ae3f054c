#include "PrintCopy.h"

#include <string>

#include "Error.h"
#include "Messages.h"

namespace tekpal {

void RebuildPrintCopy(const EditModel& document, EditModel& printCopy) {
  // CR LF rows whatever the document's line breaks: the printer reads them so.
  printCopy.SetText(std::string(), document.TextEncoding(), LineBreak::kCrLf);
  const RowIndex rows = document.LineTextRowCount();
  for (RowIndex row = 0; row < rows; ++row) {
    std::string paragraph = document.TextRange(document.RowStart(row), document.RowEnd(row));
    paragraph += "\r\n";
    const ByteOffset expected = printCopy.Length() + static_cast<ByteOffset>(paragraph.size());
    printCopy.Type(paragraph);  // the caret stands at the end: after SetText, and after each whole insertion
    if (printCopy.Caret() != expected) throw Error(kPrintCopyInsertError);
  }
}

}  // namespace tekpal
