// The Print command: real jobs written as PDF files by Qt's PDF printer and
// read back with pdftotext, and the command's order and errors against a
// scripted printer.
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QScopeGuard>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include "FileError.h"
#include "FullDisk.h"
#include "Messages.h"
#include "QtPrinter.h"
#include "ScriptedPrinter.h"
#include "TextCodec.h"
#include "Utf8Text.h"
#include "WindowFixtures.h"

using namespace tekpal;

namespace {

// The text of a PDF file as pdftotext lays it out: one string per page, each a
// list of its printed lines, trimmed, with blank lines left out.
QList<QStringList> PdfPages(const QString& path) {
  QProcess pdftotext;
  pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                                QStringLiteral("UTF-8"), path, QStringLiteral("-")});
  if (!pdftotext.waitForFinished() || pdftotext.exitCode() != 0)
    qWarning("pdftotext failed on %s", qPrintable(path));
  QStringList pages = QString::fromUtf8(pdftotext.readAllStandardOutput()).split(u'\f');
  pages.removeLast();  // pdftotext ends every page with a form feed
  QList<QStringList> result;
  for (const QString& page : pages) {
    QStringList lines;
    for (const QString& line : page.split(u'\n')) {
      if (!line.trimmed().isEmpty()) lines << line.trimmed();
    }
    result << lines;
  }
  return result;
}

QString PdfTitle(const QString& path) {
  QProcess pdfinfo;
  pdfinfo.start(QStringLiteral("pdfinfo"), {path});
  pdfinfo.waitForFinished();
  for (const QString& line : QString::fromUtf8(pdfinfo.readAllStandardOutput()).split(u'\n')) {
    if (line.startsWith(QStringLiteral("Title:"))) return line.mid(6).trimmed();
  }
  return {};
}

// The edit area's screen rows, as the user sees them.
QStringList ScreenRows(const EditModel& model) {
  QStringList rows;
  for (RowIndex row = 0; row < model.LineTextRowCount(); ++row) {
    rows << FromDocumentBytes(model.TextRange(model.RowStart(row), model.RowEnd(row)), model.TextEncoding()).trimmed();
  }
  return rows;
}

// A dialog that the user confirms with the PDF printer writing to `path`.
QtPrinter::DialogRunner WriteTo(const QString& path) {
  return [path](QPrintDialog& dialog) {
    dialog.printer()->setOutputFormat(QPrinter::PdfFormat);
    dialog.printer()->setOutputFileName(path);
    return int(QDialog::Accepted);
  };
}

}  // namespace

class PrintTest : public QObject {
  Q_OBJECT

 private slots:
  void PagesHoldTheScreenRowsInOrder();
  void PaperBreaksARowWiderThanThePage();
  void EmptyDocumentGivesOneEmptyPage();
  void PageLowerThanALineStillHoldsOne();
  void DialogOffersItsChoicesAndKeepsThem();
  void UnwritableOutputSaysWhy();
  void OutputCutByAFullDiskIsRemoved_data();
  void OutputCutByAFullDiskIsRemoved();
  void JobRunsPageByPage();
  void Failures_data();
  void Failures();
};

void PrintTest::PagesHoldTheScreenRowsInOrder() {
  QTemporaryDir out;
  QtPrinter printer(WriteTo(out.filePath(QStringLiteral("job.pdf"))));
  FormFixture f({.printer = &printer});
  f.Show(QSize(400, 300));
  QString text =
      QStringLiteral("alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron\r\n");
  for (int i = 1; i <= 120; ++i) text += QStringLiteral("行 %1 日本語の文書\r\n").arg(i);
  f.Open("表.txt", ToDocumentBytes(text, Encoding::kShiftJis));
  const QStringList rows = ScreenRows(f.form->Document());
  QVERIFY2(rows.size() > 121, "the first paragraph wraps on screen");

  f.Run(CommandId::kFilePrint);
  QCOMPARE(f.dialogs.Kinds(), QStringList{"open"});
  const QList<QStringList> pages = PdfPages(out.filePath(QStringLiteral("job.pdf")));
  QVERIFY(pages.size() >= 3);
  QStringList printed;
  for (const QStringList& page : pages) printed += page;
  QCOMPARE(printed, rows);
  // Every page but the last is full, and holds as many rows as the next.
  for (qsizetype i = 1; i + 1 < pages.size(); ++i) QCOMPARE(pages[i].size(), pages[0].size());
  QVERIFY(pages.last().size() <= pages[0].size());
  QCOMPARE(PdfTitle(out.filePath(QStringLiteral("job.pdf"))), QStringLiteral("表.txt"));
  QVERIFY(!f.form->Document().Modified());
}

void PrintTest::PaperBreaksARowWiderThanThePage() {
  QTemporaryDir out;
  QtPrinter printer(WriteTo(out.filePath(QStringLiteral("wide.pdf"))));
  FormFixture f({.printer = &printer});
  f.Show(QSize(4000, 300));
  QString row;
  for (int i = 0; i < 40; ++i) row += QStringLiteral("word%1 ").arg(i);
  f.form->Document().SetText(ToDocumentBytes(row.trimmed(), Encoding::kShiftJis));
  QCOMPARE(f.form->Document().LineTextRowCount(), 1);

  f.Run(CommandId::kFilePrint);
  const QList<QStringList> pages = PdfPages(out.filePath(QStringLiteral("wide.pdf")));
  QCOMPARE(pages.size(), 1);
  QVERIFY(pages[0].size() > 1);
  QCOMPARE(pages[0].join(u' '), row.trimmed());  // broken between words, nothing lost
}

void PrintTest::EmptyDocumentGivesOneEmptyPage() {
  QTemporaryDir out;
  QtPrinter printer(WriteTo(out.filePath(QStringLiteral("empty.pdf"))));
  FormFixture f({.printer = &printer});
  f.Show(QSize(400, 300));
  f.Run(CommandId::kFilePrint);
  QCOMPARE(PdfPages(out.filePath(QStringLiteral("empty.pdf"))), QList<QStringList>{QStringList{}});
  QCOMPARE(PdfTitle(out.filePath(QStringLiteral("empty.pdf"))), QString());
  QVERIFY(f.dialogs.shown.empty());
}

// Each line gets a page of its own, clipped, rather than no page ever holding it.
void PrintTest::PageLowerThanALineStillHoldsOne() {
  QTemporaryDir out;
  const QString path = out.filePath(QStringLiteral("low.pdf"));
  QtPrinter printer([&](QPrintDialog& dialog) {
    WriteTo(path)(dialog);
    dialog.printer()->setPageSize(
        QPageSize(QSizeF(100, 3), QPageSize::Millimeter, {}, QPageSize::ExactMatch));
    dialog.printer()->setPageMargins({});
    return int(QDialog::Accepted);
  });
  FormFixture f({.printer = &printer});
  f.Show(QSize(400, 300));
  f.form->Document().SetText("one\r\ntwo\r\nthree");
  f.Run(CommandId::kFilePrint);
  QCOMPARE(PdfPages(path).size(), 3);
}

void PrintTest::DialogOffersItsChoicesAndKeepsThem() {
  QTemporaryDir home;
  const auto restoreHome = qScopeGuard([saved = qgetenv("HOME")] { qputenv("HOME", saved); });
  qputenv("HOME", home.path().toLocal8Bit());
  struct Showing {
    QAbstractPrintDialog::PrintRange range;
    QAbstractPrintDialog::PrintDialogOptions options;
    int copies;
    QString outputFile;
  };
  QList<Showing> showings;
  QtPrinter printer([&](QPrintDialog& dialog) {
    QPrinter& chosen = *dialog.printer();
    showings << Showing{dialog.printRange(), dialog.options(), chosen.copyCount(), chosen.outputFileName()};
    if (showings.size() == 1) {
      chosen.setOutputFormat(QPrinter::PdfFormat);  // the PDF printer, whatever the system's default
      chosen.setCopyCount(3);
    }
    return int(showings.size() == 3 ? QDialog::Accepted : QDialog::Rejected);
  });
  FormFixture f({.printer = &printer});
  f.Show(QSize(400, 300));
  f.Open("memo.txt", "x");
  f.Run(CommandId::kFilePrint);
  f.Run(CommandId::kFilePrint);  // cancelled: nothing is written
  QVERIFY(!QFile::exists(home.filePath(QStringLiteral("memo.pdf"))));
  f.Run(CommandId::kFilePrint);
  QCOMPARE(showings.size(), 3);
  QCOMPARE(showings[0].range, QAbstractPrintDialog::Selection);
  QCOMPARE(showings[0].options, QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintCollateCopies |
                                    QAbstractPrintDialog::PrintShowPageSize);
  // The copies chosen before come back; the PDF file is proposed after the document.
  QCOMPARE(showings[2].copies, 3);
  QCOMPARE(showings[2].outputFile, home.filePath(QStringLiteral("memo.pdf")));
  QCOMPARE(PdfPages(home.filePath(QStringLiteral("memo.pdf"))), QList<QStringList>{QStringList{"x"}});
  QCOMPARE(f.dialogs.Kinds(), QStringList{"open"});
}

void PrintTest::UnwritableOutputSaysWhy() {
  QTemporaryDir out;
  const QString path = out.filePath(QStringLiteral("missing/job.pdf"));
  QtPrinter printer(WriteTo(path));
  FormFixture f({.printer = &printer});
  f.Show(QSize(400, 300));
  f.form->Document().SetText("x");
  f.Run(CommandId::kFilePrint);
  QCOMPARE(f.dialogs.Kinds(), QStringList{"error box"});
  QCOMPARE(f.dialogs.shown[0].text,
           Utf8(ErrorBoxText(FileError(kCreateError, NativePath(path.toStdString()), ENOENT).Message())));
  // The job was never opened, so the next print is not refused as one in progress.
  f.form->Document().SetText("y");
  QVERIFY(QDir(out.path()).mkdir(QStringLiteral("missing")));
  f.Run(CommandId::kFilePrint);
  QCOMPARE(f.dialogs.shown.size(), std::size_t(1));
  QCOMPARE(PdfPages(path), QList<QStringList>{QStringList{"y"}});
}

// The disk fills up part-way through a long job's file, or at the very end
// of a short one's.
void PrintTest::OutputCutByAFullDiskIsRemoved_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("room");  // bytes the file may take; negative: less than the whole job by this much
  QString pages;
  for (int i = 1; i <= 3000; ++i) pages += QStringLiteral("行 %1 日本語の文書、印刷の試し\r\n").arg(i);
  QTest::newRow("part-way") << pages << 100;
  QTest::newRow("at the end") << QStringLiteral("x") << -16;
}

void PrintTest::OutputCutByAFullDiskIsRemoved() {
  QFETCH(QString, text);
  QFETCH(int, room);
  QTemporaryDir out;
  const QString path = out.filePath(QStringLiteral("full.pdf"));
  QtPrinter printer(WriteTo(path));
  FormFixture f({.printer = &printer});
  f.Show(QSize(400, 300));
  f.form->Document().SetText(ToDocumentBytes(text, Encoding::kShiftJis));
  f.Run(CommandId::kFilePrint);
  const qint64 whole = QFileInfo(path).size();
  QVERIFY(f.dialogs.shown.empty());
  {
    const FullDisk full(room > 0 ? room : whole + room);
    f.Run(CommandId::kFilePrint);
  }
  QCOMPARE(f.dialogs.Kinds(), QStringList{"error box"});
  QCOMPARE(f.dialogs.shown[0].text,
           Utf8(ErrorBoxText(FileError(kPrintFileWriteError, NativePath(path.toStdString()), EFBIG).Message())));
  QVERIFY(!QFile::exists(path));
  // The job was closed all the same: with room on the disk the next print is whole.
  f.Run(CommandId::kFilePrint);
  QCOMPARE(f.dialogs.shown.size(), std::size_t(1));
  QCOMPARE(QFileInfo(path).size(), whole);
}

void PrintTest::JobRunsPageByPage() {
  FormFixture f;
  ScriptedPrinter& printer = f.printer;
  printer.answers = {true};
  f.Show(QSize(400, 300));
  f.Open("notes.txt", "0123456789abcdefghij\r\nXYZ");  // line text: 27 characters
  f.Run(CommandId::kFilePrint);
  QCOMPARE(printer.log, (QStringList{"dialog notes.txt", "begin notes.txt", "page 0 in 4804x4802", "new page",
                                     "page 10 in 4804x4802", "new page", "page 20 in 4804x4802", "end"}));
  QCOMPARE(printer.printed, QStringLiteral("0123456789abcdefghij\r\nXYZ\r\n"));
}

void PrintTest::Failures_data() {
  QTest::addColumn<int>("step");           // a ScriptedPrinter::Step, or -1 for none
  QTest::addColumn<QString>("message");    // what that step raises
  QTest::addColumn<bool>("longDocument");  // a line text past the print copy's limit
  QTest::addColumn<int>("failingPage");
  QTest::addColumn<int>("charactersPerPage");
  QTest::addColumn<QString>("box");  // the error box's text, empty for none
  QTest::addColumn<QStringList>("log");

  const QStringList begun{"dialog ", "begin "};
  QTest::newRow("no default printer") << int(ScriptedPrinter::Step::kBeforeDialog) << Utf8(kNoDefaultPrinter)
                                      << false << -1 << 10 << Utf8(kNoDefaultPrinter) + u'.' << QStringList{};
  QTest::newRow("no device settings")
      << int(ScriptedPrinter::Step::kAfterOk) << Utf8(kPrinterFeatureUnsupported) << false << -1 << 10
      << Utf8(kPrinterFeatureUnsupported) + u'.' << QStringList{"dialog "};
  QTest::newRow("busy after OK") << int(ScriptedPrinter::Step::kAfterOk) << Utf8(kPrintingInProgress) << false
                                 << -1 << 10 << Utf8(kPrintingInProgress) + u'.' << QStringList{"dialog "};
  QTest::newRow("not valid") << int(ScriptedPrinter::Step::kBegin) << Utf8(kPrinterNotValid) << false << -1
                             << 10 << Utf8(kPrinterNotValid) + u'.' << QStringList{"dialog "};
  QTest::newRow("busy at begin") << int(ScriptedPrinter::Step::kBegin) << Utf8(kPrintingInProgress) << false
                                 << -1 << 10 << Utf8(kPrintingInProgress) + u'.' << QStringList{"dialog "};
  QTest::newRow("print copy full") << -1 << QString() << true << -1 << 10
                                   << Utf8(kPrintCopyInsertError) + u'.' << QStringList{"dialog "};
  QTest::newRow("formatting fails on page 2")
      << -1 << QString() << false << 1 << 10 << QString()
      << (begun + QStringList{"page 0 in 4804x4802", "new page", "page 10 in 4804x4802", "end"});
  QTest::newRow("a page that holds nothing") << -1 << QString() << false << -1 << 0 << QString()
                                             << (begun + QStringList{"page 0 in 4804x4802", "end"});
}

// Each failure shows its message in the error box and stops the command there;
// a formatting failure, or a page that takes nothing, ends the job normally
// with what was drawn.
void PrintTest::Failures() {
  QFETCH(int, step);
  QFETCH(QString, message);
  QFETCH(bool, longDocument);
  QFETCH(int, failingPage);
  QFETCH(int, charactersPerPage);
  QFETCH(QString, box);
  QFETCH(QStringList, log);
  FormFixture f;
  ScriptedPrinter& printer = f.printer;
  printer.answers = {true};
  if (step >= 0) printer.failures[ScriptedPrinter::Step(step)] = InterfaceText(message);
  printer.failingPage = failingPage;
  printer.charactersPerPage = charactersPerPage;
  f.Show(QSize(400, 300));
  const std::string text =
      longDocument ? std::string(EditModel::kDefaultTextLimit, 'a') : "0123456789abcdefghij";
  f.form->Document().SetText(text);
  f.form->Document().SetSelection(2, 5);
  f.Run(CommandId::kFilePrint);
  QCOMPARE(printer.log, log);
  QCOMPARE(f.dialogs.Kinds(), box.isEmpty() ? QStringList{} : QStringList{"error box"});
  if (!box.isEmpty()) QCOMPARE(f.dialogs.shown[0].text, box);
  QCOMPARE(f.form->Document().Text(), text);
  QCOMPARE(f.form->Document().Anchor(), 2);
  QCOMPARE(f.form->Document().Caret(), 5);
  QVERIFY(!f.form->Document().Modified());
}

QTEST_MAIN(PrintTest)
#include "PrintTest.moc"
