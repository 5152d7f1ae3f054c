#include "QtPrinter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextLayout>
#include <algorithm>
#include <string>
#include <vector>

#include "Error.h"
#include "Messages.h"
#include "Utf8Text.h"

namespace tekpal {

namespace {

constexpr int kPointSize = 14;
constexpr int kTwipsPerInch = 1440;

[[noreturn]] void Fail(std::u8string_view message) { throw Error(message); }

// "memo.txt" → ~/memo.pdf; a new document takes the name the program gives it.
QString ProposedOutputFile(const QString& documentName) {
  const qsizetype dot = documentName.lastIndexOf(u'.');
  QString base = dot > 0 ? documentName.left(dot) : documentName;
  if (base.isEmpty())
    base = Utf8(kUnnamedDocument);
  return QDir::homePath() + u'/' + base + QStringLiteral(".pdf");
}

// Qt's PDF writer reports no failed write (a full disk): the file a job left
// is read back instead. A whole file ends in the offset of its cross-reference
// table, which begins there, and the end-of-file marker; a write that failed
// anywhere leaves the file shorter or without its end. An output that is no
// regular file, or that cannot be read back, is taken as written.
bool PdfFileIsWhole(const QString& path) {
  QFile file(path);
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return true;
  constexpr qint64 kTailBytes = 64;
  const qint64 size = file.size();
  if (!file.seek(std::max<qint64>(0, size - kTailBytes))) return false;
  const QByteArray tail = file.read(kTailBytes);
  static const QRegularExpression kEnd(QStringLiteral(R"(startxref\s+(\d+)\s+%%EOF\s*$)"));
  const QRegularExpressionMatch end = kEnd.match(QString::fromLatin1(tail));
  if (!end.hasMatch()) return false;
  const qint64 table = end.captured(1).toLongLong();
  return table < size && file.seek(table) && file.read(4) == "xref";
}

}  // namespace

QtPrinter::QtPrinter(DialogRunner runDialog) : runDialog_(std::move(runDialog)) {
  font_.setFamilies({QStringLiteral("IPAPMincho"), QStringLiteral("Noto Serif CJK JP")});
  font_.setPointSize(kPointSize);
}

QtPrinter::~QtPrinter() = default;

int QtPrinter::RunModal(QPrintDialog& dialog) { return dialog.exec(); }

bool QtPrinter::ExecuteDialog(const QString& documentName) {
  if (!printer_) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (!printer->isValid()) Fail(kNoDefaultPrinter);
    printer_ = std::move(printer);
  }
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
  if (!painter_.begin(printer_.get())) Fail(kPrinterNotValid);
  painter_.setPen(Qt::black);
}

PrintableArea QtPrinter::Area() const {
  return {printer_->width(), printer_->height(), printer_->logicalDpiX(), printer_->logicalDpiY()};
}

qsizetype QtPrinter::FormatPage(const QString& text, qsizetype from, const PageRect& page) {
  const qreal width = qreal(page.right) * printer_->logicalDpiX() / kTwipsPerInch;
  const qreal height = qreal(page.bottom) * printer_->logicalDpiY() / kTwipsPerInch;
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  option.setTabStopDistance(printer_->logicalDpiX() / 2.0);
  qreal y = 0;
  bool pageHasLine = false;
  // One paragraph (or the rest of the one the page continues) at a time.
  for (qsizetype start = from; start < text.size();) {
    qsizetype end = text.indexOf(QStringLiteral("\r\n"), start);
    if (end < 0) end = text.size();
    QTextLayout layout(text.mid(start, end - start), font_, printer_.get());
    layout.setTextOption(option);
    std::vector<QTextLine> fitting;
    qsizetype stop = -1;  // where the first line that does not fit begins
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLeadingIncluded(true);
      line.setLineWidth(width);
      if (pageHasLine && y + line.height() > height) {
        stop = start + line.textStart();
        break;
      }
      line.setPosition(QPointF(0, y));
      y += line.height();
      pageHasLine = true;
      fitting.push_back(line);
    }
    layout.endLayout();
    for (const QTextLine& line : fitting) line.draw(&painter_, QPointF(0, 0));
    if (stop >= 0) return stop;
    start = end < text.size() ? end + 2 : end;
  }
  return text.size();
}

void QtPrinter::NewPage() { printer_->newPage(); }

void QtPrinter::EndJob() {
  const bool ended = painter_.end();
  const bool written = printer_->outputFormat() != QPrinter::PdfFormat || printer_->outputFileName().isEmpty() ||
                       PdfFileIsWhole(printer_->outputFileName());
  if (!ended || printer_->printerState() == QPrinter::Error || !written) Fail(kPrinterNotValid);
}

}  // namespace tekpal
