// Files that cannot be opened or saved, through the main window: each shows
// its error in the error box, leaves the document, its name, caption and
// modified flag as they were, and the program goes on.
#include <QAction>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "DocumentFile.h"
#include "FileError.h"
#include "LogoMain.h"
#include "Messages.h"
#include "Utf8Text.h"
#include "WindowFixtures.h"

using tekpal::CommandId;
using tekpal::FormFixture;
using tekpal::TempFolder;

namespace {

// What the error box shows for a file that cannot be opened or created.
QString FileErrorBox(std::u8string_view format, const std::string& path, int error) {
  return tekpal::Utf8(tekpal::ErrorBoxText(tekpal::FileError(format, tekpal::NativePath(path), error).Message()));
}

}  // namespace

class FileFailuresTest : public QObject {
  Q_OBJECT

 private slots:
  void BadFilesShowTheOpenErrorAndChangeNothing() {
    const TempFolder scratch;
    const std::string good = scratch.PathOf("good.txt");
    const std::string folder = scratch.PathOf("folder");
    TempFolder::Put(good, "good\r\n");
    std::filesystem::create_directory(folder);
    // The command line: the first argument that cannot be opened ends the opening.
    FormFixture f({.arguments = {good, folder, good + ".never"}});
    f.form->FirstShow();
    QCOMPARE(f.dialogs.Kinds(), QStringList{"error box"});
    QCOMPARE(f.dialogs.shown.back().text, FileErrorBox(tekpal::kOpenError, folder, EISDIR));
    QCOMPARE(f.form->CurrentFile().Bytes(), good);

    const std::string fifo = f.Path("fifo");
    QCOMPARE(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = f.Path("huge.txt");
    TempFolder::Put(huge, "");
    QCOMPARE(::truncate(huge.c_str(), tekpal::MaxFileBytes() + 1), 0);  // sparse
    const struct {
      std::string path;
      int error;
    } bad[] = {{folder, EISDIR}, {fifo, EINVAL}, {"/dev/zero", EINVAL}, {huge, EFBIG}, {f.Path("missing"), ENOENT}};
    f.form->Document().Type("typed");
    const QString caption = f.form->windowTitle();
    for (const auto& b : bad) {
      f.Choose(CommandId::kFileOpen1, b.path);
      QCOMPARE(f.dialogs.shown.back().kind, QString("error box"));
      QCOMPARE(f.dialogs.shown.back().text, FileErrorBox(tekpal::kOpenError, b.path, b.error));
      QCOMPARE(f.form->Document().Text(), std::string("typedgood\r\n"));
      QCOMPARE(f.form->CurrentFile().Bytes(), good);
      QCOMPARE(f.form->windowTitle(), caption);
      QVERIFY(f.form->Document().Modified());
    }

    // Empty, NUL-only and not-UTF-8-named files open like any other.
    for (const auto& [name, bytes] : {std::pair<std::string, std::string>{"empty.txt", ""},
                                      {"nul.txt", std::string(1000, '\0')},
                                      {"\x82\xA0\xFF.txt", "\x82\xA0"}}) {
      TempFolder::Put(f.Path(name), bytes);
      f.Choose(CommandId::kFileOpen1, f.Path(name));
      QCOMPARE(f.form->Document().Text(), bytes);
      QCOMPARE(f.form->CurrentFile().Bytes(), f.Path(name));
      QVERIFY(!f.form->Document().Modified());
    }
    QCOMPARE(f.dialogs.Kinds().count("error box"), 1 + int(std::size(bad)));
  }

  void AFailedSaveKeepsTheDocumentModified() {
    FormFixture f;
    std::filesystem::create_directory(f.Path("sub"));
    const std::string doc = f.Path("sub/doc.txt");
    TempFolder::Put(doc, "old");
    f.Choose(CommandId::kFileOpen1, doc);
    f.form->Document().Type("new ");
    const QString caption = f.form->windowTitle();

    // Save As onto a device that is full and onto a FIFO that nobody reads
    // (each asked to overwrite), and onto a folder.
    f.dialogs.confirmations.push_back(tekpal::Dialogs::Answer::kYes);
    f.Choose(CommandId::kFileSaveAs1, "/dev/full");
    QCOMPARE(f.dialogs.shown.back().text, tekpal::Utf8(tekpal::ErrorBoxText(tekpal::kWriteError)));
    const std::string fifo = f.Path("fifo");
    QCOMPARE(::mkfifo(fifo.c_str(), 0600), 0);
    f.dialogs.confirmations.push_back(tekpal::Dialogs::Answer::kYes);
    f.Choose(CommandId::kFileSaveAs1, fifo);
    QCOMPARE(f.dialogs.shown.back().text, FileErrorBox(tekpal::kCreateError, fifo, EINVAL));
    f.Choose(CommandId::kFileSaveAs1, f.Path("sub"));
    QCOMPARE(f.dialogs.shown.back().text, FileErrorBox(tekpal::kCreateError, f.Path("sub"), EISDIR));
    QCOMPARE(f.form->CurrentFile().Bytes(), doc);
    QCOMPARE(f.form->windowTitle(), caption);
    QVERIFY(f.form->Document().Modified());

    // Its folder gone: Save fails, and so does the save the close query asks for,
    // which keeps the window open.
    std::filesystem::remove_all(f.Path("sub"));
    f.Run(CommandId::kFileSave1);
    QCOMPARE(f.dialogs.shown.back().text, FileErrorBox(tekpal::kCreateError, doc, ENOENT));
    f.dialogs.confirmations.push_back(tekpal::Dialogs::Answer::kYes);
    QVERIFY(!f.form->close());
    QCOMPARE(f.dialogs.shown.back().text, FileErrorBox(tekpal::kCreateError, doc, ENOENT));
    QCOMPARE(f.form->CurrentFile().Bytes(), doc);
    QCOMPARE(f.form->windowTitle(), caption);
    QVERIFY(f.form->Document().Modified());
    QCOMPARE(f.form->Document().Text(), std::string("new old"));
    f.form->Document().SetModified(false);  // lets the window close at the end of the test
  }
};

QTEST_MAIN(FileFailuresTest)
#include "FileFailuresTest.moc"
