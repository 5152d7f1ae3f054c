#pragma once
// What the Print command needs of the print system: the print dialog over one
// printer object kept for the run, a job on it, and a page formatter that fills
// a page rectangle with whole lines of text. QtPrinter is the real one; tests
// script another.
//
// Text positions are UTF-16 indices into the text being printed (a CR LF
// counts two), the units FormatPage answers in.
#include <QString>
#include <functional>

#include "ManuscriptPages.h"
#include "SheetSize.h"

class QPagedPaintDevice;

namespace tekpal {

// The current printer's printable area in device pixels and its resolution in
// pixels per inch (both positive).
struct PrintableArea {
  int width = 0;
  int height = 0;
  int dpiX = 0;
  int dpiY = 0;
};

// A page rectangle in twips (1/1440 inch) from the printable area's top-left
// corner; no margins.
struct PageRect {
  int right = 0;
  int bottom = 0;
};

// Every printable pixel, rounded down to whole twips.
PageRect PageRectOf(const PrintableArea& area);

// Printing on manuscript sheets: the document's title, the choices the
// preview opens with (and ends with), and what draws every page on a
// device for a size and choices, answering the pages drawn.
struct ManuscriptPrintRequest {
  QString title;
  SheetSize size;
  ManuscriptPageOptions options;
  std::function<int(QPagedPaintDevice&, SheetSize, const ManuscriptPageOptions&)> print;
};

class Printer {
 public:
  virtual ~Printer() = default;

  // Shows the print dialog with the current printer and its settings; the
  // first call of a run takes the system's default printer. `documentName`
  // (the job title, empty for a new document) names a proposed output file.
  // Answers false on Cancel, which changes nothing. Throws Error:
  // kNoDefaultPrinter before the dialog when there is no printer at all;
  // kPrinterFeatureUnsupported or kPrintingInProgress after OK.
  virtual bool ExecuteDialog(const QString& documentName) = 0;

  // Starts a job titled `title` with its first page. Throws Error:
  // kPrinterNotValid when the printer cannot be drawn on, kCreateError when
  // its output file cannot be created, kPrintingInProgress while a job is open.
  virtual void BeginJob(const QString& title) = 0;
  virtual PrintableArea Area() const = 0;
  // Draws on the current page, from position `from` of `text` (paragraphs
  // separated by CR LF), as many whole lines as fit in `page`, breaking lines
  // at its width, and answers the position of the first character not drawn,
  // or -1 on failure. A page holds at least one line, so an answer is never
  // `from` unless `from` is the end of the text.
  virtual qsizetype FormatPage(const QString& text, qsizetype from, const PageRect& page) = 0;
  virtual void NewPage() = 0;
  // Ends the last page and the job; the job is closed either way. Throws
  // Error when the job could not be handed over whole: kPrintFileWriteError
  // for an output file that could not be written (and is gone),
  // kPrinterNotValid for a print system that refused it.
  virtual void EndJob() = 0;

  // Shows the preview of the manuscript pages with their choices, from which
  // the user prints through the system's print dialog (a printer or a PDF
  // file); `request` keeps the choices made. The first call of a run takes the
  // system's default printer. Throws Error: kNoDefaultPrinter when there is
  // no printer at all; kPrinterNotValid when a printed job could not be
  // handed over whole.
  virtual void PreviewManuscript(ManuscriptPrintRequest& request) = 0;
};

// Prints the whole of `text` as one job titled `title`: page after page, each
// continuing with the first character the one before did not hold, until the
// text is drawn or formatting fails; then the job is ended normally.
// Errors of BeginJob and EndJob propagate with no job open. O(text) plus the formatting.
void PrintText(Printer& printer, const QString& title, const QString& text);

}  // namespace tekpal
