#include "XdgEmail.h"

#include <QProcess>
#include <QStandardPaths>

#include "TextCodec.h"

namespace tekpal {

bool XdgEmail::Send(const MailMessage& message) {
  if (!tested_) {
    tested_ = true;
    program_ = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
  }
  if (program_.isEmpty()) return false;
  QString body = FromDocumentBytes(message.body);
  body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QProcess process;
  process.setProgram(program_);
  process.setArguments({QStringLiteral("--utf8"), QStringLiteral("--body"), body});
  process.setStandardInputFile(QProcess::nullDevice());
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  process.start();
  if (!process.waitForFinished(-1)) return false;
  return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

}  // namespace tekpal
