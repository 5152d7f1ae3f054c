// The document's file changed, deleted or moved by another program while it is
// open: Save asks before writing over a change and says that it creates a file
// that went; the window, when it becomes active, offers to read a change again,
// once for each change.
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "FullDisk.h"
#include "LogoMain.h"
#include "Messages.h"
#include "Utf8Text.h"
#include "WindowFixtures.h"

using tekpal::CommandId;
using tekpal::Dialogs;
using tekpal::FormatText;
using tekpal::FormFixture;
using tekpal::TempFolder;
using tekpal::Utf8;

namespace {

QString Asked(std::u8string_view text) { return Utf8(FormatText(text, {u8"memo.txt"})); }

// A shown window with memo.txt open.
struct Window : FormFixture {
  Window() {
    Show(QSize(600, 300));
    Open("memo.txt", "first line\r\n");
    dialogs.shown.clear();  // the open dialog
  }
  std::string File() const { return Path("memo.txt"); }
  void Append(const std::string& bytes) { std::ofstream(File(), std::ios::app | std::ios::binary) << bytes; }
  // The window loses the activation to another one and gets it back, as
  // when the user comes back from the program that changed the file; false
  // when the look at the file it starts did not end.
  [[nodiscard]] bool Reactivate() {
    QWidget other;
    other.show();
    tekpal::Activate(other);
    QSignalSpy looked(form.get(), &TTekpalForm::fileLookedAt);
    tekpal::Activate(*form);
    return looked.count() > 0 || looked.wait();
  }
  QString Text() const { return QString::fromStdString(form->Document().Text()); }
};

}  // namespace

class ChangedFileTest : public QObject {
  Q_OBJECT

 private slots:
  // Save over a change asks; only Yes writes, and a refused Save keeps the
  // document modified and asks again the next time.
  void SaveAsksBeforeWritingOverAChange() {
    Window w;
    w.form->Document().Type("edited ");
    w.Append("appended elsewhere\r\n");
    w.dialogs.confirmations = {Dialogs::Answer::kNo, Dialogs::Answer::kCancel, Dialogs::Answer::kYes};
    for (int refused = 1; refused <= 2; ++refused) {
      w.Run(CommandId::kFileSave1);
      QCOMPARE(w.dialogs.shown.size(), std::size_t(refused));
      QCOMPARE(w.dialogs.shown.back().kind, QStringLiteral("confirm"));
      QCOMPARE(w.dialogs.shown.back().text, Asked(tekpal::kChangedOverwriteQuestion));
      QCOMPARE(TempFolder::Get(w.File()), "first line\r\nappended elsewhere\r\n");
      QVERIFY(w.form->Document().Modified());
    }
    QCOMPARE(w.dialogs.beeps, 2);
    // Asked about once: coming back to the window does not offer to read it again.
    QVERIFY(w.Reactivate());
    QCOMPARE(w.dialogs.shown.size(), std::size_t(2));
    w.Run(CommandId::kFileSave1);
    QCOMPARE(TempFolder::Get(w.File()), "edited first line\r\n");
    QVERIFY(!w.form->Document().Modified());
    // The file is the document's own again: the next Save, and the activation, ask nothing.
    w.form->Document().Type("x");
    w.Run(CommandId::kFileSave1);
    QVERIFY(w.Reactivate());
    QCOMPARE(w.dialogs.shown.size(), std::size_t(3));
    QCOMPARE(TempFolder::Get(w.File()), "edited xfirst line\r\n");
  }

  // A file deleted or moved away is created again at CurrentFile, after a notice.
  void SaveCreatesAFileThatWentAfterSayingSo_data() {
    QTest::addColumn<bool>("moved");
    QTest::newRow("deleted") << false;
    QTest::newRow("moved away") << true;
  }
  void SaveCreatesAFileThatWentAfterSayingSo() {
    QFETCH(bool, moved);
    Window w;
    w.form->Document().Type("kept ");
    if (moved) {
      std::filesystem::rename(w.File(), w.Path("elsewhere.txt"));
    } else {
      std::filesystem::remove(w.File());
    }
    QVERIFY(w.Reactivate());  // nothing to read again
    QVERIFY(w.dialogs.shown.empty());
    w.Run(CommandId::kFileSave1);
    QCOMPARE(w.dialogs.Kinds(), QStringList{"notice"});
    QCOMPARE(w.dialogs.shown[0].text, Asked(tekpal::kGoneNotice));
    QCOMPARE(TempFolder::Get(w.File()), "kept first line\r\n");
    QCOMPARE(w.form->CurrentFile().Bytes(), w.File());
    QVERIFY(!w.form->Document().Modified());
  }

  // The close query's Yes runs Save: a refused overwrite keeps the window open.
  void ARefusedOverwriteKeepsTheWindowOpen() {
    Window w;
    w.form->Document().Type("edited ");
    w.Append("appended\r\n");
    w.dialogs.confirmations = {Dialogs::Answer::kYes, Dialogs::Answer::kNo};
    QVERIFY(!w.form->close());
    QCOMPARE(w.dialogs.Kinds(), (QStringList{"confirm", "confirm"}));
    QCOMPARE(w.dialogs.shown[1].text, Asked(tekpal::kChangedOverwriteQuestion));
    QCOMPARE(TempFolder::Get(w.File()), "first line\r\nappended\r\n");
  }

  // A change seen on activation is offered to be read again, once; a later
  // change is offered again.
  void ActivationOffersToReadAChangeOnce() {
    Window w;
    w.Append("second line\r\n");
    w.dialogs.confirmations = {Dialogs::Answer::kNo};
    QVERIFY(w.Reactivate());
    QCOMPARE(w.dialogs.Kinds(), QStringList{"confirm"});
    QCOMPARE(w.dialogs.shown[0].text, Asked(tekpal::kChangedReopenQuestion));
    QCOMPARE(w.Text(), QStringLiteral("first line\r\n"));
    QVERIFY(w.Reactivate());
    QCOMPARE(w.dialogs.shown.size(), std::size_t(1));

    w.Append("third line\r\n");
    w.dialogs.confirmations = {Dialogs::Answer::kYes};
    QVERIFY(w.Reactivate());
    QCOMPARE(w.dialogs.shown.size(), std::size_t(2));
    QCOMPARE(w.Text(), QStringLiteral("first line\r\nsecond line\r\nthird line\r\n"));
    QVERIFY(!w.form->Document().Modified());
    QCOMPARE(w.form->CurrentFile().Bytes(), w.File());
    // What was read is the document's file now: nothing more is asked.
    QVERIFY(w.Reactivate());
    w.Run(CommandId::kFileSave1);
    QCOMPARE(w.dialogs.shown.size(), std::size_t(2));
  }

  // With unsaved edits the question says they go; No keeps them, and Save
  // then asks before writing over the change.
  void ActivationWithEditsSaysTheyGo() {
    Window w;
    w.form->Document().Type("edited ");
    w.Append("second line\r\n");
    w.dialogs.confirmations = {Dialogs::Answer::kNo, Dialogs::Answer::kYes};
    QVERIFY(w.Reactivate());
    QCOMPARE(w.dialogs.shown.back().text, Asked(tekpal::kChangedReopenModifiedQuestion));
    QCOMPARE(w.Text(), QStringLiteral("edited first line\r\n"));
    w.Run(CommandId::kFileSave1);
    QCOMPARE(w.dialogs.shown.back().text, Asked(tekpal::kChangedOverwriteQuestion));
    QCOMPARE(TempFolder::Get(w.File()), "edited first line\r\n");

    w.form->Document().Type("again ");
    TempFolder::Put(w.File(), "rewritten elsewhere\r\n");
    w.dialogs.confirmations = {Dialogs::Answer::kYes};
    QVERIFY(w.Reactivate());
    QCOMPARE(w.Text(), QStringLiteral("rewritten elsewhere\r\n"));
    QVERIFY(!w.form->Document().Modified());
  }

  // A save that fails after touching the file (written in place, as a file
  // with a second name is, and cut back to its old bytes on a full disk)
  // leaves no change of another program behind: the next Save asks nothing.
  void AFailedSaveIsNoChangeOfAnotherProgram() {
    Window w;
    const std::string old(40'000, 'o');  // more than the content check reads of it
    TempFolder::Put(w.File(), old);
    std::filesystem::create_hard_link(w.File(), w.Path("second name.txt"));
    w.Choose(CommandId::kFileOpen1, w.File());
    w.form->Document().Type("new ");
    {
      const tekpal::FullDisk full(old.size());
      w.Run(CommandId::kFileSave1);
    }
    QCOMPARE(w.dialogs.Kinds(), (QStringList{"open", "error box"}));
    QCOMPARE(TempFolder::Get(w.File()), old);
    w.Run(CommandId::kFileSave1);
    QCOMPARE(w.dialogs.shown.size(), std::size_t(2));
    QCOMPARE(TempFolder::Get(w.File()), "new " + old);
  }

  // A file only touched (its time changed, its bytes not) is no change.
  void ATouchedFileIsNoChange() {
    Window w;
    const timespec later[2] = {{0, UTIME_OMIT}, {std::time(nullptr) + 60, 0}};
    QCOMPARE(::utimensat(AT_FDCWD, w.File().c_str(), later, 0), 0);
    QVERIFY(w.Reactivate());
    w.form->Document().Type("x");
    w.Run(CommandId::kFileSave1);
    QVERIFY(w.dialogs.shown.empty());
    QCOMPARE(TempFolder::Get(w.File()), "xfirst line\r\n");
  }
};

QTEST_MAIN(ChangedFileTest)
#include "ChangedFileTest.moc"
