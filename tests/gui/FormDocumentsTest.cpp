// The main window's life and its documents, driven as a user would through
// commands, the command line and drops, with every box scripted.
#include <QAction>
#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include <cerrno>
#include <functional>

#include "CounterDisplay.h"
#include "DocumentLoad.h"
#include "FormatPanelText.h"
#include "EditArea.h"
#include "FileError.h"
#include "FileName.h"
#include "Locale.h"
#include "LoadedDocument.h"
#include "LogoMain.h"
#include "Messages.h"
#include "ScriptedSource.h"
#include "StatusBar.h"
#include "TextCodec.h"
#include "Utf8Text.h"
#include "WindowFixtures.h"

using tekpal::CommandId;
using tekpal::Dialogs;
using tekpal::FileDialogAnswer;
using tekpal::FormFixture;
using tekpal::TempFolder;

namespace {

// Turns a UTF-8 literal into Shift_JIS document bytes. Caret positions in the tests below are byte
// offsets into such text, so "あ" here takes two places, not the three of its UTF-8 form.
std::string Sjis(const char* utf8) { return tekpal::ToDocumentBytes(QString::fromUtf8(utf8), tekpal::Encoding::kShiftJis); }

// Without a name this gives the bare prefix, which is the title of a new document. It fits titles
// after an open; after a Save As the expected title is the file name with no prefix.
QString Caption(const std::string& name = {}) {
  return tekpal::Utf8(tekpal::kCaptionPrefix) + QString::fromStdString(name);
}

// Drops `data` on the window, straight to its handler (outside a real drag the
// application drops a drop event); answers whether the drop was accepted.
bool Drop(TTekpalForm& window, const QMimeData& data) {
  // The event only points to `data`, so the caller's object must live at least as long as this
  // call.
  QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  // Starts from "not accepted", so that the answer can become true only through the window's own
  // handler.
  drop.setAccepted(false);
  // QWidget declares event() protected while QObject has it public. The cast makes the call legal,
  // and as event() is virtual it still reaches the window's handler.
  static_cast<QObject&>(window).event(&drop);
  return drop.isAccepted();
}

// A long file whose third read stalls until the test lets it go.
struct Stalled {
  std::string text = std::string(4 * tekpal::DocumentLoad::kPiece, 'x');
  std::shared_ptr<tekpal::ScriptedSource::Gate> gate;
  TTekpalForm::OpenFile OpenFile() {
    return [this](const tekpal::NativePath&) {
      auto source = std::make_unique<tekpal::ScriptedSource>(text, tekpal::ScriptedSource::Script{.stallAt = 3});
      gate = source->StallGate();
      return source;
    };
  }
};

}  // namespace

class FormDocumentsTest : public QObject {
  Q_OBJECT

 private slots:
  void StartsEmptyInCharacterMode() {
    FormFixture f;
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
    // QRect takes left before top, the reverse of the keys' order here. 0x2A0 is 672.
    QTest::newRow("hex width") << "[Form]\nTop=100\nLeft=200\nWidth=0x2A0\nHeight=300\n" << QRect(200, 100, 672, 300);
    // Section and key names match in any case. "12px", an empty value and a number too large for
    // an int are refused and leave the default, while $12C is read as hexadecimal 300. The width
    // of -1 means that the default width is not compared.
    QTest::newRow("garbage keeps defaults") << "[form]\nTOP=12px\nLeft=\nWidth=99999999999\nHeight=$12C\n"
                                           << QRect(0, 0, -1, 300);
    // 1200 + 500 = 1700 goes past a screen 1280 wide, and 900 + 200 = 1100 past one 1024 high. The
    // window is expected at 0,0 with its size kept, not pushed back just far enough to fit.
    QTest::newRow("left beyond the work area") << "[Form]\nLeft=1200\nTop=900\nWidth=500\nHeight=200\n"
                                               << QRect(0, 0, 500, 200);
  }
  void SettingsAreReadClampedAndWrittenBack() {
    QFETCH(QString, settings);
    QFETCH(QRect, expected);
    FormFixture f({.settings = settings.toStdString()});
    // Taken before the reset below, since the form is gone by the time its settings can be read.
    const QRect frame = f.form->frameGeometry();
    QCOMPARE(frame.topLeft(), expected.topLeft());
    if (expected.width() > 0) QCOMPARE(frame.width(), expected.width());
    QCOMPARE(frame.height(), expected.height());
    f.form.reset();
    const QString written = QString::fromStdString(TempFolder::Get(f.SettingsPath()));
    // Looks for the values alone, in whatever order they stand. The key names and their order are
    // pinned down in NoSettingsFileIsCreatedWithTheFourKeysAtExit.
    for (const QString& line : {QString("=%1\n").arg(frame.top()), QString("=%1\n").arg(frame.left()),
                                QString("=%1\n").arg(frame.width()), QString("=%1\n").arg(frame.height())}) {
      QVERIFY2(written.contains(line), qPrintable(written));
    }
  }

  void FirstShowCentresAtTheStoredSize() {
    FormFixture f({.settings = "[Form]\nWidth=600\nHeight=400\n"});
    f.form->FirstShow();
    // Half of the space left over on each side: the corner is expected at (340, 312).
    QCOMPARE(f.form->frameGeometry(), QRect((1280 - 600) / 2, (1024 - 400) / 2, 600, 400));
  }

  // The outer size, frame included, is what the settings file keeps: runs that
  // do not move or resize the window write back what they read.
  void FirstStartIsCentredAtTheDesignedSizeAndRunsDoNotDrift() {
    FormFixture f;
    f.form->FirstShow();
    QCOMPARE(f.form->frameGeometry(), QRect((1280 - 670) / 2, (1024 - 324) / 2, 670, 324));
    QVERIFY(f.form->frameGeometry() != f.form->geometry());  // the frame is not taken for the client
    f.form.reset();
    const std::string first = TempFolder::Get(f.SettingsPath());
    // Each run starts from the file the previous one wrote. Were the outer size restored as the
    // client size, the window would grow by its frame at each start, and the text would differ
    // from the first run's.
    for (int run = 0; run < 3; ++run) {
      f.Restart();
      f.form->FirstShow();
      f.form.reset();
      QCOMPARE(TempFolder::Get(f.SettingsPath()), first);
    }
  }

  // Plain centring would give (1280 - 2000) / 2 = -360 and put the left part of the window off the
  // screen, so the left edge has to stop at 0.
  void AWindowWiderThanTheScreenOpensAtTheLeftEdge() {
    FormFixture f({.settings = "[Form]\nWidth=2000\nHeight=400\n"});
    f.form->FirstShow();
    QCOMPARE(f.form->frameGeometry().left(), 0);
  }

  // Sizes the settings file accepts, far beyond any screen: the window takes
  // at most the virtual desktop, and never more than the window system's 32767.
  void HugeStoredSizesAreCutToTheDesktop_data() {
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QRect>("desktop");
    QTest::addColumn<QSize>("expected");
    // 2147483647 is the largest 32-bit int, so the settings reader still accepts it, and any sum
    // made with it before the cut would overflow.
    QTest::newRow("largest number") << "[Form]\nWidth=2147483647\nHeight=2147483647\n" << QRect(0, 0, 1280, 1024)
                                    << QSize(1280, 1024);
    // Each dimension is cut on its own: 40000 becomes the 2560 of both screens together, while 600
    // fits and stays.
    QTest::newRow("two screens") << "[Form]\nWidth=40000\nHeight=600\n" << QRect(0, 0, 2560, 1024)
                                 << QSize(2560, 600);
    // The desktop is larger than 32767 here, so that the window system's limit, and not the
    // desktop, decides the size.
    QTest::newRow("past 16 bits") << "[Form]\nWidth=40000\nHeight=40000\n" << QRect(0, 0, 50000, 50000)
                                  << QSize(32767, 32767);
  }
  void HugeStoredSizesAreCutToTheDesktop() {
    QFETCH(QString, settings);
    QFETCH(QRect, desktop);
    QFETCH(QSize, expected);
    FormFixture f({.settings = settings.toStdString(), .virtualDesktop = desktop});
    TTekpalForm& form = *f.form;
    // The cut must already be in force when the form is created, not just at its first show,
    // because the rows that return below never show it.
    QCOMPARE(form.frameGeometry().size(), expected);
    if (expected.width() > f.screen.geometry.width()) return;  // not shown: gigabytes offscreen
    form.FirstShow();
    QVERIFY(desktop.contains(form.frameGeometry()));
  }

  void NoSettingsFileIsCreatedWithTheFourKeysAtExit() {
    FormFixture f;
    QVERIFY(!QFile::exists(QString::fromStdString(f.SettingsPath())));
    // The frame must be read before the reset, as the expected text is made from it.
    const QRect frame = f.form->frameGeometry();
    f.form.reset();
    // Compares the whole file, so a further key, another order or a missing final line break fails
    // too. Carriage returns are taken out first, which leaves the style of line break open.
    QCOMPARE(QString::fromStdString(TempFolder::Get(f.SettingsPath())).remove('\r'),
             QString("[Form]\nTop=%1\nLeft=%2\nWidth=%3\nHeight=%4\n")
                 .arg(frame.top()).arg(frame.left()).arg(frame.width()).arg(frame.height()));
  }

  void TwoArgumentsOpenInOrder() {
    // The fixture takes its arguments when it is built, so the files must exist before it does.
    // That is why they lie in a folder of their own and not under f.Path.
    const TempFolder files;
    TempFolder::Put(files.PathOf("one.txt"), "one");
    TempFolder::Put(files.PathOf("two.txt"), "two\r\n");
    FormFixture f({.arguments = {files.PathOf("one.txt"), files.PathOf("two.txt")}});
    f.form->FirstShow();
    QCOMPARE(f.Document().Text(), std::string("two\r\n"));
    QCOMPARE(f.form->windowTitle(), Caption("two.txt"));
    QCOMPARE(f.form->CurrentFile().Bytes(), files.PathOf("two.txt"));
    QVERIFY(f.dialogs.shown.empty());
  }

  // The second file exists and could be opened, yet the document stays empty: the first failure
  // ends the whole opening. The window is still shown, so the user is left with a usable new
  // document.
  void AMissingFirstArgumentStopsTheOpening() {
    const TempFolder files;
    TempFolder::Put(files.PathOf("two.txt"), "two");
    FormFixture f({.arguments = {files.PathOf("missing.txt"), files.PathOf("two.txt")}});
    f.form->FirstShow();
    QCOMPARE(f.dialogs.Kinds(), QStringList{"error box"});
    const QString missing = QString::fromStdString(files.PathOf("missing.txt"));
    // Only the two ends of the message are compared, because the system's own error text stands
    // between them.
    QVERIFY(f.dialogs.shown[0].text.startsWith("ファイル \"" + missing + "\". "));
    QVERIFY(f.dialogs.shown[0].text.endsWith(" は開けません."));
    QCOMPARE(f.Document().Text(), std::string());
    QCOMPARE(f.form->windowTitle(), Caption());
    QVERIFY(f.form->isVisible());
  }

  void ADropOpensOnlyTheFirstFileWithoutAsking() {
    FormFixture f;
    // Each file holds its own name as its text, so the document's text tells which of the three
    // was opened.
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) TempFolder::Put(f.Path(name), name);
    f.form->FirstShow();
    f.Document().Type("unsaved");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(f.Path("a.txt"))),
                  QUrl::fromLocalFile(QString::fromStdString(f.Path("b.txt"))),
                  QUrl::fromLocalFile(QString::fromStdString(f.Path("c.txt")))});
    // The drop is accepted before anything opens; the file opens afterwards.
    QVERIFY(Drop(*f.form, data));
    // No event has been processed since the drop, so the typed text must still be there.
    // QTRY_COMPARE then runs the event loop, in which the file is opened.
    QCOMPARE(QString::fromStdString(f.Document().Text()), QString("unsaved"));
    QTRY_COMPARE(QString::fromStdString(f.Document().Text()), QString("a.txt"));
    QCOMPARE(f.form->CurrentFile().Bytes(), f.Path("a.txt"));
    QVERIFY(!f.Document().Modified());
    QVERIFY(f.dialogs.shown.empty());
  }

  // A file manager sends the name's bytes percent-encoded, whatever their encoding.
  void ADroppedNameIsTakenAsItsBytes() {
    FormFixture f;
    f.form->FirstShow();
    const std::string path = f.Path("") + "\x83\x81\x83\x82.txt";  // メモ.txt in Shift-JIS
    TempFolder::Put(path, "memo");
    QMimeData data;
    // The list is written by hand because a QUrl made from a QString would encode the name as
    // UTF-8. Here %83%81%83%82 stands for the four raw bytes of the name, and "/" is left
    // unencoded to keep the folders apart.
    data.setData(QStringLiteral("text/uri-list"),
                 "file://" + QUrl::toPercentEncoding(QString::fromStdString(f.Path("")), "/") + "%83%81%83%82.txt\r\n");
    QVERIFY(Drop(*f.form, data));
    QTRY_COMPARE(f.form->CurrentFile().Bytes(), path);
    QCOMPARE(f.Document().Text(), std::string("memo"));
    QVERIFY(f.dialogs.shown.empty());
  }

  void AnEmptyArgumentIsNoArgument() {
    const TempFolder files;
    TempFolder::Put(files.PathOf("a.txt"), "a");
    // An empty argument before the file must not stop the opening as a missing file would, and one
    // after it must not replace the document.
    FormFixture f({.arguments = {"", files.PathOf("a.txt"), ""}});
    f.form->FirstShow();
    QVERIFY(f.dialogs.shown.empty());
    QCOMPARE(f.form->CurrentFile().Bytes(), files.PathOf("a.txt"));
  }

  // Closing asks about a modified document by its name, with a beep. Yes
  // saves it first, through Save As when it has no file, and closes only when
  // it was saved; No closes without saving; Cancel keeps the window.
  void CloseAsksAboutAModifiedDocument_data() {
    QTest::addColumn<bool>("named");  // opened from memo.txt, else a new document
    QTest::addColumn<std::string>("typed");
    QTest::addColumn<int>("answer");     // a Dialogs::Answer; -1: nothing may be asked
    QTest::addColumn<QString>("saveAs");  // the name Save As is given in the folder; "cancel"; empty: not asked
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("question");
    QTest::addColumn<std::string>("file");  // memo.txt, which held "old"
    const QString newQuestion = "『 新規文書 』 は保存されていません。\r\n\r\n 保存しますか？";
    const QString memoQuestion = "『 memo.txt 』 は保存されていません。\r\n\r\n 保存しますか？";
    const int yes = static_cast<int>(Dialogs::Answer::kYes);
    const QStringList asked{"confirm"};
    // Typing an empty string must not mark the document as modified, or a question would be asked
    // that no answer was queued for.
    QTest::newRow("unmodified: not asked") << false << std::string() << -1 << QString() << true << QStringList{}
                                           << QString() << std::string("old");
    QTest::newRow("cancel keeps the window") << false << std::string("x") << static_cast<int>(Dialogs::Answer::kCancel)
                                             << QString() << false << asked << newQuestion << std::string("old");
    QTest::newRow("no closes without saving") << true << std::string("new ") << static_cast<int>(Dialogs::Answer::kNo)
                                              << QString() << true << asked << memoQuestion << std::string("old");
    // The caret stands at the start after an open, so typing "new " before "old" gives "new old"
    // in the file.
    QTest::newRow("yes saves the file") << true << std::string("new ") << yes << QString() << true << asked
                                        << memoQuestion << std::string("new old");
    QTest::newRow("yes, then Save As cancelled") << false << std::string("keep me") << yes << "cancel" << false
                                                 << QStringList{"confirm", "save"} << newQuestion << std::string("old");
    // The folders do not exist, so the file cannot be created. The failed save must count as not
    // saved and keep the window open, just as a cancelled Save As does.
    QTest::newRow("yes, then a save that fails") << false << std::string("text") << yes << "no/such/folder/x.txt"
                                                 << false << QStringList{"confirm", "save", "error box"} << newQuestion
                                                 << std::string("old");
  }
  void CloseAsksAboutAModifiedDocument() {
    QFETCH(bool, named);
    QFETCH(std::string, typed);
    QFETCH(int, answer);
    QFETCH(QString, saveAs);
    QFETCH(bool, closes);
    QFETCH(QStringList, boxes);
    QFETCH(QString, question);
    QFETCH(std::string, file);
    const TempFolder files;
    TempFolder::Put(files.PathOf("memo.txt"), "old");
    FormFixture f({.arguments = named ? std::vector{files.PathOf("memo.txt")} : std::vector<std::string>{}});
    f.form->FirstShow();
    f.Document().Type(typed);
    if (answer >= 0) f.dialogs.confirmations = {static_cast<Dialogs::Answer>(answer)};
    if (saveAs == "cancel") {
      // An empty optional is how the scripted file dialog is cancelled.
      f.dialogs.fileAnswers = {std::nullopt};
    } else if (!saveAs.isEmpty()) {
      f.dialogs.fileAnswers = {FileDialogAnswer{tekpal::NativePath(f.Path(saveAs.toStdString())), 1}};
    }
    QCOMPARE(f.form->close(), closes);
    QCOMPARE(f.dialogs.Kinds(), boxes);
    // One beep belongs to the question. The row that ends with an error box expects no second one.
    QCOMPARE(f.dialogs.beeps, answer >= 0 ? 1 : 0);
    if (answer >= 0) QCOMPARE(f.dialogs.shown[0].text, question);
    if (boxes.endsWith("error box")) QVERIFY(f.dialogs.shown.back().text.endsWith(" を作成できません."));
    QCOMPARE(TempFolder::Get(files.PathOf("memo.txt")), file);
    if (closes) return;
    QVERIFY(f.form->isVisible());
    QVERIFY(f.Document().Modified());
    // Holds because the rows that keep the window open all start from a new document. For one
    // opened from memo.txt the expected text would be the typed text followed by "old".
    QCOMPARE(f.Document().Text(), typed);
  }

  void SaveAsOntoAnExistingFileAnsweredNoWritesNothing() {
    FormFixture f;
    TempFolder::Put(f.Path("there.txt"), "old");
    f.form->FirstShow();
    f.Document().Type("new");
    // The file dialog itself accepts the name; the question about overwriting is a separate box
    // after it. Answering No there must leave the file, the title, the current name and the
    // modified flag alone.
    f.dialogs.fileAnswers = {FileDialogAnswer{tekpal::NativePath(f.Path("there.txt")), 1}};
    f.dialogs.confirmations = {Dialogs::Answer::kNo};
    f.Run(CommandId::kFileSaveAs1);
    QCOMPARE(f.dialogs.shown.back().text, "OK を押すと " + QString::fromStdString(f.Path("there.txt")) + " を上書きします。");
    QCOMPARE(TempFolder::Get(f.Path("there.txt")), std::string("old"));
    QCOMPARE(f.form->windowTitle(), Caption());
    QVERIFY(f.form->CurrentFile().empty());
    QVERIFY(f.Document().Modified());
  }

  void SaveAsRemembersPathAndFilterAndSetsTheNextDefaultExtension() {
    FormFixture f;
    f.form->FirstShow();
    f.Document().Type("int main;");
    // The second Save As is cancelled at once, since it runs only to record what the dialog is
    // asked to start with. After filter 2 and prog.c, that is filter 2, suffix "c" and the same
    // path, where the first request had filter 1 and "txt".
    f.dialogs.fileAnswers = {FileDialogAnswer{tekpal::NativePath(f.Path("prog.c")), 2}, std::nullopt};
    f.Run(CommandId::kFileSaveAs1);
    QCOMPARE(TempFolder::Get(f.Path("prog.c")), std::string("int main;"));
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
    const TempFolder files;
    TempFolder::Put(files.PathOf("README"), "read me");
    FormFixture f({.arguments = {files.PathOf("README")}});
    f.form->FirstShow();
    QCOMPARE(f.form->windowTitle(), Caption("README"));
    f.Document().Type("please ");
    // Save has a current file here, yet goes to the Save As dialog because README has no
    // extension. Cancelling it must leave the file on disk as it was.
    f.dialogs.fileAnswers = {std::nullopt};
    f.Run(CommandId::kFileSave1);
    QCOMPARE(f.dialogs.Kinds(), QStringList{"save"});
    QCOMPARE(TempFolder::Get(files.PathOf("README")), std::string("read me"));
    f.dialogs.confirmations = {Dialogs::Answer::kNo};
    QVERIFY(f.form->close());
    // The close question calls the document new although its caption shows README: a name without
    // an extension does not count as one here either.
    QVERIFY(f.dialogs.shown.back().text.startsWith("『 新規文書 』"));
  }

  void NewDiscardsWithoutAQuestion() {
    const TempFolder files;
    TempFolder::Put(files.PathOf("a.txt"), "abc");
    FormFixture f({.arguments = {files.PathOf("a.txt")}});
    f.form->FirstShow();
    f.Document().Type("x");
    f.Run(CommandId::kFileNew1);
    QCOMPARE(f.Document().Text(), std::string());
    QCOMPARE(f.form->windowTitle(), Caption());
    QVERIFY(f.form->CurrentFile().empty());
    QVERIFY(!f.Document().Modified());
    QVERIFY(f.dialogs.shown.empty());
  }

  // Every step that sets the whole text refreshes the counter and the caret
  // panels once, and they show its result; a text that comes in pieces
  // twice: blank at once, then with its result when it is all in.
  void AWholeTextStepRefreshesTheStatusOnce() {
    FormFixture f;
    f.form->FirstShow();
    TempFolder::Put(f.Path("small.txt"), "ab\r\n");
    // Large enough to arrive in pieces, which the second refresh in its step depends on.
    TempFolder::Put(f.Path("long.txt"), std::string(tekpal::EditArea::kBarExpectedBytes, 'a') + "\r\n");
    const auto open = [&f](const char* name) {
      f.dialogs.fileAnswers.push_back(FileDialogAnswer{tekpal::NativePath(f.Path(name)), 1});
      f.Run(CommandId::kFileOpen1);
    };
    // The menu entries are found by the enum value used as an index, so charsets and line breaks
    // can share this helper.
    const auto choose = [&f](tekpal::FormatMenuId menu, auto choice) {
      f.form->FormatAction(menu, static_cast<std::size_t>(choice))->trigger();
    };
    // The steps run on one document and build on each other, so their order matters. "ab" with CR
    // LF counts 4, converting to LF leaves 3, and reopening reads the file again and returns to 4.
    // The conversions modify the document, so the reopening step needs an answer queued.
    const struct {
      const char* step;
      std::function<void()> run;
      QString counter;
      int refreshes = 1;
    } steps[] = {
        {"open", [&] { open("small.txt"); }, "4"},
        {"convert the charset", [&] { choose(tekpal::FormatMenuId::kFileCharset, tekpal::Charset::kUtf8); }, "4"},
        {"convert the line breaks", [&] { choose(tekpal::FormatMenuId::kFileLineBreak, tekpal::LineBreak::kLf); }, "3"},
        {"reopen, the changes given up",
         [&] {
           f.dialogs.confirmations = {Dialogs::Answer::kNo};
           choose(tekpal::FormatMenuId::kFileReopen, tekpal::Charset::kShiftJis);
         },
         "4"},
        {"open a long text",
         [&] {
           open("long.txt");
           QTRY_VERIFY(!f.form->Loading());
         },
         QString::number(tekpal::EditArea::kBarExpectedBytes + 2), 2},
        {"new", [&] { f.Run(CommandId::kFileNew1); }, "0"},
    };
    for (const auto& s : steps) {
      // A fresh spy for each step counts from zero, so refreshes of earlier steps are not added
      // in.
      QSignalSpy refreshed(f.form.get(), &TTekpalForm::statusRefreshed);
      s.run();
      QVERIFY2(refreshed.count() == s.refreshes,
               qPrintable(QString("%1: %2 refreshes").arg(s.step).arg(refreshed.count())));
      QCOMPARE(f.form->Memo1().text(), s.counter);
      QCOMPARE(f.form->Status().PanelText(2), QString("1 行　0 列   "));
    }
  }

  // A file longer than a load's first piece shows that piece at once, the
  // counter and the caret and format panels blank and the progress in panel
  // 2; a command that needs the whole text waits for the rest, after which
  // they show the whole file's values: here its ASCII start reads as the
  // locale's UTF-8, the whole as Shift_JIS with CR LF.
  void ALongFileShowsItsStartAtOnceAndCommandsWaitForTheRest_data() {
    QTest::addColumn<std::function<void(FormFixture&)>>("command");
    QTest::addColumn<std::string>("typed");
    QTest::newRow("Ctrl+End") << std::function<void(FormFixture&)>([](FormFixture& f) {
      QTest::keyClick(&f.form->RichEdit1(), Qt::Key_End, Qt::ControlModifier);
      QCOMPARE(f.form->Document().Caret(), f.form->Document().Length());
    }) << std::string();
    QTest::newRow("Select All") << std::function<void(FormFixture&)>([](FormFixture& f) {
      f.Run(CommandId::kEditSelectAll);
      QCOMPARE(f.form->Document().SelectionLength(), f.form->Document().Length());
    }) << std::string();
    QTest::newRow("Save, after typing in the part that is in")
        << std::function<void(FormFixture&)>([](FormFixture& f) { f.Run(CommandId::kFileSave1); }) << std::string("X");
  }
  void ALongFileShowsItsStartAtOnceAndCommandsWaitForTheRest() {
    QFETCH(std::function<void(FormFixture&)>, command);
    QFETCH(std::string, typed);
    FormFixture f(tekpal::WindowSetup{.localeCharset = tekpal::Charset::kUtf8});
    f.Show(QSize(400, 300));
    std::string text;
    while (text.size() < tekpal::DocumentLoad::kFirstPiece + 1000) text += "plain ascii line\n";
    const std::size_t ascii = text.size();
    while (text.size() < 3 * tekpal::DocumentLoad::kPiece) text += "\x93\xfa\x96\x7b\x8c\xea\r\n";
    const std::size_t lines = (text.size() - ascii) / 8;
    f.Open("long.txt", text);
    QVERIFY(f.form->Loading());
    // The first read, but for the bytes whose character the next byte may change.
    QVERIFY(f.form->Document().Length() <= tekpal::ByteOffset(tekpal::DocumentLoad::kFirstPiece));
    QVERIFY(f.form->Document().Length() >= tekpal::ByteOffset(tekpal::DocumentLoad::kFirstPiece) - 8);
    QCOMPARE(f.form->windowTitle(), tekpal::Utf8(tekpal::kCaptionPrefix) + "long.txt");
    QCOMPARE(f.form->Memo1().text(), QString());
    QCOMPARE(f.form->Status().PanelText(1), QString());
    QCOMPARE(f.form->Status().PanelText(tekpal::StatusBar::kFormatPanel), QString());
    QVERIFY2(f.form->Status().PanelText(2).startsWith("読み込み中 "), qPrintable(f.form->Status().PanelText(2)));
    // The unit follows a click on the counter while the count waits for the rest.
    QTest::mouseClick(&f.form->Memo2(), Qt::LeftButton);
    QCOMPARE(f.form->Memo2().text(), QString(" バイト"));
    QCOMPARE(f.form->Memo1().text(), QString());
    QTest::mouseClick(&f.form->Memo2(), Qt::LeftButton);
    QCOMPARE(f.form->Memo2().text(), QString(" 文字"));
    QTest::keyClicks(&f.form->RichEdit1(), QString::fromStdString(typed));

    command(f);
    QVERIFY(!f.form->Loading());
    QCOMPARE(f.form->Document().Text(), typed + text);
    QCOMPARE(f.form->Document().TextEncoding(), tekpal::Encoding::kShiftJis);
    QCOMPARE(f.form->Status().PanelText(tekpal::StatusBar::kFormatPanel),
             tekpal::FormatPanelText({tekpal::Charset::kShiftJis, tekpal::LineBreak::kCrLf}));
    // Shift_JIS counts a kanji as one character, a CR LF as two.
    QCOMPARE(f.form->Memo1().text(), QString::number(typed.size() + ascii + 5 * lines));
    QCOMPARE(TempFolder::Get(f.Path("long.txt")), typed + text);  // saved whole, or untouched
  }

  // Japanese typed and committed through an input method while a file loads
  // that reads as UTF-8 at first and turns out to be Shift_JIS: saved as the
  // same characters in Shift_JIS, beside the file's own bytes.
  void TextTypedDuringALoadIsSavedInTheFilesCharacterSet() {
    FormFixture f(tekpal::WindowSetup{.localeCharset = tekpal::Charset::kUtf8});
    f.Show(QSize(400, 300));
    std::string text;
    while (text.size() < 2 * tekpal::DocumentLoad::kFirstPiece) text += "plain ascii line\r\n";
    while (text.size() < 4 * tekpal::DocumentLoad::kPiece) text += "\x93\xfa\x96\x7b\x8c\xea\r\n";
    f.Open("mixed.txt", text);
    QVERIFY(f.form->Loading());
    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8(u8"日"));
    QCoreApplication::sendEvent(&f.form->RichEdit1(), &key);
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8(u8"本語"));
    QCoreApplication::sendEvent(&f.form->RichEdit1(), &commit);
    QCOMPARE(f.form->Document().Text().substr(0, 9), "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E");  // UTF-8 for now
    f.Run(CommandId::kFileSave1);
    QVERIFY(!f.form->Loading());
    QCOMPARE(f.form->Document().TextEncoding(), tekpal::Encoding::kShiftJis);
    QCOMPARE(TempFolder::Get(f.Path("mixed.txt")), "\x93\xfa\x96\x7b\x8c\xea" + text);
    QCOMPARE(f.form->Status().PanelText(tekpal::StatusBar::kFormatPanel),
             tekpal::FormatPanelText({tekpal::Charset::kShiftJis, tekpal::LineBreak::kCrLf}));
  }

  // The rest of a file failing to come in, here UTF-16 that turns out not to
  // be, keeps the part that came in and what was typed as a modified
  // document, says so, and is never saved over the file without asking.
  void ALoadEndingPartWayKeepsItsTextAndIsNotSavedOverTheFile() {
    FormFixture f;
    f.Show(QSize(400, 300));
    std::string units = "\xFF\xFE";
    while (units.size() < 2 * tekpal::DocumentLoad::kPiece) units += std::string("a\0", 2);
    units += std::string("\x00\xDC", 2);  // a low surrogate alone
    const tekpal::NativePath path(f.Path("broken.txt"));
    f.Open("broken.txt", units);
    QVERIFY(f.form->Loading());
    QTest::keyClicks(&f.form->RichEdit1(), "typed ");
    QTRY_VERIFY(!f.form->Loading());
    QCOMPARE(f.dialogs.Kinds(), (QStringList{"open", "error box"}));
    const std::u8string reason(tekpal::TrimSystemDescription(tekpal::SystemDescription(EILSEQ)));
    QCOMPARE(f.dialogs.shown.back().text,
             tekpal::Utf8(tekpal::ErrorBoxText(tekpal::FileError(tekpal::kLoadIncomplete, path, reason).Message())));
    QCOMPARE(f.form->CurrentFile(), path);
    QCOMPARE(f.form->windowTitle(), Caption("broken.txt"));
    QVERIFY(f.form->Document().Modified());
    const std::string text = f.form->Document().Text();
    QVERIFY(text.starts_with("typed aaaa"));
    QVERIFY(text.size() > tekpal::DocumentLoad::kFirstPiece / 2);
    f.form->Loaded().Check();
    QCOMPARE(f.form->Status().PanelText(tekpal::StatusBar::kFormatPanel),
             tekpal::FormatPanelText({tekpal::Charset::kUtf16LeBom, tekpal::LineBreak::kLf}));
    QCOMPARE(f.form->Memo1().text(), QString::number(text.size()));  // the counter shows what is there
    // Save asks where, and overwriting the file itself needs a Yes.
    f.dialogs.fileAnswers.push_back(FileDialogAnswer{path, 4});
    f.dialogs.confirmations = {Dialogs::Answer::kNo};
    f.Run(CommandId::kFileSave1);
    QCOMPARE(f.dialogs.Kinds(), (QStringList{"open", "error box", "save", "confirm"}));
    QCOMPARE(TempFolder::Get(path.Bytes()), units);
    QVERIFY(f.form->Document().Modified());
    // Saved elsewhere, the text is a whole file again: Save writes it there.
    f.Choose(CommandId::kFileSaveAs1, f.Path("kept.txt"));
    f.form->Document().Type("more ");
    f.Run(CommandId::kFileSave1);
    QCOMPARE(f.form->CurrentFile(), tekpal::NativePath(f.Path("kept.txt")));
    QCOMPARE(f.dialogs.Kinds().size(), 5);
    QVERIFY(!f.form->Document().Modified());
  }

  // A command waiting for the rest of a file gives up when its box is
  // cancelled (the button, Escape or the close box); the load goes on.
  void CancellingTheWaitForTheRestGivesTheCommandUp_data() {
    QTest::addColumn<std::function<void(QProgressDialog&)>>("cancel");
    QTest::newRow("Cancel") << std::function<void(QProgressDialog&)>([](QProgressDialog& box) {
      for (QPushButton* button : box.findChildren<QPushButton*>()) {
        if (button->text() == tekpal::Utf8(tekpal::kCancelButton)) button->click();
      }
    });
    QTest::newRow("Escape") << std::function<void(QProgressDialog&)>(
        [](QProgressDialog& box) { QTest::keyClick(&box, Qt::Key_Escape); });
    QTest::newRow("close box") << std::function<void(QProgressDialog&)>([](QProgressDialog& box) { box.close(); });
  }
  void CancellingTheWaitForTheRestGivesTheCommandUp() {
    QFETCH(std::function<void(QProgressDialog&)>, cancel);
    Stalled stalled;
    FormFixture f({.openFile = stalled.OpenFile()});
    f.Show(QSize(400, 300));
    f.Open("long.txt", stalled.text);
    QVERIFY(f.form->Loading());
    bool cancelled = false;
    QTimer::singleShot(0, [&] {
      if (auto* box = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget())) {
        QCOMPARE(box->labelText(), tekpal::Utf8(tekpal::kLoadingWait));
        cancel(*box);
        cancelled = true;
      }
    });
    f.Run(CommandId::kEditSelectAll);
    QVERIFY(cancelled);
    QVERIFY(f.form->Loading());
    QCOMPARE(f.form->Document().SelectionLength(), 0);
    stalled.gate->Release();
    QTRY_VERIFY(!f.form->Loading());
    QVERIFY(f.form->Document().Text() == stalled.text);
  }

  // Closing the window while a read of its file stalls ends the load at once,
  // once the close query allows it.
  void ClosingDuringAStalledLoadEndsItAtOnce() {
    Stalled stalled;
    FormFixture f({.openFile = stalled.OpenFile()});
    f.Show(QSize(400, 300));
    f.Open("long.txt", stalled.text);
    QTest::keyClicks(&f.form->RichEdit1(), "typed");
    stalled.gate->WaitUntilStalled();
    f.dialogs.confirmations = {Dialogs::Answer::kCancel, Dialogs::Answer::kNo};
    QVERIFY(!f.form->close());
    QVERIFY(f.form->Loading());
    QVERIFY(f.form->close());
    QVERIFY(!f.form->Loading());
    QCOMPARE(f.dialogs.Kinds(), (QStringList{"open", "confirm", "confirm"}));
    stalled.gate->Release();  // the read returns to a load that is gone
  }

  // A New or another open while a load is under way drops the rest of it.
  void NewDuringALoadDropsItsRest() {
    FormFixture f;
    f.Show(QSize(400, 300));
    // Three pieces long, so the load cannot be complete when New runs.
    f.Open("long.txt", std::string(3 * tekpal::DocumentLoad::kPiece, 'a'));
    QVERIFY(f.form->Loading());
    f.Run(CommandId::kFileNew1);
    QVERIFY(!f.form->Loading());
    QCoreApplication::processEvents();  // what the dropped load had sent
    QCOMPARE(f.form->Document().Length(), 0);
    QCOMPARE(f.form->Memo1().text(), QString("0"));
  }

  void StatusFollowsTheCaretInBothModes() {
    FormFixture f;
    f.form->FirstShow();
    f.Document().SetText("AB\r\n" + Sjis("あ") + "C");
    f.Document().SetSelectionStart(6);
    // The caret at byte 6 stands before "C". A, B, CR and LF take bytes 0 to 3 and "あ" takes 4 and
    // 5, so the column is 6 - 4 = 2 bytes, while the position in characters is 5. The whole text
    // is 6 characters or 7 bytes.
    QCOMPARE(f.form->Status().PanelText(2), QString("2 行　2 列   "));
    QCOMPARE(f.form->Status().PanelText(1), QString(" 5  文字目"));
    QCOMPARE(f.form->Memo1().text(), QString("6"));
    QTest::mouseClick(&f.form->Memo2(), Qt::LeftButton);
    QVERIFY(!f.form->CountInChars());
    QCOMPARE(f.form->Memo1().text(), QString("7"));
    QCOMPARE(f.form->Memo2().text(), QString(" バイト"));
    QCOMPARE(f.form->Memo1().palette().color(QPalette::Text), QColor(0, 255, 255));
    QCOMPARE(f.form->Status().PanelText(1), QString(" 6  バイト目"));
    // Clicking the counter must give the focus back to the edit area, or the user's next keys
    // would miss the text.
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
    FormFixture f;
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

  // The mode changes on a complete left click, so a press dragged off the field and a click with
  // the right button both leave it in characters.
  void APressReleasedOutsideTheCounterDoesNotToggle() {
    FormFixture f;
    f.form->FirstShow();
    QTest::mousePress(&f.form->Memo1(), Qt::LeftButton);
    QTest::mouseRelease(&f.form->Memo1(), Qt::LeftButton, {}, QPoint(-20, -20));
    QVERIFY(f.form->CountInChars());
    QTest::mouseClick(&f.form->Memo1(), Qt::RightButton);
    QVERIFY(f.form->CountInChars());
  }
};

// Supplies main() with a QApplication, which the widgets need. The .moc file is included after it
// because the class with Q_OBJECT is declared in this source and not in a header.
QTEST_MAIN(FormDocumentsTest)
#include "FormDocumentsTest.moc"
