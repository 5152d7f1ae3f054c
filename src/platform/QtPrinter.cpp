/*
 * Prints plain text and manuscript sheets through one QPrinter, created on first need and kept
 * with its settings. For text, ExecuteDialog comes first, as BeginJob uses the printer without
 * creating it; BeginJob then chooses `device_` and starts `painter_`, FormatPage and NewPage work
 * on these, and EndJob closes them. Output to a PDF file goes to a writer over a checked file in
 * place of the printer, so that write errors can be reported. Manuscripts run inside the preview's
 * loop, and their request draws the pages without `painter_`.
 */
#include "QtPrinter.h"

#include <QDir>
#include <QFile>
#include <QPdfWriter>
#include <QPaintEngine>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextLayout>
#include <algorithm>
#include <string>
#include <vector>

#include "CheckedOutputFile.h"
#include "Error.h"
#include "FileError.h"
#include "ManuscriptPreview.h"
#include "Messages.h"
#include "Utf8Text.h"

namespace tekpal {

namespace {

constexpr int kPointSize = 14;
constexpr int kTwipsPerInch = 1440;

[[noreturn]] void Fail(std::u8string_view message) { throw Error(message); }

// "memo.txt" → ~/memo.pdf; a new document takes the name the program gives it.
QString ProposedOutputFile(const QString& documentName) {
  // Only the last extension goes: "a.tar.gz" gives a.tar.pdf. A dot in first place is part of the
  // name, so ".notes" gives .notes.pdf.
  const qsizetype dot = documentName.lastIndexOf(u'.');
  QString base = dot > 0 ? documentName.left(dot) : documentName;
  if (base.isEmpty())
    base = Utf8(kUnnamedDocument);
  return QDir::homePath() + u'/' + base + QStringLiteral(".pdf");
}

}  // namespace

QtPrinter::QtPrinter(DialogRunner runDialog, PreviewRunner runPreview)
    : runDialog_(std::move(runDialog)), runPreview_(std::move(runPreview)) {
  font_.setFamilies({QStringLiteral("IPAPMincho"), QStringLiteral("Noto Serif CJK JP")});
  font_.setPointSize(kPointSize);
}

QtPrinter::~QtPrinter() = default;

int QtPrinter::RunModal(QPrintDialog& dialog) { return dialog.exec(); }

int QtPrinter::RunPreview(QPrintPreviewDialog& preview) { return preview.exec(); }

QPrinter& QtPrinter::ThePrinter() {
  if (!printer_) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // Checked before it is stored, so after a failure `printer_` is still empty and the next call
    // looks for a printer again.
    if (!printer->isValid()) Fail(kNoDefaultPrinter);
    printer_ = std::move(printer);
  }
  return *printer_;
}

bool QtPrinter::ExecuteDialog(const QString& documentName) {
  ThePrinter();
  // Qt switches a printer to PDF output when it is given a name ending in .pdf, so a real printer
  // must not get one here.
  if (printer_->outputFormat() == QPrinter::PdfFormat)
    printer_->setOutputFileName(ProposedOutputFile(documentName));
  QPrintDialog dialog(printer_.get());
  dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintCollateCopies |
                    QAbstractPrintDialog::PrintShowPageSize);
  dialog.setPrintRange(QAbstractPrintDialog::Selection);
  if (runDialog_(dialog) != QDialog::Accepted) return false;
  if (painter_.isActive()) Fail(kPrintingInProgress);
  if (!printer_->isValid()) Fail(kPrinterFeatureUnsupported);
  return true;
}

void QtPrinter::BeginJob(const QString& title) {
  if (painter_.isActive()) Fail(kPrintingInProgress);
  printer_->setDocName(title);
  device_ = printer_.get();
  if (printer_->outputFormat() == QPrinter::PdfFormat && !printer_->outputFileName().isEmpty()) BeginPdfFile(title);
  // When painting cannot begin, the PDF writer and file are closed first, so that no half-open job
  // is left behind. The printer error is the one reported.
  if (!painter_.begin(device_)) {
    EndPdfFile();
    Fail(kPrinterNotValid);
  }
  painter_.setPen(Qt::black);
}

// Qt's PDF writer, as the printer would make it, on a file of the program's
// own, which knows whether every byte reached the disk.
void QtPrinter::BeginPdfFile(const QString& title) {
  pdfFile_ = std::make_unique<CheckedOutputFile>(NativePath(QFile::encodeName(printer_->outputFileName()).toStdString()));
  pdfWriter_ = std::make_unique<QPdfWriter>(pdfFile_.get());
  // Resolution and layout are the printer's and are set before painting begins, so the first page
  // already has them and Area measures the page the user chose.
  pdfWriter_->setResolution(printer_->resolution());
  pdfWriter_->setPageLayout(printer_->pageLayout());
  pdfWriter_->setPdfVersion(printer_->pdfVersion());
  pdfWriter_->setTitle(title);
  pdfWriter_->setCreator(printer_->creator());
  device_ = pdfWriter_.get();
}

// Closes the PDF file of a job: 0, or the errno of its first failed write.
int QtPrinter::EndPdfFile() {
  if (!pdfFile_) return 0;
  // The writer holds a plain pointer to the file, so it has to go first. A job without a PDF file
  // returns 0 above, which lets callers call this for each job.
  pdfWriter_.reset();
  const int error = pdfFile_->Finish();
  pdfFile_.reset();
  return error;
}

// Meaningful only within a job: `device_` may be the PDF writer, which is destroyed when the job
// ends.
PrintableArea QtPrinter::Area() const {
  return {device_->width(), device_->height(), device_->logicalDpiX(), device_->logicalDpiY()};
}

qsizetype QtPrinter::FormatPage(const QString& text, qsizetype from, const PageRect& page) {
  // Twips back to device pixels: 9601 pixels at 1200 dpi came in as 11521 twips and give 9600.8
  // here, so the rounding never widens the page.
  const qreal width = qreal(page.right) * device_->logicalDpiX() / kTwipsPerInch;
  const qreal height = qreal(page.bottom) * device_->logicalDpiY() / kTwipsPerInch;
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  option.setTabStopDistance(device_->logicalDpiX() / 2.0);
  qreal y = 0;
  bool pageHasLine = false;
  // One paragraph (or the rest of the one the page continues) at a time.
  for (qsizetype start = from; start < text.size();) {
    qsizetype end = text.indexOf(QStringLiteral("\r\n"), start);
    if (end < 0) end = text.size();
    // An empty paragraph still yields one line, so blank lines take up their height on the page.
    QTextLayout layout(text.mid(start, end - start), font_, device_);
    layout.setTextOption(option);
    std::vector<QTextLine> fitting;
    qsizetype stop = -1;  // where the first line that does not fit begins
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLeadingIncluded(true);
      line.setLineWidth(width);
      // The first line of a page is taken even if it is taller than the page; otherwise the
      // position would not advance and PrintText would stop early. With a height of 100 and lines
      // of 30, three lines reach 90 and the fourth, ending at 120, opens the next page.
      if (pageHasLine && y + line.height() > height) {
        // Line positions count from the start of the layout's text: a line at 45 in a paragraph
        // laid out from 120 begins at 165 of the whole.
        stop = start + line.textStart();
        break;
      }
      line.setPosition(QPointF(0, y));
      y += line.height();
      pageHasLine = true;
      fitting.push_back(line);
    }
    layout.endLayout();
    // Drawn once the layout is ended and while it still exists, since a QTextLine is only a handle
    // into it. The line that did not fit is not in the list.
    for (const QTextLine& line : fitting) line.draw(&painter_, QPointF(0, 0));
    if (stop >= 0) return stop;
    // Steps over the CR LF, so a page never starts with the line break of the paragraph before.
    start = end < text.size() ? end + 2 : end;
  }
  return text.size();
}

void QtPrinter::NewPage() { device_->newPage(); }

// A PDF file that could not be written whole is removed, and the system's
// reason given.
void QtPrinter::EndJob() {
  // Ending the painter makes the PDF writer put out the rest of the document, so it must come
  // before the file is finished. A write error is then reported ahead of a printer error.
  const bool ended = painter_.end();
  const QString pdfPath = printer_->outputFileName();
  if (const int error = EndPdfFile(); error != 0) {
    throw FileError(kPrintFileWriteError, NativePath(QFile::encodeName(pdfPath).toStdString()), error);
  }
  if (!ended || printer_->printerState() == QPrinter::Error) Fail(kPrinterNotValid);
}

// The preview draws its pages on the printer through a picture engine of its
// own; anything else is the job printed from it. An error of the job waits
// until the preview's loop has ended.
void QtPrinter::PreviewManuscript(ManuscriptPrintRequest& request) {
  QPrinter& printer = ThePrinter();
  if (painter_.isActive()) Fail(kPrintingInProgress);
  printer.setDocName(request.title);
  if (printer.outputFormat() == QPrinter::PdfFormat) printer.setOutputFileName(ProposedOutputFile(request.title));
  // Turned before the dialog is built, so the first pages shown already have the right
  // orientation.
  TurnPaperFor(printer, request.options);
  QPrintPreviewDialog preview(&printer);
  preview.setWindowTitle(Utf8(kManuscriptPreviewCaption));
  std::exception_ptr failure;
  QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&](QPrinter* device) {
    if (device->paintEngine()->type() == QPaintEngine::Picture) {
      request.print(*device, request.size, request.options);
      return;
    }
    try {
      PrintManuscriptJob(request);
    } catch (...) {
      // Kept rather than thrown on, because an exception must not pass through Qt's signal and
      // event code. It is rethrown below, when the choices made are already in the request.
      failure = std::current_exception();
    }
  });
  AddManuscriptChoices(preview, request, printer);
  runPreview_(preview);
  if (failure) std::rethrow_exception(failure);
}

// Runs one manuscript job on the printer or on a PDF file, like BeginJob and EndJob together, but
// `painter_` stays idle: the request's function paints on the device itself and must be done with
// it on return, as EndPdfFile destroys the writer.
void QtPrinter::PrintManuscriptJob(ManuscriptPrintRequest& request) {
  device_ = printer_.get();
  if (printer_->outputFormat() == QPrinter::PdfFormat && !printer_->outputFileName().isEmpty()) {
    BeginPdfFile(request.title);
  }
  const int pages = request.print(*device_, request.size, request.options);
  const QString pdfPath = printer_->outputFileName();
  if (const int error = EndPdfFile(); error != 0) {
    throw FileError(kPrintFileWriteError, NativePath(QFile::encodeName(pdfPath).toStdString()), error);
  }
  // An empty text still makes one sheet, so 0 pages means that painting could not begin.
  if (pages == 0 || printer_->printerState() == QPrinter::Error) Fail(kPrinterNotValid);
}

}  // namespace tekpal
