#pragma once
// Paths as the user sees and types them: a NativePath shown as a QString, and
// a name from Qt (a file dialog's choice, the program's own path) as a
// NativePath, both in Qt's file-name coding (UTF-8 on Linux; a byte that is
// not part of a UTF-8 character shows as U+FFFD). The one pair of conversions
// between the two, O(length).
#include <QFile>
#include <QString>

#include "NativePath.h"

namespace tekpal {

inline QString NativeName(const NativePath& path) { return QFile::decodeName(QByteArray::fromStdString(path.Bytes())); }

inline NativePath PathOfName(const QString& name) { return NativePath(QFile::encodeName(name).toStdString()); }

}  // namespace tekpal
