#pragma once
// A main window on scripted boxes and screen, with its settings file in a
// temporary folder, shown offscreen at a given size so the edit area wraps at
// its width.
#include <QAction>
#include <QTemporaryDir>
#include <QTest>

#include "Locale.h"
#include "NativeName.h"
#include "LogoMain.h"
#include "Scripted.h"
#include "ScriptedPrinter.h"
#include "Utf8Text.h"
#include "XdgEmail.h"

namespace tekpal {

// What a main window reaches the system through in a test: scripted boxes
// and screen, a printer that prints nothing, the mail hand-off, and a
// temporary folder holding the settings file.
struct WindowServices {
  std::string Path(const std::string& name) const { return folder.filePath(QString::fromStdString(name)).toStdString(); }
  std::string SettingsPath() const { return Path("tekpal.ini"); }
  TTekpalForm::Services For(std::vector<std::string> arguments = {}) {
    return {dialogs, screen, NativePath(SettingsPath()), LeadBytesOf(932), localeCharset,
            std::vector<NativePath>(arguments.begin(), arguments.end()), printer, mail};
  }

  // A Japanese Shift_JIS locale, as the lead bytes above, unless a test chooses another.
  Charset localeCharset = Charset::kShiftJis;

  QTemporaryDir folder;
  ScriptedDialogs dialogs;
  ScriptedScreen screen;
  ScriptedPrinter printer;
  XdgEmail mail;
};

struct FormFixture {
  FormFixture(Printer& printer, Mail& mail, QSize size = {400, 300})
      : form({dialogs,
              screen,
              PathOfName(folder.filePath(QStringLiteral("tekpal.ini"))),
              LeadBytesOf(932),
              Charset::kShiftJis,
              {},
              printer,
              mail}) {
    form.show();
    // The first activation sets the window's own size, so the test's size comes after it.
    if (!QTest::qWaitForWindowActive(&form)) qWarning("the window was not activated");
    form.resize(size);
    QCoreApplication::processEvents();
  }

  void Trigger(CommandId id) { form.Action(id)->trigger(); }

  // Opens `name` in the temporary folder holding `bytes` through the Open command.
  void Open(const QString& name, const QByteArray& bytes) {
    QFile file(folder.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
      qWarning("cannot write the test file");
    file.close();
    dialogs.fileAnswers.push_back(FileDialogAnswer{PathOfName(file.fileName()), 1});
    Trigger(CommandId::kFileOpen1);
  }

  QTemporaryDir folder;
  ScriptedDialogs dialogs;
  ScriptedScreen screen;
  TTekpalForm form;
};

}  // namespace tekpal
