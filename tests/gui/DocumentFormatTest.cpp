// The document's character set and line-break style in the window: what
// opening finds, the format panel, saving back, the File menu's conversions and
// reopening, and the format new documents take; every box scripted.
#include <QAccessible>
#include <QAction>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMenu>
#include <QSizeGrip>
#include <QTest>
#include <filesystem>

#include "CounterDisplay.h"
#include "EditArea.h"
#include "LogoMain.h"
#include "Messages.h"
#include "StatusBar.h"
#include "Utf8Text.h"
#include "WindowFixtures.h"

using tekpal::Charset;
using tekpal::CommandId;
using tekpal::Dialogs;
using tekpal::FormatMenuId;
using tekpal::LineBreak;
using tekpal::TempFolder;

namespace {

QByteArray ReadFile(const std::string& path) { return QByteArray::fromStdString(TempFolder::Get(path)); }

// 日本語のテキストです。 (11 characters) in each character set.
const std::string kUtf8 = "日本語のテキストです。";
const std::string kSjis = "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x65\x83\x4C\x83\x58\x83\x67\x82\xC5\x82\xB7\x81\x42";
const std::string kEuc = "\xC6\xFC\xCB\xDC\xB8\xEC\xA4\xCE\xA5\xC6\xA5\xAD\xA5\xB9\xA5\xC8\xA4\xC7\xA4\xB9\xA1\xA3";
const std::string kUtf16Le(
    "\xE5\x65\x2C\x67\x9E\x8A\x6E\x30\xC6\x30\xAD\x30\xB9\x30\xC8\x30\x67\x30\x59\x30\x02\x30", 22);
const std::string kUtf16Be(
    "\x65\xE5\x67\x2C\x8A\x9E\x30\x6E\x30\xC6\x30\xAD\x30\xB9\x30\xC8\x30\x67\x30\x59\x30\x02", 22);
const std::string kJis = "\x1B$BF|K\\8l$N%F%-%9%H$G$9!#\x1B(B";
const std::string kSnowman = "\xE2\x98\x83";  // in neither Shift_JIS nor EUC-JP

// A shown window whose locale has `charset`, wide enough that no line of these
// documents wraps; its document is opened from one file.
struct Window : tekpal::FormFixture {
  explicit Window(Charset charset = Charset::kShiftJis, std::vector<std::string> arguments = {})
      : FormFixture({.arguments = std::move(arguments), .localeCharset = charset}) {
    Show(QSize(800, 400));
  }
  std::string File() const { return Path("document.txt"); }
  void OpenDocument(const std::string& bytes) { Open("document.txt", bytes); }
  void ChooseFormat(FormatMenuId menu, std::size_t index) { form->FormatAction(menu, index)->trigger(); }
  void ChooseCharset(Charset charset) { ChooseFormat(FormatMenuId::kFileCharset, static_cast<std::size_t>(charset)); }
  void ChooseLineBreak(LineBreak lineBreak) {
    ChooseFormat(FormatMenuId::kFileLineBreak, static_cast<std::size_t>(lineBreak));
  }
  void Reopen(Charset charset) { ChooseFormat(FormatMenuId::kFileReopen, static_cast<std::size_t>(charset)); }
  QString Panel() const { return form->Status().PanelText(tekpal::StatusBar::kFormatPanel); }
  QByteArray Text() const { return QByteArray::fromStdString(form->Document().Text()); }
  // The checked item of each format submenu, by its caption without an access key.
  QStringList Checked() const {
    QStringList checked;
    for (const FormatMenuId id : {FormatMenuId::kFileCharset, FormatMenuId::kFileLineBreak, FormatMenuId::kFileReopen}) {
      for (QAction* action : form->FormatMenu(id).actions()) {
        if (action->isChecked()) checked << action->text().section(QStringLiteral("(&"), 0, 0);
      }
    }
    return checked;
  }
};

}  // namespace

Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(tekpal::Charset)

class DocumentFormatTest : public QObject {
  Q_OBJECT

 private slots:
  // Each file opens in its own character set and line breaks, counts in its
  // characters, and a save writes back exactly the bytes it was read from.
  void OpensShowsAndSavesBackEachFormat_data() {
    QTest::addColumn<std::string>("file");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<std::string>("held");  // the bytes the document holds
    QTest::addColumn<QString>("characters");
    QTest::newRow("UTF-8 LF") << kUtf8 + "\n" + kUtf8 + "\n" << "UTF-8  LF" << kUtf8 + "\n" + kUtf8 + "\n" << "24";
    QTest::newRow("UTF-8 BOM CR") << "\xEF\xBB\xBF" + kUtf8 + "\r" << "UTF-8 (BOM 付き)  CR" << kUtf8 + "\r" << "12";
    QTest::newRow("UTF-16LE BOM CR+LF") << std::string("\xFF\xFE", 2) + kUtf16Le + std::string("\r\0\n\0", 4)
                                        << "UTF-16LE (BOM 付き)  CR+LF" << kUtf8 + "\r\n" << "13";
    QTest::newRow("UTF-16BE BOM LF") << std::string("\xFE\xFF", 2) + kUtf16Be + std::string("\0\n", 2)
                                     << "UTF-16BE (BOM 付き)  LF" << kUtf8 + "\n" << "12";
    QTest::newRow("UTF-16LE CR+LF") << kUtf16Le + std::string("\r\0\n\0", 4) << "UTF-16LE  CR+LF" << kUtf8 + "\r\n"
                                    << "13";
    QTest::newRow("UTF-16BE LF") << std::string("\0\n", 2) + kUtf16Be << "UTF-16BE  LF" << "\n" + kUtf8 << "12";
    QTest::newRow("ISO-2022-JP LF") << kJis + "\n" + kJis + "\n" << "ISO-2022-JP  LF" << kEuc + "\n" + kEuc + "\n"
                                    << "24";
    QTest::newRow("Shift_JIS CR+LF") << kSjis + "\r\n" + kSjis << "Shift_JIS  CR+LF" << kSjis + "\r\n" + kSjis << "24";
    QTest::newRow("EUC-JP LF") << kEuc + "\n" + kEuc + "\n" << "EUC-JP  LF" << kEuc + "\n" + kEuc + "\n" << "24";
    const std::string mixed = "a\r\nb\nc\nd\r";
    QTest::newRow("mixed, mostly LF") << mixed << "Shift_JIS  LF" << mixed << "9";
  }
  void OpensShowsAndSavesBackEachFormat() {
    QFETCH(std::string, file);
    QFETCH(QString, panel);
    QFETCH(std::string, held);
    QFETCH(QString, characters);
    Window w;
    w.OpenDocument(file);
    QCOMPARE(w.Panel(), panel);
    QCOMPARE(w.Text(), QByteArray::fromStdString(held));
    QCOMPARE(w.form->Memo1().text(), characters);
    const QStringList names = panel.split(QStringLiteral("  "));
    QCOMPARE(w.Checked(), QStringList({names[0], names[1], names[0]}));
    std::filesystem::remove(w.File());  // the file is written from the document alone
    w.Run(CommandId::kFileSave1);
    QCOMPARE(ReadFile(w.File()), QByteArray::fromStdString(file));
  }

  void CommandLineArgumentsAndNewDocumentsTakeTheirFormats() {
    const TempFolder folder;
    const std::string file = folder.PathOf("euc.txt");
    TempFolder::Put(file, kEuc + "\r\n");
    Window w(Charset::kUtf8, {file});
    QCOMPARE(w.Panel(), QString("EUC-JP  CR+LF"));
    w.Run(CommandId::kFileNew1);
    QCOMPARE(w.Panel(), QString("UTF-8  LF"));
    QVERIFY(!w.form->FormatMenu(FormatMenuId::kFileReopen).menuAction()->isEnabled());
  }

  // The panel stands at the bar's right end, as wide as its text needs;
  // panel 2 takes what panels 0 and 1 leave.
  void FormatPanelFitsItsText() {
    Window w;
    w.form->resize(900, 300);
    QCoreApplication::processEvents();
    tekpal::StatusBar& bar = w.form->Status();
    QLabel* panel = bar.Panel(tekpal::StatusBar::kFormatPanel);
    QCOMPARE(panel->geometry().right(), bar.width() - 1);
    QLabel* manuscript = bar.Panel(tekpal::StatusBar::kManuscriptPanel);
    QCOMPARE(bar.Panel(2)->geometry(), QRect(375, 0, manuscript->x() - 375, tekpal::StatusBar::kHeight));
    QCOMPARE(manuscript->geometry().right() + 1, panel->x());
    const int text = panel->fontMetrics().horizontalAdvance(panel->text());
    const int grip = bar.findChild<QSizeGrip*>()->width();
    QVERIFY2(panel->contentsRect().width() - 2 * panel->indent() - grip >= text,
             qPrintable(QString::number(panel->width())));
    // A screen reader reads the text as the panel's name, and what it is as its description.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(panel);
    QCOMPARE(accessible->text(QAccessible::Name), QString("Shift_JIS  CR+LF"));
    QCOMPARE(accessible->text(QAccessible::Description), QString("文字コードと改行コード"));
    const int width = panel->width();
    w.form->resize(1000, 300);
    QCoreApplication::processEvents();
    QCOMPARE(panel->width(), width);
    QCOMPARE(bar.Panel(2)->width(), manuscript->x() - 375);
    QCOMPARE(manuscript->geometry().right() + 1, panel->x());
  }

  // Opened, the File menu and its submenus give their items the access keys
  // left free; the highlighted item's hint goes to panel 0.
  void FormatSubmenusTakeFreeAccessKeysAndShowHints() {
    Window w;
    const auto captions = [](QMenu& menu) {
      QMetaObject::invokeMethod(&menu, "aboutToShow");
      QStringList texts;
      for (QAction* action : menu.actions()) {
        if (!action->isSeparator()) texts << action->text();
      }
      return texts;
    };
    QMenu* file = w.form->findChild<QMenu*>("File1");
    QCOMPARE(captions(*file).mid(4, 3), QStringList({"文字コード(&W)", "改行コード(&Y)", "文字コードを指定して開き直す(&Z)"}));
    QCOMPARE(captions(w.form->FormatMenu(FormatMenuId::kFileCharset)),
             QStringList({"UTF-8(&R)", "UTF-8 (BOM 付き)(&S)", "UTF-16LE(&T)", "UTF-16LE (BOM 付き)(&U)", "UTF-16BE(&V)",
                          "UTF-16BE (BOM 付き)(&W)", "Shift_JIS(&X)", "EUC-JP(&Y)", "ISO-2022-JP(&Z)"}));
    QCOMPARE(captions(w.form->FormatMenu(FormatMenuId::kFileLineBreak)), QStringList({"CR+LF(&X)", "LF(&Y)", "CR(&Z)"}));
    QMenu& charsets = w.form->FormatMenu(FormatMenuId::kFileCharset);
    emit file->hovered(charsets.menuAction());
    QCOMPARE(w.form->Status().PanelText(0), QString("この文書の文字コードを変換します。"));
    emit charsets.hovered(w.form->FormatAction(FormatMenuId::kFileCharset, static_cast<std::size_t>(Charset::kEucJp)));
    QCOMPARE(w.form->Status().PanelText(0), QString("この文書を EUC-JP に変換します。"));
    emit w.form->FormatMenu(FormatMenuId::kFileReopen)
        .hovered(w.form->FormatAction(FormatMenuId::kFileReopen, static_cast<std::size_t>(Charset::kUtf16Le)));
    QCOMPARE(w.form->Status().PanelText(0), QString("このファイルを UTF-16LE として開き直します。"));
  }

  void ConvertsToACharsetThatHoldsEveryCharacter() {
    Window w;
    w.OpenDocument(kUtf8 + "\n");
    w.ChooseCharset(Charset::kEucJp);
    QCOMPARE(w.dialogs.Kinds(), QStringList({"open"}));
    QCOMPARE(w.Text(), QByteArray::fromStdString(kEuc + "\n"));
    QCOMPARE(w.Panel(), QString("EUC-JP  LF"));
    QVERIFY(w.form->Document().Modified());
    w.Run(CommandId::kFileSave1);
    QCOMPARE(ReadFile(w.File()), QByteArray::fromStdString(kEuc + "\n"));
    // Between character sets held alike only the file's form changes.
    w.ChooseCharset(Charset::kUtf16BeBom);
    QCOMPARE(w.Text(), QByteArray::fromStdString(kUtf8 + "\n"));
    QVERIFY(w.form->Document().Modified());
    w.Run(CommandId::kFileSave1);
    QCOMPARE(ReadFile(w.File()), QByteArray::fromStdString(std::string("\xFE\xFF", 2) + kUtf16Be + std::string("\0\n", 2)));
  }

  // ISO-2022-JP is held as EUC-JP: typed text goes in as EUC-JP, and the file
  // is written in the mail form.
  void ConvertsToISO2022JPAndWritesTheMailForm() {
    Window w;
    w.OpenDocument(kEuc + "\n");
    w.ChooseCharset(Charset::kIso2022Jp);
    QCOMPARE(w.dialogs.Kinds(), QStringList({"open"}));
    QCOMPARE(w.Panel(), QString("ISO-2022-JP  LF"));
    QCOMPARE(w.Text(), QByteArray::fromStdString(kEuc + "\n"));
    w.form->Document().SetSelectionStart(w.form->Document().Length());
    w.form->Document().Type("a");
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("\xEF\xBD\xB1\xC2\xA5"));  // ｱ¥
    QCoreApplication::sendEvent(&w.form->RichEdit1(), &commit);
    QCOMPARE(w.Text(), QByteArray::fromStdString(kEuc + "\na\x8E\xB1\x5C"));
    w.Run(CommandId::kFileSave1);
    QCOMPARE(ReadFile(w.File()), QByteArray::fromStdString(kJis + "\na\x1B(I1\x1B(B\\"));
    w.ChooseCharset(Charset::kEucJp);  // every byte stays
    QCOMPARE(w.Text(), QByteArray::fromStdString(kEuc + "\na\x8E\xB1\x5C"));
  }

  // JIS X 0212 has no place in ISO-2022-JP: converted only on Yes.
  void ConvertingToISO2022JPAsksAboutJISX0212() {
    Window w;
    w.OpenDocument("\xA4\xA2\n\xA4\xA2\x8F\xB0\xA1\n");  // あ, あ丂
    QCOMPARE(w.Panel(), QString("EUC-JP  LF"));
    w.dialogs.confirmations.push_back(Dialogs::Answer::kYes);
    w.ChooseCharset(Charset::kIso2022Jp);
    QCOMPARE(w.dialogs.shown[1].text, tekpal::Utf8(tekpal::UnrepresentableQuestion(u8"ISO-2022-JP", 1, 1, 2)));
    QCOMPARE(w.Text(), QByteArray("\xA4\xA2\n\xA4\xA2?\n"));
    w.Run(CommandId::kFileSave1);
    QCOMPARE(ReadFile(w.File()), QByteArray("\x1B$B$\"\x1B(B\n\x1B$B$\"\x1B(B?\n"));
  }

  // Characters the target cannot hold: the question says how many and where the
  // first one is (line and column as panel 2 counts them); only Yes converts.
  void UnrepresentableCharactersAreAskedAbout_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("converted");
    QTest::newRow("yes") << static_cast<int>(Dialogs::Answer::kYes) << true;
    QTest::newRow("no") << static_cast<int>(Dialogs::Answer::kNo) << false;
    QTest::newRow("cancel") << static_cast<int>(Dialogs::Answer::kCancel) << false;
  }
  void UnrepresentableCharactersAreAskedAbout() {
    QFETCH(int, answer);
    QFETCH(bool, converted);
    Window w;
    const std::string file = kUtf8 + "\nab" + kSnowman + "c" + kSnowman + "\n";
    w.OpenDocument(file);
    w.dialogs.confirmations.push_back(static_cast<Dialogs::Answer>(answer));
    w.ChooseCharset(Charset::kShiftJis);
    QCOMPARE(w.dialogs.Kinds(), QStringList({"open", "confirm"}));
    QCOMPARE(w.dialogs.shown[1].text, tekpal::Utf8(tekpal::UnrepresentableQuestion(u8"Shift_JIS", 2, 1, 2)));
    QVERIFY(w.dialogs.shown[1].text.contains(QStringLiteral("2 個")));
    QVERIFY(w.dialogs.shown[1].text.contains(QStringLiteral("2 行 2 列")));
    QCOMPARE(w.Text(), QByteArray::fromStdString(converted ? kSjis + "\nab?c?\n" : file));
    QCOMPARE(w.Panel(), converted ? QString("Shift_JIS  LF") : QString("UTF-8  LF"));
    QCOMPARE(w.form->FormatAction(FormatMenuId::kFileCharset, static_cast<std::size_t>(Charset::kUtf8))->isChecked(),
             !converted);
    QCOMPARE(w.form->Document().Modified(), converted);
  }

  void ConvertsEveryLineBreakToOneStyle() {
    Window w;
    w.OpenDocument("a\r\nb\nc\rd");
    QCOMPARE(w.Panel(), QString("Shift_JIS  CR+LF"));
    w.ChooseLineBreak(LineBreak::kLf);
    QCOMPARE(w.Text(), QByteArray("a\nb\nc\nd"));
    QCOMPARE(w.Panel(), QString("Shift_JIS  LF"));
    QVERIFY(w.form->Document().Modified());
    w.form->Document().SetSelectionStart(w.form->Document().Length());
    QTest::keyClick(&w.form->RichEdit1(), Qt::Key_Return);
    QCOMPARE(w.Text(), QByteArray("a\nb\nc\nd\n"));
    w.Run(CommandId::kFileSave1);
    QCOMPARE(ReadFile(w.File()), QByteArray("a\nb\nc\nd\n"));
    w.ChooseLineBreak(LineBreak::kCr);
    QCOMPARE(w.Text(), QByteArray("a\rb\rc\rd\r"));
  }

  void ReopensInTheChosenCharset() {
    Window w;
    w.OpenDocument(kEuc + "\n");
    QCOMPARE(w.Panel(), QString("EUC-JP  LF"));
    w.Reopen(Charset::kShiftJis);
    QCOMPARE(w.Panel(), QString("Shift_JIS  LF"));
    QCOMPARE(w.Text(), QByteArray::fromStdString(kEuc + "\n"));
    QVERIFY(!w.form->Document().Modified());
    QCOMPARE(w.dialogs.Kinds(), QStringList({"open"}));
    // Not valid UTF-16: the open error, and the document stays as it was.
    TempFolder::Put(w.File(), "abc");
    w.Reopen(Charset::kUtf16Le);
    QCOMPARE(w.dialogs.Kinds(), QStringList({"open", "error box"}));
    QCOMPARE(w.Panel(), QString("Shift_JIS  LF"));
    QCOMPARE(w.Text(), QByteArray::fromStdString(kEuc + "\n"));
  }

  // A modified document is asked about as the close query asks: Cancel keeps
  // it, No drops the changes, Yes saves them first.
  void ReopeningAModifiedDocumentAsksFirst_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<std::string>("file");
    QTest::addColumn<std::string>("text");
    QTest::addColumn<QString>("panel");
    const std::string edited = "x" + kSjis;
    QTest::newRow("cancel") << static_cast<int>(Dialogs::Answer::kCancel) << kSjis << edited << "Shift_JIS  CR+LF";
    QTest::newRow("no") << static_cast<int>(Dialogs::Answer::kNo) << kSjis << kSjis << "EUC-JP  LF";
    QTest::newRow("yes") << static_cast<int>(Dialogs::Answer::kYes) << edited << edited << "EUC-JP  LF";
  }
  void ReopeningAModifiedDocumentAsksFirst() {
    QFETCH(int, answer);
    QFETCH(std::string, file);
    QFETCH(std::string, text);
    QFETCH(QString, panel);
    Window w;
    w.OpenDocument(kSjis);
    w.form->Document().Type("x");
    w.dialogs.confirmations.push_back(static_cast<Dialogs::Answer>(answer));
    w.Reopen(Charset::kEucJp);
    QCOMPARE(w.dialogs.Kinds(), QStringList({"open", "confirm"}));
    QCOMPARE(w.dialogs.shown[1].text, tekpal::Utf8(tekpal::CloseQuestion(u8"document.txt")));
    QCOMPARE(w.dialogs.beeps, 1);
    QCOMPARE(ReadFile(w.File()), QByteArray::fromStdString(file));
    QCOMPARE(w.Text(), QByteArray::fromStdString(text));
    QCOMPARE(w.Panel(), panel);
    QCOMPARE(w.form->Document().Modified(), answer == static_cast<int>(Dialogs::Answer::kCancel));
  }

  // New documents take the locale's format until one is chosen for a new
  // document; that one is kept in the settings, also for the next run.
  void NewDocumentsTakeTheLocalesThenTheRememberedFormat_data() {
    QTest::addColumn<Charset>("locale");
    QTest::addColumn<QString>("panel");
    QTest::newRow("UTF-8") << Charset::kUtf8 << "UTF-8  LF";
    QTest::newRow("EUC-JP") << Charset::kEucJp << "EUC-JP  LF";
    QTest::newRow("Shift_JIS") << Charset::kShiftJis << "Shift_JIS  CR+LF";
  }
  void NewDocumentsTakeTheLocalesThenTheRememberedFormat() {
    QFETCH(Charset, locale);
    QFETCH(QString, panel);
    Window w(locale);
    QCOMPARE(w.Panel(), panel);
    w.OpenDocument(kSjis + "\r\n");  // a choice for a named document is not remembered
    w.ChooseLineBreak(LineBreak::kCr);
    w.Run(CommandId::kFileNew1);
    QCOMPARE(w.Panel(), panel);
    w.form->Document().Type("abc");
    QCOMPARE(w.Text(), QByteArray("abc"));
    w.ChooseCharset(locale == Charset::kUtf8 ? Charset::kShiftJis : Charset::kUtf8);
    w.ChooseLineBreak(LineBreak::kCrLf);
    const QString chosen = locale == Charset::kUtf8 ? "Shift_JIS  CR+LF" : "UTF-8  CR+LF";
    QCOMPARE(w.Panel(), chosen);
    w.Run(CommandId::kFileNew1);
    QCOMPARE(w.Panel(), chosen);
    w.Restart();
    w.form->FirstShow();
    QCOMPARE(w.Panel(), chosen);
    w.OpenDocument("plain ASCII\n");  // takes the new documents' character set, and its own line break
    QCOMPARE(w.Panel(), chosen.section(' ', 0, 0) + "  LF");
  }
};

QTEST_MAIN(DocumentFormatTest)
#include "DocumentFormatTest.moc"
