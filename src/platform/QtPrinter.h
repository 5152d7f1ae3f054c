#pragma once
// Printing with Qt: QPrintDialog over one QPrinter kept for the run, a
// QPainter on it for the job, and QTextLayout filling each page with whole
// lines of 14-point proportional Mincho.
//
// The QPrinter is made at the first print, never at start-up (asking the print
// system for its printers can take seconds); it starts as the system's default
// printer, or as Qt's PDF writer where the print system offers none. The
// dialog's copies, collation, printer and printer properties stay on it for
// the next print of the run. Copies are the printer's to make: one job is sent.
//
// Qt's print-to-PDF printer writes through a file of the program's own
// (CheckedOutputFile), since Qt's writer reports no failed write: a file
// that cannot be created fails with the create error, and one that cannot be
// written whole (a full disk) is removed and fails with kPrintFileWriteError,
// each with the system's reason.
#include <QFont>
#include <QPainter>
#include <functional>
#include <memory>

#include "Printer.h"

class QPdfWriter;
class QPagedPaintDevice;
class QPrintDialog;
class QPrintPreviewDialog;
class QPrinter;

namespace tekpal {

class CheckedOutputFile;

class QtPrinter : public Printer {
 public:
  // Runs the configured dialog and answers its result (QDialog::Accepted or
  // not): exec() in the program; tests answer without showing it.
  using DialogRunner = std::function<int(QPrintDialog&)>;
  // The same for the manuscript print preview.
  using PreviewRunner = std::function<int(QPrintPreviewDialog&)>;

  explicit QtPrinter(DialogRunner runDialog = RunModal, PreviewRunner runPreview = RunPreview);
  ~QtPrinter() override;

  // The dialog offers printer choice with the printer's properties, copies and
  // collation, and Qt's print-to-PDF entry, whose file is proposed as
  // `<document name>.pdf` (extension dropped) in the home folder. The page
  // range part is hidden: the whole text always prints.
  bool ExecuteDialog(const QString& documentName) override;
  // Only after ExecuteDialog answered true.
  void BeginJob(const QString& title) override;
  PrintableArea Area() const override;
  // O(text from `from` to the end of the last paragraph the page reaches).
  qsizetype FormatPage(const QString& text, qsizetype from, const PageRect& page) override;
  void NewPage() override;
  void EndJob() override;
  // Qt's print preview with the manuscript choices (ManuscriptPreview.h); its
  // print button asks for the printer or the PDF file as Qt's preview does,
  // and a PDF file is written as a job's is.
  void PreviewManuscript(ManuscriptPrintRequest& request) override;

  static int RunModal(QPrintDialog& dialog);
  static int RunPreview(QPrintPreviewDialog& preview);

 private:
  // The printer kept for the run, made at the first print.
  QPrinter& ThePrinter();
  void BeginPdfFile(const QString& title);
  int EndPdfFile();
  // Draws a printed (not previewed) manuscript job.
  void PrintManuscriptJob(ManuscriptPrintRequest& request);

  DialogRunner runDialog_;
  PreviewRunner runPreview_;
  std::unique_ptr<QPrinter> printer_;  // null until the first print finds a printer
  std::unique_ptr<CheckedOutputFile> pdfFile_;  // while a job of the PDF printer is open
  std::unique_ptr<QPdfWriter> pdfWriter_;       // draws on pdfFile_
  QPagedPaintDevice* device_ = nullptr;         // what the open job draws on: the printer or pdfWriter_
  QPainter painter_;                            // active exactly while a job is open
  QFont font_;
};

}  // namespace tekpal
