// Running out of memory in a command or an event, through the main window:
// the failing allocation is injected (this program replaces the global
// operator new), on the window's thread or on the thread that indexes a loaded
// text. The error is shown and the document, its name, caption, modified flag
// and display lines stay as they were.
#include <QApplication>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <sstream>

#include "Application.h"
#include "EditArea.h"
#include "FileError.h"
#include "Messages.h"
#include "Utf8Text.h"
#include "WindowFixtures.h"

namespace {

// Allocations of at least gFailFrom bytes (0: none) fail on the main thread
// or on every other one, as gFailOnMainThread says.
std::atomic<std::size_t> gFailFrom{0};
std::atomic<bool> gFailOnMainThread{true};
thread_local bool tMainThread = false;

struct FailingAllocations {
  FailingAllocations(std::size_t from, bool onMainThread) {
    gFailOnMainThread = onMainThread;
    gFailFrom = from;
  }
  ~FailingAllocations() { gFailFrom = 0; }
};

}  // namespace

void* operator new(std::size_t size) {
  const std::size_t from = gFailFrom.load(std::memory_order_relaxed);
  if (from != 0 && size >= from && tMainThread == gFailOnMainThread.load(std::memory_order_relaxed)) {
    throw std::bad_alloc();
  }
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

using tekpal::CommandId;

class OutOfMemoryTest : public QObject {
  Q_OBJECT

  // A window holding a modified document opened from a file, its edit area focused.
  struct Window : tekpal::FormFixture {
    explicit Window(const std::string& typed = "typed ") {
      Show(QSize(400, 300));
      Open("old.txt", "old text\r\n");
      form->Document().Type(typed);
      form->RichEdit1().setFocus();
      QCoreApplication::processEvents();
      text = form->Document().Text();
      caption = form->windowTitle();
      oldFile = form->CurrentFile();
      lines = form->Document().LineTextRowCount();
      lastLine = form->Document().RowStart(lines - 1);
    }
    // The document, its name, caption, modified flag and display lines as they were.
    void VerifyUnchanged() const {
      const tekpal::EditModel& document = form->Document();
      QCOMPARE(document.Text(), text);
      QVERIFY(document.Modified());
      QCOMPARE(form->CurrentFile(), oldFile);
      QCOMPARE(form->windowTitle(), caption);
      QCOMPARE(document.LineTextRowCount(), lines);
      QCOMPARE(document.RowStart(lines - 1), lastLine);
    }

    std::string text;
    QString caption;
    tekpal::NativePath oldFile;
    tekpal::RowIndex lines = 0;
    tekpal::ByteOffset lastLine = 0;
  };

 private slots:
  void initTestCase() { tMainThread = true; }

  void OpeningWithoutMemoryKeepsTheDocument_data() {
    QTest::addColumn<bool>("onMainThread");
    QTest::addColumn<int>("failFrom");
    QTest::addColumn<bool>("reading");
    // A file of 4 MiB: the text takes as much at once, on the window's
    // thread; the file is read on a second thread in pieces of a megabyte
    // and more.
    QTest::newRow("the text") << true << (2 << 20) << false;
    QTest::newRow("reading") << false << (16 << 10) << true;
  }
  void OpeningWithoutMemoryKeepsTheDocument() {
    QFETCH(bool, onMainThread);
    QFETCH(int, failFrom);
    QFETCH(bool, reading);
    Window w;
    constexpr int kLines = (4 << 20) / 2;
    const std::string big = w.Path("big.txt");
    std::ofstream(big, std::ios::binary) << [] {
      std::ostringstream lines;
      for (int i = 0; i < kLines; ++i) lines << "x\n";
      return lines.str();
    }();
    w.dialogs.fileAnswers.push_back(tekpal::FileDialogAnswer{tekpal::NativePath(big), 1});
    {
      const FailingAllocations failing(std::size_t(failFrom), onMainThread);
      w.Run(CommandId::kFileOpen1);
    }
    QCOMPARE(w.dialogs.Kinds(), (QStringList{"open", "open", "error box"}));
    const tekpal::Error failure =
        reading ? tekpal::Error(tekpal::kReadError) : tekpal::FileError(tekpal::kOpenError, tekpal::NativePath(big), ENOMEM);
    QCOMPARE(w.dialogs.shown.back().text, tekpal::Utf8(tekpal::ErrorBoxText(failure.Message())));
    w.VerifyUnchanged();
    if (QTest::currentTestFailed()) return;
    // Saving writes the document to its own file, not the other file's bytes.
    w.Run(CommandId::kFileSave1);
    std::ifstream saved(w.oldFile.Bytes(), std::ios::binary);
    QCOMPARE(std::string(std::istreambuf_iterator<char>(saved), {}), w.text);
    // Once there is memory, the same file opens.
    w.dialogs.fileAnswers.push_back(tekpal::FileDialogAnswer{tekpal::NativePath(big), 1});
    w.Run(CommandId::kFileOpen1);
    QTRY_VERIFY(!w.form->Loading());
    QCOMPARE(w.form->CurrentFile().Bytes(), big);
    QCOMPARE(w.form->Document().Length(), 2 * kLines);
  }

  void AnyCommandWithoutMemoryShowsTheSystemsText() {
    Window w(std::string(1 << 20, 'a'));
    w.form->Document().SelectAll();
    {
      const FailingAllocations failing(512 << 10, true);  // the cut text does not fit
      QTest::keyClick(&w.form->RichEdit1(), Qt::Key_X, Qt::ControlModifier);
    }
    QCOMPARE(w.dialogs.Kinds(), (QStringList{"open", "error box"}));
    QCOMPARE(
        w.dialogs.shown.back().text,
        tekpal::Utf8(tekpal::ErrorBoxText(tekpal::TrimSystemDescription(tekpal::SystemText(std::strerror(ENOMEM))))));
    w.VerifyUnchanged();
  }
  // A re-wrap in a resize, outside any command: the event is dispatched as a command is.
  void AnEventWithoutMemoryShowsTheSystemsText() {
    Window w;
    auto* application = static_cast<tekpal::Application*>(QCoreApplication::instance());
    application->SetDispatcher([&w](const std::function<void()>& handler) { w.form->Dispatch(handler); });
    tekpal::EditArea& area = w.form->RichEdit1();
    {
      const FailingAllocations failing(128 << 10, true);  // a layout's table of advances does not fit
      area.resize(area.size() + QSize(40, 0));
    }
    application->SetDispatcher({});
    QCOMPARE(w.dialogs.Kinds(), (QStringList{"open", "error box"}));
    QCOMPARE(
        w.dialogs.shown.back().text,
        tekpal::Utf8(tekpal::ErrorBoxText(tekpal::TrimSystemDescription(tekpal::SystemText(std::strerror(ENOMEM))))));
    w.VerifyUnchanged();
  }
};

// As QTEST_MAIN, on the program's own application object.
int main(int argc, char** argv) {
  tekpal::Application application(argc, argv);
  application.setAttribute(Qt::AA_Use96Dpi, true);
  OutOfMemoryTest test;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&test, argc, argv);
}
#include "OutOfMemoryTest.moc"
