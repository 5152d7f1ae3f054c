// The main window's life and its documents, driven as a user would through
// commands, the command line and drops, with every box scripted.
#include <QAction>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <sstream>

#include "CounterDisplay.h"
#include "EditArea.h"
#include "FileName.h"
#include "Locale.h"
#include "LogoMain.h"
#include "FormFixture.h"
#include "StatusBar.h"
#include "TextCodec.h"

using tekpal::CommandId;
using tekpal::Dialogs;
using tekpal::FileDialogAnswer;
using tekpal::NativePath;

namespace {

std::string Sjis(const char* utf8) { return tekpal::ToDocumentBytes(QString::fromUtf8(utf8), tekpal::Encoding::kShiftJis); }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

QString Caption(const std::string& name = {}) {
  return tekpal::Utf8(tekpal::kCaptionPrefix) + QString::fromStdString(name);
}

// Drops `data` on the window, straight to its handler (outside a real drag the
// application drops a drop event); answers whether the drop was accepted.
bool Drop(TTekpalForm& window, const QMimeData& data) {
  QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  drop.setAccepted(false);
  static_cast<QObject&>(window).event(&drop);
  return drop.isAccepted();
}

// A window over scripted services, with its settings file written first when given.
struct Fixture : tekpal::WindowServices {
  explicit Fixture(std::vector<std::string> arguments = {}, const std::string& settings = {}) {
    if (!settings.empty()) WriteFile(SettingsPath(), settings);
    form = std::make_unique<TTekpalForm>(For(std::move(arguments)));
  }
  tekpal::EditModel& Document() { return form->Document(); }
  void Run(CommandId id) { form->Action(id)->trigger(); }
  void Type(const std::string& bytes) { Document().Type(bytes); }

  std::unique_ptr<TTekpalForm> form;
};

}  // namespace

class FormDocumentsTest : public QObject {
  Q_OBJECT

 private slots:
  void StartsEmptyInCharacterMode() {
    Fixture f;
    QCOMPARE(f.form->windowTitle(), Caption());
    QCOMPARE(f.form->Memo1().text(), QString("0"));
    QCOMPARE(f.form->Memo2().text(), QString(" 文字"));
    QCOMPARE(f.form->Memo1().palette().color(QPalette::Text), QColor(255, 255, 0));
    QCOMPARE(f.form->Status().PanelText(1), QString(" 0  文字目"));
    QCOMPARE(f.form->Status().PanelText(2), QString("1 行　0 列   "));
    QCOMPARE(f.form->Status().PanelText(0), QString());
  }

  void SettingsAreReadClampedAndWrittenBack_data() {
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QRect>("expected");  // top-left and size after creation, before the first show
    QTest::newRow("hex width") << "[Form]\nTop=100\nLeft=200\nWidth=0x2A0\nHeight=300\n" << QRect(200, 100, 672, 300);
    QTest::newRow("garbage keeps defaults") << "[form]\nTOP=12px\nLeft=\nWidth=99999999999\nHeight=$12C\n"
                                           << QRect(0, 0, -1, 300);
    QTest::newRow("left beyond the work area") << "[Form]\nLeft=1200\nTop=900\nWidth=500\nHeight=200\n"
                                               << QRect(0, 0, 500, 200);
  }
  void SettingsAreReadClampedAndWrittenBack() {
    QFETCH(QString, settings);
    QFETCH(QRect, expected);
    Fixture f({}, settings.toStdString());
    const QRect frame = f.form->frameGeometry();
    QCOMPARE(frame.topLeft(), expected.topLeft());
    if (expected.width() > 0) QCOMPARE(frame.width(), expected.width());
    QCOMPARE(frame.height(), expected.height());
    f.form.reset();
    const QString written = QString::fromStdString(ReadFile(f.SettingsPath()));
    for (const QString& line : {QString("=%1\n").arg(frame.top()), QString("=%1\n").arg(frame.left()),
                                QString("=%1\n").arg(frame.width()), QString("=%1\n").arg(frame.height())}) {
      QVERIFY2(written.contains(line), qPrintable(written));
    }
  }

  void FirstShowCentresAtTheStoredSize() {
    Fixture f({}, "[Form]\nWidth=600\nHeight=400\n");
    f.form->FirstShow();
    QCOMPARE(f.form->frameGeometry(), QRect((1280 - 600) / 2, (1024 - 400) / 2, 600, 400));
  }

  // The outer size, frame included, is what the settings file keeps: runs that
  // do not move or resize the window write back what they read.
  void FirstStartIsCentredAtTheDesignedSizeAndRunsDoNotDrift() {
    Fixture f;
    f.form->FirstShow();
    QCOMPARE(f.form->frameGeometry(), QRect((1280 - 670) / 2, (1024 - 324) / 2, 670, 324));
    QVERIFY(f.form->frameGeometry() != f.form->geometry());  // the frame is not taken for the client
    f.form.reset();
    const std::string first = ReadFile(f.SettingsPath());
    for (int run = 0; run < 3; ++run) {
      f.form = std::make_unique<TTekpalForm>(f.For());
      f.form->FirstShow();
      f.form.reset();
      QCOMPARE(ReadFile(f.SettingsPath()), first);
    }
  }

  void AWindowWiderThanTheScreenOpensAtTheLeftEdge() {
    Fixture f({}, "[Form]\nWidth=2000\nHeight=400\n");
    f.form->FirstShow();
    QCOMPARE(f.form->frameGeometry().left(), 0);
  }

  // Sizes the settings file accepts, far beyond any screen: the window takes
  // at most the virtual desktop, and never more than the window system's 32767.
  void HugeStoredSizesAreCutToTheDesktop_data() {
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QRect>("desktop");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("largest number") << "[Form]\nWidth=2147483647\nHeight=2147483647\n" << QRect(0, 0, 1280, 1024)
                                    << QSize(1280, 1024);
    QTest::newRow("two screens") << "[Form]\nWidth=40000\nHeight=600\n" << QRect(0, 0, 2560, 1024)
                                 << QSize(2560, 600);
    QTest::newRow("past 16 bits") << "[Form]\nWidth=40000\nHeight=40000\n" << QRect(0, 0, 50000, 50000)
                                  << QSize(32767, 32767);
  }
  void HugeStoredSizesAreCutToTheDesktop() {
    QFETCH(QString, settings);
    QFETCH(QRect, desktop);
    QFETCH(QSize, expected);
    tekpal::WindowServices services;
    services.screen.virtualDesktop = desktop;
    WriteFile(services.SettingsPath(), settings.toStdString());
    TTekpalForm form(services.For());
    QCOMPARE(form.frameGeometry().size(), expected);
    if (expected.width() > services.screen.geometry.width()) return;  // not shown: gigabytes offscreen
    form.FirstShow();
    QVERIFY(desktop.contains(form.frameGeometry()));
  }

  void NoSettingsFileIsCreatedWithTheFourKeysAtExit() {
    Fixture f;
    QVERIFY(!QFile::exists(QString::fromStdString(f.SettingsPath())));
    const QRect frame = f.form->frameGeometry();
    f.form.reset();
    QCOMPARE(QString::fromStdString(ReadFile(f.SettingsPath())).remove('\r'),
             QString("[Form]\nTop=%1\nLeft=%2\nWidth=%3\nHeight=%4\n")
                 .arg(frame.top()).arg(frame.left()).arg(frame.width()).arg(frame.height()));
  }

  void TwoArgumentsOpenInOrder() {
    Fixture f;
    WriteFile(f.Path("one.txt"), "one");
    WriteFile(f.Path("two.txt"), "two\r\n");
    Fixture g({f.Path("one.txt"), f.Path("two.txt")});
    g.form->FirstShow();
    QCOMPARE(g.Document().Text(), std::string("two\r\n"));
    QCOMPARE(g.form->windowTitle(), Caption("two.txt"));
    QCOMPARE(g.form->CurrentFile().Bytes(), f.Path("two.txt"));
    QVERIFY(g.dialogs.shown.empty());
  }

  void AMissingFirstArgumentStopsTheOpening() {
    Fixture f;
    WriteFile(f.Path("two.txt"), "two");
    Fixture g({f.Path("missing.txt"), f.Path("two.txt")});
    g.form->FirstShow();
    QCOMPARE(g.dialogs.Kinds(), QStringList{"error box"});
    QVERIFY(g.dialogs.shown[0].text.startsWith("ファイル \"" + QString::fromStdString(f.Path("missing.txt")) + "\". "));
    QVERIFY(g.dialogs.shown[0].text.endsWith(" は開けません."));
    QCOMPARE(g.Document().Text(), std::string());
    QCOMPARE(g.form->windowTitle(), Caption());
    QVERIFY(g.form->isVisible());
  }

  void ADropOpensOnlyTheFirstFileWithoutAsking() {
    Fixture f;
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) WriteFile(f.Path(name), name);
    f.form->FirstShow();
    f.Type("unsaved");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(f.Path("a.txt"))),
                  QUrl::fromLocalFile(QString::fromStdString(f.Path("b.txt"))),
                  QUrl::fromLocalFile(QString::fromStdString(f.Path("c.txt")))});
    // The drop is accepted before anything opens; the file opens afterwards.
    QVERIFY(Drop(*f.form, data));
    QCOMPARE(QString::fromStdString(f.Document().Text()), QString("unsaved"));
    QTRY_COMPARE(QString::fromStdString(f.Document().Text()), QString("a.txt"));
    QCOMPARE(f.form->CurrentFile().Bytes(), f.Path("a.txt"));
    QVERIFY(!f.Document().Modified());
    QVERIFY(f.dialogs.shown.empty());
  }

  // A file manager sends the name's bytes percent-encoded, whatever their encoding.
  void ADroppedNameIsTakenAsItsBytes() {
    Fixture f;
    f.form->FirstShow();
    const std::string path = f.Path("") + "\x83\x81\x83\x82.txt";  // メモ.txt in Shift-JIS
    WriteFile(path, "memo");
    QMimeData data;
    data.setData(QStringLiteral("text/uri-list"),
                 "file://" + QUrl::toPercentEncoding(QString::fromStdString(f.Path("")), "/") + "%83%81%83%82.txt\r\n");
    QVERIFY(Drop(*f.form, data));
    QTRY_COMPARE(f.form->CurrentFile().Bytes(), path);
    QCOMPARE(f.Document().Text(), std::string("memo"));
    QVERIFY(f.dialogs.shown.empty());
  }

  void AnEmptyArgumentIsNoArgument() {
    Fixture f;
    WriteFile(f.Path("a.txt"), "a");
    Fixture g({"", f.Path("a.txt"), ""});
    g.form->FirstShow();
    QVERIFY(g.dialogs.shown.empty());
    QCOMPARE(g.form->CurrentFile().Bytes(), f.Path("a.txt"));
  }

  void CloseQuestionNamesTheDocumentAndCancelKeepsTheWindow() {
    Fixture f;
    f.form->FirstShow();
    f.Type("x");
    f.dialogs.confirmations = {Dialogs::Answer::kCancel};
    QVERIFY(!f.form->close());
    QVERIFY(f.form->isVisible());
    QCOMPARE(f.dialogs.beeps, 1);
    QCOMPARE(f.dialogs.shown.back().text,
             QString("『 新規文書 』 は保存されていません。\r\n\r\n 保存しますか？"));
  }

  void AnUnmodifiedDocumentClosesWithoutAQuestion() {
    Fixture f;
    f.form->FirstShow();
    QVERIFY(f.form->close());
    QVERIFY(f.dialogs.shown.empty());
  }

  void YesThenCancelledSaveAsKeepsTheWindowOpen() {
    Fixture f;
    f.form->FirstShow();
    f.Type("keep me");
    f.dialogs.confirmations = {Dialogs::Answer::kYes};
    f.dialogs.fileAnswers = {std::nullopt};
    QVERIFY(!f.form->close());
    QVERIFY(f.Document().Modified());
    QCOMPARE(f.Document().Text(), std::string("keep me"));
  }

  void YesSavesANamedDocumentAndCloses() {
    Fixture f;
    WriteFile(f.Path("memo.txt"), "old");
    f.Document().SetText("");
    Fixture g({f.Path("memo.txt")});
    g.form->FirstShow();
    g.Type("new ");
    g.dialogs.confirmations = {Dialogs::Answer::kYes};
    QVERIFY(g.form->close());
    QCOMPARE(ReadFile(f.Path("memo.txt")), std::string("new old"));
    QCOMPARE(g.dialogs.shown.back().text.left(12), QString("『 memo.txt 』"));
  }

  void ASaveErrorOnCloseIsShownAndRefusesTheClose() {
    Fixture f;
    f.form->FirstShow();
    f.Type("text");
    f.dialogs.confirmations = {Dialogs::Answer::kYes};
    f.dialogs.fileAnswers = {FileDialogAnswer{NativePath(f.Path("no/such/folder/x.txt")), 1}};
    QVERIFY(!f.form->close());
    QCOMPARE(f.dialogs.Kinds(), QStringList({"confirm", "save", "error box"}));
    QVERIFY(f.dialogs.shown.back().text.endsWith(" を作成できません."));
    QVERIFY(f.Document().Modified());
  }

  void SaveAsOntoAnExistingFileAnsweredNoWritesNothing() {
    Fixture f;
    WriteFile(f.Path("there.txt"), "old");
    f.form->FirstShow();
    f.Type("new");
    f.dialogs.fileAnswers = {FileDialogAnswer{NativePath(f.Path("there.txt")), 1}};
    f.dialogs.confirmations = {Dialogs::Answer::kNo};
    f.Run(CommandId::kFileSaveAs1);
    QCOMPARE(f.dialogs.shown.back().text, "OK を押すと " + QString::fromStdString(f.Path("there.txt")) + " を上書きします。");
    QCOMPARE(ReadFile(f.Path("there.txt")), std::string("old"));
    QCOMPARE(f.form->windowTitle(), Caption());
    QVERIFY(f.form->CurrentFile().empty());
    QVERIFY(f.Document().Modified());
  }

  void SaveAsRemembersPathAndFilterAndSetsTheNextDefaultExtension() {
    Fixture f;
    f.form->FirstShow();
    f.Type("int main;");
    f.dialogs.fileAnswers = {FileDialogAnswer{NativePath(f.Path("prog.c")), 2}, std::nullopt};
    f.Run(CommandId::kFileSaveAs1);
    QCOMPARE(ReadFile(f.Path("prog.c")), std::string("int main;"));
    QCOMPARE(f.form->windowTitle(), QString("prog.c"));
    QVERIFY(!f.Document().Modified());
    f.Run(CommandId::kFileSaveAs1);
    QCOMPARE(f.dialogs.fileRequests[0].filterIndex, 1);
    QCOMPARE(f.dialogs.fileRequests[0].defaultSuffix, QString("txt"));
    QCOMPARE(f.dialogs.fileRequests[1].filterIndex, 2);
    QCOMPARE(f.dialogs.fileRequests[1].defaultSuffix, QString("c"));
    QCOMPARE(f.dialogs.fileRequests[1].path.Bytes(), f.Path("prog.c"));
  }

  void AFileWithoutExtensionIsSavedThroughSaveAs() {
    Fixture f;
    WriteFile(f.Path("README"), "read me");
    Fixture g({f.Path("README")});
    g.form->FirstShow();
    QCOMPARE(g.form->windowTitle(), Caption("README"));
    g.Type("please ");
    g.dialogs.fileAnswers = {std::nullopt};
    g.Run(CommandId::kFileSave1);
    QCOMPARE(g.dialogs.Kinds(), QStringList{"save"});
    QCOMPARE(ReadFile(f.Path("README")), std::string("read me"));
    g.dialogs.confirmations = {Dialogs::Answer::kNo};
    QVERIFY(g.form->close());
    QVERIFY(g.dialogs.shown.back().text.startsWith("『 新規文書 』"));
  }

  void NewDiscardsWithoutAQuestion() {
    Fixture f;
    WriteFile(f.Path("a.txt"), "abc");
    Fixture g({f.Path("a.txt")});
    g.form->FirstShow();
    g.Type("x");
    g.Run(CommandId::kFileNew1);
    QCOMPARE(g.Document().Text(), std::string());
    QCOMPARE(g.form->windowTitle(), Caption());
    QVERIFY(g.form->CurrentFile().empty());
    QVERIFY(!g.Document().Modified());
    QVERIFY(g.dialogs.shown.empty());
  }

  void StatusFollowsTheCaretInBothModes() {
    Fixture f;
    f.form->FirstShow();
    f.Document().SetText("AB\r\n" + Sjis("あ") + "C");
    f.Document().SetSelectionStart(6);
    QCOMPARE(f.form->Status().PanelText(2), QString("2 行　2 列   "));
    QCOMPARE(f.form->Status().PanelText(1), QString(" 5  文字目"));
    QCOMPARE(f.form->Memo1().text(), QString("6"));
    QTest::mouseClick(&f.form->Memo2(), Qt::LeftButton);
    QVERIFY(!f.form->CountInChars());
    QCOMPARE(f.form->Memo1().text(), QString("7"));
    QCOMPARE(f.form->Memo2().text(), QString(" バイト"));
    QCOMPARE(f.form->Memo1().palette().color(QPalette::Text), QColor(0, 255, 255));
    QCOMPARE(f.form->Status().PanelText(1), QString(" 6  バイト目"));
    QCOMPARE(f.form->focusWidget(), &f.form->RichEdit1());
    QTest::mouseClick(&f.form->Memo1(), Qt::LeftButton);
    QVERIFY(f.form->CountInChars());
  }

  // Panel 2 counts lines by every line-break style and columns in bytes after
  // it; panel 1 and the counter count a line break as its bytes.
  void StatusCountsLinesOfLfAndCrFiles_data() {
    QTest::addColumn<std::string>("lineBreak");
    QTest::newRow("LF") << std::string("\n");
    QTest::newRow("CR") << std::string("\r");
  }

  void StatusCountsLinesOfLfAndCrFiles() {
    QFETCH(std::string, lineBreak);
    Fixture f;
    f.form->FirstShow();
    const tekpal::LineBreak style = lineBreak == "\n" ? tekpal::LineBreak::kLf : tekpal::LineBreak::kCr;
    f.Document().SetText("AB" + lineBreak + Sjis("あ") + "C" + lineBreak + "D", tekpal::Encoding::kShiftJis, style);
    f.Document().SetSelectionStart(5);
    QCOMPARE(f.form->Status().PanelText(2), QString("2 行　2 列   "));
    QCOMPARE(f.form->Status().PanelText(1), QString(" 4  文字目"));
    QCOMPARE(f.form->Memo1().text(), QString("7"));
    f.Document().SetSelectionStart(7);
    QCOMPARE(f.form->Status().PanelText(2), QString("3 行　0 列   "));
  }

  void APressReleasedOutsideTheCounterDoesNotToggle() {
    Fixture f;
    f.form->FirstShow();
    QTest::mousePress(&f.form->Memo1(), Qt::LeftButton);
    QTest::mouseRelease(&f.form->Memo1(), Qt::LeftButton, {}, QPoint(-20, -20));
    QVERIFY(f.form->CountInChars());
    QTest::mouseClick(&f.form->Memo1(), Qt::RightButton);
    QVERIFY(f.form->CountInChars());
  }
};

QTEST_MAIN(FormDocumentsTest)
#include "FormDocumentsTest.moc"
