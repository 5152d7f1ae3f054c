/*
 * Turns a message into one mailto URI and hands it to a child process, whose signals bring the
 * outcome to the caller's callback. Refusals call it before Send returns. A process stays in
 * running_ until it reports, and the destructor waits for those left.
 */
#include "XdgEmail.h"

#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>

#include "TextCodec.h"

namespace tekpal {

QString MailtoUri(const MailMessage& message) {
  if (message.body.empty()) return QStringLiteral("mailto:");
  QString body = FromDocumentBytes(message.body, message.encoding);
  body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return QStringLiteral("mailto:?body=") + QString::fromLatin1(QUrl::toPercentEncoding(body));
}

XdgEmail::~XdgEmail() {
  for (QProcess* process : running_) {
    // Without this, the wait could run the finish handler, which erases from running_ under this
    // loop.
    process->disconnect();
    process->waitForFinished(5000);
    delete process;
  }
}

void XdgEmail::Send(const MailMessage& message, std::function<void(MailResult)> done) {
  const QString uri = MailtoUri(message);
  // The URI is all ASCII, so characters equal bytes: 131,071 still leaves room for the NUL.
  if (uri.size() >= kArgumentLimit) {
    done(MailResult::kTooLong);
    return;
  }
  if (!tested_) {
    tested_ = true;
    program_ = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
  }
  if (program_.isEmpty()) {
    done(MailResult::kFailed);
    return;
  }
  auto* process = new QProcess;
  running_.push_back(process);
  // Reports once, from whichever of the exit or a start failure comes first.
  auto finish = [this, process, done = std::move(done)](bool handedOver) {
    process->disconnect();
    running_.erase(std::find(running_.begin(), running_.end(), process));
    // Deletion is deferred because this runs inside one of the process's own signals.
    process->deleteLater();
    done(handedOver ? MailResult::kHandedOver : MailResult::kFailed);
  };
  QObject::connect(process, &QProcess::finished, process, [process, finish](int exitCode, QProcess::ExitStatus status) {
    finish(status == QProcess::NormalExit && exitCode == 0);
  });
  QObject::connect(process, &QProcess::errorOccurred, process, [finish](QProcess::ProcessError error) {
    // A crash also raises finished, which reports it; a failed start never does.
    if (error == QProcess::FailedToStart) finish(false);
  });
  process->setProgram(program_);
  process->setArguments({uri});
  process->setStandardInputFile(QProcess::nullDevice());
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  process->start();
}

}  // namespace tekpal
