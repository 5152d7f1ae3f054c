/*
 * Loads Qt's own translation file for a locale and hands it to the application.
 */
#include "ToolkitTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace tekpal {

bool InstallToolkitTranslation(const QLocale& locale) {
  // The application object must exist already: as parent, it deletes the translator.
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

}  // namespace tekpal
