#pragma once
// The choices of the manuscript print preview, in a bar between Qt's preview
// toolbar and its pages: 縦書き or 横書き, the sheet size, the grid lines, the
// file name and page number, the fold mark. Each choice goes into the request
// and draws the pages again; the writing direction also turns the paper
// (vertical writing on landscape sheets, horizontal on portrait).
#include "Printer.h"

class QPrintPreviewDialog;
class QPrinter;

namespace tekpal {

// `request` and `printer` outlive the dialog.
void AddManuscriptChoices(QPrintPreviewDialog& preview, ManuscriptPrintRequest& request, QPrinter& printer);

// The paper's orientation for a writing direction.
void TurnPaperFor(QPrinter& printer, const ManuscriptPageOptions& options);

}  // namespace tekpal
