// Printing on manuscript sheets: the preview's pages are the counted sheets
// whatever the window's width, in both writing directions and every sheet
// size; the choices of Qt's preview reach the pages; a PDF printed from it
// holds them. The window's printer is scripted; QtPrinter's preview runs
// without a modal loop.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "FileError.h"
#include "LogoMain.h"
#include "ManuscriptCounts.h"
#include "Messages.h"
#include "Utf8Text.h"
#include "QtPrinter.h"
#include "StatusBar.h"
#include "WindowFixtures.h"

using tekpal::CommandId;
using tekpal::ManuscriptPageOptions;
using tekpal::SheetSize;

namespace {

// Paragraphs of 45 characters with a closing mark hanging at 20 and 40 cells:
// 3 rows at 20 cells, 2 at 40.
std::string Story(int paragraphs) {
  std::string paragraph;
  for (int i = 0; i < 19; ++i) paragraph += "\xE5\xAD\x97";  // 字
  paragraph += "\xE3\x81\x82\xE3\x80\x82";                  // あ。 : 。 hangs past the 20th cell
  for (int i = 0; i < 19; ++i) paragraph += "\xE5\xAD\x97";
  paragraph += "\xE3\x81\x84\xE3\x80\x8D\xE3\x81\x86" "ab";  // い」う and "ab"
  std::string story;
  for (int i = 0; i < paragraphs; ++i) story += paragraph + "\n";
  return story;
}

// A PDF's page count and first page size, as poppler reads them.
QStringList PdfInfo(const QByteArray& pdf) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("out.pdf"));
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write(pdf);
  file.close();
  QProcess pdfinfo;
  pdfinfo.start(QStringLiteral("pdfinfo"), {path});
  pdfinfo.waitForFinished();
  QStringList info;
  for (const QString& line : QString::fromUtf8(pdfinfo.readAllStandardOutput()).split(u'\n')) {
    if (line.startsWith(QStringLiteral("Pages:")) || line.startsWith(QStringLiteral("Page size:"))) {
      info << line.simplified();
    }
  }
  return info;
}

struct Window : tekpal::FormFixture {
  Window() { Show(QSize(300, 300)); }  // narrow: the edit area wraps every paragraph
  QString Panel() const { return form->Status().PanelText(tekpal::StatusBar::kManuscriptPanel); }
};

}  // namespace

class ManuscriptPrintTest : public QObject {
  Q_OBJECT

 private slots:
  void PagesAreTheCountedSheetsInEveryDirectionAndSize() {
    Window w;
    w.Open("story.txt", Story(50));  // 150 rows at 20 cells, 100 at 40
    QCOMPARE(w.Panel(), QString("原稿 8 枚  2,250 字"));
    const ManuscriptPageOptions vertical{};
    const ManuscriptPageOptions horizontal{false, false, false, true};
    w.printer.manuscriptChoices = {{{20, 20}, vertical}, {{20, 10}, horizontal}, {{40, 40}, vertical}, {{40, 30}, horizontal}};
    w.Run(CommandId::kFileManuscriptPrint1);
    QCOMPARE(w.printer.log, QStringList({"manuscript preview story.txt"}));
    QCOMPARE(w.printer.manuscriptJobs.size(), 4u);
    const int sheets[] = {8, 15, 3, 4};
    for (std::size_t i = 0; i < 4; ++i) {
      const auto& job = w.printer.manuscriptJobs[i];
      QCOMPARE(job.title, QString("story.txt"));
      QCOMPARE(job.pages, sheets[i]);
      QCOMPARE(PdfInfo(job.pdf).value(0), QString("Pages: %1").arg(sheets[i]));
    }
    // The size chosen last is the counts' size from now on.
    QCOMPARE(w.form->Manuscript().Size(), (SheetSize{40, 30}));
    QCOMPARE(w.Panel(), QString("原稿 4 枚  2,250 字"));
  }

  void AnEmptyDocumentPrintsOneEmptySheet() {
    Window w;
    w.Run(CommandId::kFileManuscriptPrint1);
    QCOMPARE(w.printer.manuscriptJobs.size(), 1u);
    QCOMPARE(w.printer.manuscriptJobs[0].title, QString());
    QCOMPARE(w.printer.manuscriptJobs[0].pages, 1);
    QCOMPARE(w.Panel(), QString("原稿 0 枚  0 字"));
  }

  // Qt's preview with the choices in their bar; printed from it to a PDF.
  void ThePreviewsChoicesReachThePrintedPages() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("manuscript.pdf"));
    QStringList seen;
    tekpal::QtPrinter printer({}, [&](QPrintPreviewDialog& preview) {
      auto* bar = preview.findChild<QWidget*>(QStringLiteral("ManuscriptChoices"));
      const QList<QComboBox*> choices = bar->findChildren<QComboBox*>();
      const QList<QCheckBox*> checks = bar->findChildren<QCheckBox*>();
      for (QComboBox* box : choices) seen << QString::number(box->count()) + ":" + box->currentText();
      for (QCheckBox* box : checks) seen << box->text() + (box->isChecked() ? "+" : "-");
      choices[0]->setCurrentIndex(1);  // 横書き
      choices[1]->setCurrentIndex(1);  // 20 × 10
      checks[2]->setChecked(true);     // the fold mark
      preview.printer()->setOutputFormat(QPrinter::PdfFormat);
      preview.printer()->setOutputFileName(path);
      preview.findChild<QPrintPreviewWidget*>()->print();
      return int(QDialog::Accepted);
    });
    const std::string story = Story(10);  // 30 rows at 20 cells: 3 sheets of 10 rows
    tekpal::ManuscriptPrintRequest request{"story.txt", {20, 20}, {}, [&](QPagedPaintDevice& device, SheetSize size,
                                                                          const ManuscriptPageOptions& options) {
                                             return tekpal::PrintManuscript(device, story, tekpal::Encoding::kUtf8, size,
                                                                            options, "story.txt");
                                           }};
    printer.PreviewManuscript(request);
    QCOMPARE(seen, QStringList({"2:縦書き", "4:20×20（400字詰め）", "升目を印刷(&L)+", "ファイル名とページ番号(&N)+",
                                "魚尾(&F)-"}));
    QCOMPARE(request.size, (SheetSize{20, 10}));
    QCOMPARE(request.options, (ManuscriptPageOptions{false, true, true, true}));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(PdfInfo(file.readAll()), QStringList({"Pages: 3", "Page size: 595 x 842 pts (A4)"}));
  }

  // A job whose output cannot be written says why, and leaves no job open;
  // a preview closed without printing is no job.
  void AnUnwritableOutputSaysWhy() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("missing/manuscript.pdf"));
    bool print = true;
    int previewed = 0;
    tekpal::QtPrinter printer({}, [&](QPrintPreviewDialog& preview) {
      preview.printer()->setOutputFormat(QPrinter::PdfFormat);
      preview.printer()->setOutputFileName(path);
      if (!print) {  // looked at only: the preview draws its pages, and no file is written
        preview.show();
        QTest::qWait(50);
        previewed = preview.findChild<QPrintPreviewWidget*>()->pageCount();
        return int(QDialog::Rejected);
      }
      preview.findChild<QPrintPreviewWidget*>()->print();
      return int(QDialog::Accepted);
    });
    tekpal::FormFixture f({.printer = &printer});
    f.Show(QSize(400, 300));
    f.form->Document().SetText("x");
    f.Run(CommandId::kFileManuscriptPrint1);
    QCOMPARE(f.dialogs.Kinds(), QStringList{"error box"});
    QCOMPARE(f.dialogs.shown[0].text, tekpal::Utf8(tekpal::ErrorBoxText(
                                          tekpal::FileError(tekpal::kCreateError, tekpal::NativePath(path.toStdString()), ENOENT)
                                              .Message())));
    print = false;
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("missing")));
    f.Run(CommandId::kFileManuscriptPrint1);
    QCOMPARE(f.dialogs.shown.size(), std::size_t(1));
    QCOMPARE(previewed, 1);
    QVERIFY(!QFile::exists(path));
  }
};

QTEST_MAIN(ManuscriptPrintTest)
#include "ManuscriptPrintTest.moc"
