#pragma once
// The windows the tests drive, shown offscreen: the main window on scripted
// services, and an edit area alone.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "EditArea.h"
#include "Locale.h"
#include "LogoMain.h"
#include "Scripted.h"
#include "ScriptedPrinter.h"
#include "TempFolder.h"
#include "XdgEmail.h"

namespace tekpal {

// Makes a shown top-level window the active one and waits until it is.
inline void Activate(QWidget& window) {
  QApplication::setActiveWindow(&window);
  if (!QTest::qWaitForWindowActive(&window)) qWarning("the window was not activated");
}

// How a test's main window starts; every field has the usual value unless set.
struct WindowSetup {
  std::vector<std::string> arguments{};  // the command line, opened by the first show
  std::string settings{};                // the settings file the window starts on; none when empty
  Charset localeCharset = Charset::kShiftJis;  // a Japanese Shift_JIS locale, as the lead bytes
  std::optional<QRect> virtualDesktop{};  // the scripted screen's unless given
  Printer* printer = nullptr;           // a printer of the test's own; the scripted one when null
  TTekpalForm::OpenFile openFile{};     // the files' own unless given
};

// The main window, not yet shown, over what it reaches the system through:
// scripted boxes and screen, a printer, the mail hand-off, and a temporary
// folder holding the settings file (and any file a test puts there).
struct FormFixture {
  explicit FormFixture(WindowSetup setup = {})
      : localeCharset_(setup.localeCharset), printer_(setup.printer ? *setup.printer : printer),
        openFile_(std::move(setup.openFile)) {
    if (!setup.settings.empty()) TempFolder::Put(SettingsPath(), setup.settings);
    if (setup.virtualDesktop) screen.virtualDesktop = *setup.virtualDesktop;
    form = std::make_unique<TTekpalForm>(Services(std::move(setup.arguments)));
  }

  std::string Path(const std::string& name) const { return folder.PathOf(name); }
  std::string SettingsPath() const { return Path("tekpal.ini"); }

  // The program's first show, the window active; then, when given, the client
  // area at `size`, so the edit area wraps at its width. The first activation
  // sets the window's own size, so the test's size comes after it.
  void Show(std::optional<QSize> size = std::nullopt) {
    form->FirstShow();
    Activate(*form);
    if (!size) return;
    form->resize(*size);
    QCoreApplication::processEvents();
  }
  // Closes the window, which writes its settings, and starts a new one over
  // the same services.
  void Restart() {
    form.reset();
    form = std::make_unique<TTekpalForm>(Services());
  }

  EditModel& Document() { return form->Document(); }
  void Run(CommandId id) { form->Action(id)->trigger(); }
  // Runs `command`, its file dialog answered with `path`.
  void Choose(CommandId command, const std::string& path) {
    dialogs.fileAnswers.push_back(FileDialogAnswer{NativePath(path), 1});
    Run(command);
  }
  // Opens `name` in the temporary folder holding `bytes` through the Open command.
  void Open(const std::string& name, const std::string& bytes) {
    TempFolder::Put(Path(name), bytes);
    Choose(CommandId::kFileOpen1, Path(name));
  }

  TempFolder folder;
  ScriptedDialogs dialogs;
  ScriptedScreen screen;
  ScriptedPrinter printer;
  XdgEmail mail;
  std::unique_ptr<TTekpalForm> form;  // last: closed before the services it uses

 private:
  TTekpalForm::Services Services(std::vector<std::string> arguments = {}) {
    return {dialogs,        screen, NativePath(SettingsPath()), LeadBytesOf(932), localeCharset_,
            std::vector<NativePath>(arguments.begin(), arguments.end()), printer_, mail, openFile_};
  }

  Charset localeCharset_;
  Printer& printer_;
  TTekpalForm::OpenFile openFile_;
};

// A focused edit area holding a text, caret placed, alone in a top-level
// window or above a line edit that can take the focus from it.
struct EditAreaFixture {
  explicit EditAreaFixture(const std::string& text, ByteOffset caret = 0, QSize size = {320, 200},
                           bool withField = false) {
    window.resize(size);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    area = new EditArea(LeadBytesOf(932), &window);
    layout->addWidget(area);
    if (withField) {
      field = new QLineEdit(&window);
      layout->addWidget(field);
    }
    window.show();
    area->setFocus();
    Activate(window);
    area->Model().SetText(text);
    area->Model().SetSelectionStart(caret);
  }
  EditModel& Model() { return area->Model(); }
  // The point in the text area where the character at `pos` begins.
  QPoint PointAt(ByteOffset pos) {
    const auto line = Model().RowFromOffset(pos);
    return {EditArea::kMargin + Model().XFromOffset(line, pos),
            static_cast<int>(line - area->TopRow()) * area->Measurer().LineHeight() + 4};
  }

  QWidget window;
  EditArea* area = nullptr;
  QLineEdit* field = nullptr;  // when asked for
};

}  // namespace tekpal
