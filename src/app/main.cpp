// Program entry: the application title, the main window and the About box,
// then the message loop, whose start shows the main window; every event is
// dispatched through the main window.
#include <QTimer>
#include <clocale>

#include "About.h"
#include "Application.h"
#include "Locale.h"
#include "LocaleCharset.h"
#include "LogoMain.h"
#include "Messages.h"
#include "NativeName.h"
#include "Pictures.h"
#include "QtDialogs.h"
#include "QtPrinter.h"
#include "Screen.h"
#include "Settings.h"
#include "ToolTipStyle.h"
#include "ToolkitTranslation.h"
#include "Utf8Text.h"
#include "XdgEmail.h"

int main(int argc, char* argv[]) {
  std::setlocale(LC_ALL, "");  // the system's failure descriptions in the user's language
  const tekpal::UserLocale locale = tekpal::LocaleFromEnvironment();
  // A Wayland client cannot place its windows, so the window is centred and
  // put back where it was through XWayland, unless the user chose a platform.
  const bool forceX11 = !qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && qEnvironmentVariableIsSet("WAYLAND_DISPLAY") &&
                        qEnvironmentVariableIsSet("DISPLAY");
  if (forceX11) qputenv("QT_QPA_PLATFORM", "xcb");
  tekpal::Application app(argc, argv);
  if (forceX11) qunsetenv("QT_QPA_PLATFORM");  // not passed on to the programs started from here
  tekpal::InstallToolkitTranslation(QLocale::system());
  QApplication::setApplicationName(tekpal::Utf8(tekpal::kApplicationTitle));
  QGuiApplication::setDesktopFileName(QStringLiteral(TEKPAL_APP_ID));  // the installed desktop entry's ID
  QApplication::setWindowIcon(tekpal::WindowIcon());
  QApplication::setStyle(new tekpal::ToolTipStyle);

  tekpal::QtDialogs dialogs;
  tekpal::QtScreen screen;
  tekpal::QtPrinter printer;
  tekpal::XdgEmail mail;
  // Arguments are taken as the bytes they came as, never converted.
  const std::vector<tekpal::NativePath> arguments(argv + 1, argv + argc);
  TTekpalForm form({dialogs, screen, tekpal::SettingsPath(tekpal::PathOfName(QApplication::applicationFilePath())),
                    locale.leadBytes, tekpal::LocaleCharset(), arguments, printer, mail});
  TAboutBox aboutBox;  // destroyed before the main window
  form.SetAboutBox(&aboutBox);
  QTimer::singleShot(0, &form, &TTekpalForm::FirstShow);
  app.SetDispatcher([&form](const std::function<void()>& handler) { form.Dispatch(handler); });
  const int exitCode = app.exec();
  app.SetDispatcher({});  // the window goes first
  return exitCode;
}
