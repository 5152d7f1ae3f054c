#pragma once
// Qt's own texts (the file and print dialogs, the fields' context menus) in
// the user's language, from the translations Qt installs (qtbase_ja.qm for
// Japanese). The program's own texts are not translated: they are Japanese.
#include <QLocale>

namespace tekpal {

// Installs the translation for `locale`'s languages into the application,
// which keeps it; answers whether one was found.
bool InstallToolkitTranslation(const QLocale& locale);

}  // namespace tekpal
