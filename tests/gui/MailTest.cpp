// The Send command against a fake xdg-email that the test puts on PATH and
// that records the arguments it was run with, and through the real xdg-email
// to a stand-in mail client.
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "Messages.h"
#include "TextCodec.h"
#include "Utf8Text.h"
#include "WindowFixtures.h"
#include "XdgEmail.h"

using namespace tekpal;

namespace {

// How long a wait on a spawned process may take: a shell script's start under
// the sanitizers on a busy machine can take seconds.
constexpr int kProcessWait = 20000;

// A folder holding a fake xdg-email, which writes each argument followed by a
// NUL to $FAKE_MAIL_LOG and exits with $FAKE_MAIL_EXIT; and PATH set to find it
// first, or to find no xdg-email at all.
class FakeMailCommand {
 public:
  static inline const QList<QByteArray> kNotRun{"(not run)"};

  FakeMailCommand() : savedPath_(qgetenv("PATH")), log_(folder_.filePath(QStringLiteral("arguments"))) {
    QFile script(folder_.filePath(QStringLiteral("bin/xdg-email")));
    QDir(folder_.path()).mkdir(QStringLiteral("bin"));
    QDir(folder_.path()).mkdir(QStringLiteral("empty"));
    script.open(QIODevice::WriteOnly);
    script.write(
        "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$FAKE_MAIL_LOG\"\n"
        "exit \"${FAKE_MAIL_EXIT:-0}\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("FAKE_MAIL_LOG", log_.toLocal8Bit());
    SetExitCode(0);
    SetOnPath(true);
  }
  ~FakeMailCommand() { qputenv("PATH", savedPath_); }

  void SetOnPath(bool onPath) {
    qputenv("PATH", onPath ? folder_.filePath(QStringLiteral("bin")).toLocal8Bit() + ':' + savedPath_
                           : folder_.filePath(QStringLiteral("empty")).toLocal8Bit());
  }
  void SetExitCode(int code) { qputenv("FAKE_MAIL_EXIT", QByteArray::number(code)); }

  // The arguments of the last run since Forget(); kNotRun when it did not run.
  QList<QByteArray> Arguments() const {
    QFile file(log_);
    if (!file.open(QIODevice::ReadOnly)) return kNotRun;
    QList<QByteArray> arguments = file.readAll().split('\0');
    arguments.removeLast();  // after the last terminator
    return arguments;
  }
  void Forget() { QFile::remove(log_); }

 private:
  QTemporaryDir folder_;
  QByteArray savedPath_;
  QString log_;
};

// The one argument xdg-email is given for a body: a mailto URI.
QList<QByteArray> BodyArguments(const QByteArray& body) {
  if (body.isEmpty()) return {"mailto:"};
  return {"mailto:?body=" + body.toPercentEncoding()};
}

// A mail client registered as the desktop's mailto handler in a private
// XDG_DATA_HOME and XDG_CONFIG_HOME, which writes the URI it is started with
// to a file; the real xdg-email finds it as a desktop would.
class StandInMailClient {
 public:
  StandInMailClient() : saved_(Variables()) {
    const QString received = folder_.filePath(QStringLiteral("received"));
    QDir(folder_.path()).mkpath(QStringLiteral("data/applications"));
    QDir(folder_.path()).mkpath(QStringLiteral("config"));
    Write(QStringLiteral("client"), "#!/bin/sh\nprintf '%s' \"$1\" > '" + received.toLocal8Bit() + "'\n", true);
    Write(QStringLiteral("data/applications/standin-mail.desktop"),
          "[Desktop Entry]\nType=Application\nName=Stand-in mail\nExec=" +
              folder_.filePath(QStringLiteral("client")).toLocal8Bit() + " %u\nMimeType=x-scheme-handler/mailto;\n");
    Write(QStringLiteral("config/mimeapps.list"),
          "[Default Applications]\nx-scheme-handler/mailto=standin-mail.desktop\n");
    // A generic desktop with a display, so that xdg-email asks the scheme handler.
    qputenv("XDG_DATA_HOME", folder_.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", folder_.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("DISPLAY", ":9");
    qunsetenv("XDG_CURRENT_DESKTOP");
    qunsetenv("MAILER");
    qputenv("BROWSER", "false");
    received_ = received;
  }
  ~StandInMailClient() {
    for (const auto& [name, value] : saved_) {
      if (value.isNull()) {
        qunsetenv(name);
      } else {
        qputenv(name, value);
      }
    }
  }

  // What the client was started with; null until it ran.
  QByteArray Received() const {
    QFile file(received_);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

 private:
  static std::vector<std::pair<const char*, QByteArray>> Variables() {
    std::vector<std::pair<const char*, QByteArray>> saved;
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "DISPLAY", "XDG_CURRENT_DESKTOP", "MAILER", "BROWSER"}) {
      saved.emplace_back(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
    }
    return saved;
  }
  void Write(const QString& name, const QByteArray& bytes, bool executable = false) {
    QFile file(folder_.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) qWarning("cannot write %s", qPrintable(name));
    file.close();
    if (executable) file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }

  QTemporaryDir folder_;
  std::vector<std::pair<const char*, QByteArray>> saved_;
  QString received_;
};

}  // namespace

Q_DECLARE_METATYPE(std::string)

class MailTest : public QObject {
  Q_OBJECT

 private slots:
  void BodyIsTheLineText_data();
  void BodyIsTheLineText();
  void ScreenWrapPointsBreakTheBody();
  void FailuresShowTheErrorDialog();
  void TheLimitIsOneArgumentOfTheKernel_data();
  void TheLimitIsOneArgumentOfTheKernel();
  void PresenceIsTestedOncePerRun();
  void TheRealXdgEmailHandsOverTheTextIntact_data();
  void TheRealXdgEmailHandsOverTheTextIntact();
};

void MailTest::BodyIsTheLineText_data() {
  QTest::addColumn<std::string>("document");
  QTest::addColumn<QByteArray>("body");
  QTest::newRow("empty document, empty body") << std::string() << QByteArray();
  QTest::newRow("one line without a break") << std::string("abc") << QByteArray("abc\n");
  QTest::newRow("a final break stays one") << std::string("abc\r\n") << QByteArray("abc\n");
  QTest::newRow("empty lines") << std::string("a\r\n\r\nb") << QByteArray("a\n\nb\n");
  QTest::newRow("backslashes stay themselves") << std::string("C:\\new\\table\\c") << QByteArray("C:\\new\\table\\c\n");
  QTest::newRow("Japanese in UTF-8") << ToDocumentBytes(QStringLiteral("日本語\r\nｶﾅ"), Encoding::kShiftJis)
                                     << QStringLiteral("日本語\nｶﾅ\n").toUtf8();
}

// The body reaches xdg-email whole, with no subject, recipients or attachments,
// and the document is not touched.
void MailTest::BodyIsTheLineText() {
  QFETCH(std::string, document);
  QFETCH(QByteArray, body);
  FakeMailCommand fake;
  FormFixture f;
  f.Show(QSize(400, 300));
  f.form->Document().SetText(document);
  f.form->Document().SelectAll();
  f.Run(CommandId::kFileSend1);
  QTRY_COMPARE_WITH_TIMEOUT(fake.Arguments(), BodyArguments(body), kProcessWait);
  QVERIFY(f.dialogs.shown.empty());
  QCOMPARE(f.form->Document().Text(), document);
  QCOMPARE(f.form->Document().SelectionLength(), ByteOffset(document.size()));
  QVERIFY(!f.form->Document().Modified());
}

void MailTest::ScreenWrapPointsBreakTheBody() {
  FakeMailCommand fake;
  FormFixture f;
  f.Show(QSize(400, 300));
  QByteArray paragraph;
  for (int i = 0; i < 30; ++i) paragraph += "word" + QByteArray::number(i) + ' ';
  f.form->Document().SetText(paragraph.toStdString());
  const EditModel& model = f.form->Document();
  QVERIFY(model.LineTextRowCount() > 1);
  QByteArray body;
  for (RowIndex line = 0; line < model.LineTextRowCount(); ++line) {
    body += QByteArray::fromStdString(model.TextRange(model.RowStart(line), model.RowEnd(line))) + '\n';
  }
  f.Run(CommandId::kFileSend1);
  QTRY_COMPARE_WITH_TIMEOUT(fake.Arguments(), BodyArguments(body), kProcessWait);
  QCOMPARE(body.count('\n'), model.LineTextRowCount());
  QCOMPARE(QByteArray(body).replace('\n', ""), paragraph);
}

void MailTest::FailuresShowTheErrorDialog() {
  FakeMailCommand fake;
  FormFixture f;
  f.Show(QSize(400, 300));
  const QString failed = Utf8(kMailFailed);
  f.form->Document().SetText("x");
  fake.SetExitCode(3);  // no mail program configured, or the user cancelled
  f.Run(CommandId::kFileSend1);
  QTRY_COMPARE_WITH_TIMEOUT(f.dialogs.Kinds(), QStringList{"error dialog"}, kProcessWait);
  QCOMPARE(fake.Arguments(), BodyArguments("x\n"));
  QCOMPARE(f.dialogs.shown.back().text, failed);

  // A body past the kernel's limit for one argument: said at once, nothing run.
  fake.SetExitCode(0);
  fake.Forget();
  f.form->Document().SetText(std::string(200 * 1024, 'a'));
  f.Run(CommandId::kFileSend1);
  QCOMPARE(f.dialogs.Kinds(), (QStringList{"error dialog", "error dialog"}));
  QCOMPARE(fake.Arguments(), FakeMailCommand::kNotRun);
  QCOMPARE(f.dialogs.shown.back().text, Utf8(kMailTooLong));

  f.form->Document().SetText("y");  // and the next Send works again
  f.Run(CommandId::kFileSend1);
  QTRY_COMPARE_WITH_TIMEOUT(fake.Arguments(), BodyArguments("y\n"), kProcessWait);
  QCOMPARE(f.dialogs.shown.size(), std::size_t(2));
}

// A text of short lines (none wraps) of four `unit`s each, `encoded` bytes
// long as it goes into a mailto URI (`unitBytes` a unit, "%0A" a line break),
// the last line made up with letters to the exact length.
QString TextEncodedAs(qsizetype encoded, const QString& unit, qsizetype unitBytes) {
  const qsizetype line = 4 * unitBytes + 3;
  qsizetype lines = (encoded - 3) / line;
  if (encoded - lines * line < 3) --lines;
  return (unit.repeated(4) + QStringLiteral("\r\n")).repeated(lines) +
         QString(encoded - lines * line - 3, u'b') + QStringLiteral("\r\n");
}

// The longest URI the kernel passes as one argument is handed over; one byte
// more is too long, whatever the characters.
void MailTest::TheLimitIsOneArgumentOfTheKernel_data() {
  QTest::addColumn<QString>("unit");
  QTest::addColumn<int>("unitBytes");
  QTest::newRow("ASCII") << QStringLiteral("a") << 1;
  QTest::newRow("Japanese, 9 bytes each") << QStringLiteral("あ") << 9;
}

void MailTest::TheLimitIsOneArgumentOfTheKernel() {
  QFETCH(QString, unit);
  QFETCH(int, unitBytes);
  FakeMailCommand fake;
  FormFixture f;
  f.Show(QSize(800, 300));
  const qsizetype longest = XdgEmail::kArgumentLimit - 1;  // its terminating NUL makes the limit
  const QString fitting = TextEncodedAs(longest - 13, unit, unitBytes);  // after "mailto:?body="
  f.form->Document().SetText(ToDocumentBytes(fitting + u'b', Encoding::kShiftJis));
  f.Run(CommandId::kFileSend1);
  QCOMPARE(f.dialogs.Kinds(), QStringList{"error dialog"});
  QCOMPARE(f.dialogs.shown.back().text, Utf8(kMailTooLong));
  f.form->Document().SetText(ToDocumentBytes(fitting, Encoding::kShiftJis));
  f.Run(CommandId::kFileSend1);
  QTRY_COMPARE_WITH_TIMEOUT(fake.Arguments().value(0).size(), longest, kProcessWait);
  QCOMPARE(fake.Arguments(), BodyArguments(QString(fitting).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).toUtf8()));
  QCOMPARE(f.dialogs.shown.size(), std::size_t(1));
}

// The first Send of a run decides whether xdg-email is there, for the rest of the run.
void MailTest::PresenceIsTestedOncePerRun() {
  FakeMailCommand fake;
  {
    FormFixture f;
    f.Show(QSize(400, 300));
    fake.SetOnPath(false);
    f.Run(CommandId::kFileSend1);
    fake.SetOnPath(true);
    f.Run(CommandId::kFileSend1);
    QCOMPARE(fake.Arguments(), FakeMailCommand::kNotRun);
    QCOMPARE(f.dialogs.Kinds(), (QStringList{"error dialog", "error dialog"}));
  }
  FormFixture f;  // a new run
  f.Show(QSize(400, 300));
  f.Run(CommandId::kFileSend1);
  fake.SetOnPath(false);
  fake.Forget();
  f.Run(CommandId::kFileSend1);  // the command found at the first Send still runs
  QTRY_COMPARE_WITH_TIMEOUT(fake.Arguments(), BodyArguments(""), kProcessWait);
  QVERIFY(f.dialogs.shown.empty());
}

void MailTest::TheRealXdgEmailHandsOverTheTextIntact_data() {
  QTest::addColumn<QString>("document");
  QTest::addColumn<QString>("received");  // the body the client finds in its URI
  QTest::newRow("empty: the composer opens empty") << QString() << QString();
  QTest::newRow("yen signs and echo escapes") << QStringLiteral("C:\\new\\table\\c %41 &body=x?\r\n\r\n")
                                              << QStringLiteral("C:\\new\\table\\c %41 &body=x?\n\n");
  QTest::newRow("Japanese") << QStringLiteral("日本語のメモ\r\n２行目") << QStringLiteral("日本語のメモ\n２行目\n");
}

void MailTest::TheRealXdgEmailHandsOverTheTextIntact() {
  QFETCH(QString, document);
  QFETCH(QString, received);
  if (QStandardPaths::findExecutable(QStringLiteral("xdg-email")).isEmpty()) QSKIP("xdg-email is not installed");
  StandInMailClient client;
  FormFixture f;
  f.Show(QSize(400, 300));
  f.form->Document().SetText(ToDocumentBytes(document, Encoding::kShiftJis));
  f.Run(CommandId::kFileSend1);
  QTRY_VERIFY_WITH_TIMEOUT(!client.Received().isNull(), 20000);
  const QByteArray uri = client.Received();
  const QByteArray prefix = received.isEmpty() ? "mailto:" : "mailto:?body=";
  QVERIFY2(uri.startsWith(prefix), uri.constData());
  QCOMPARE(QString::fromUtf8(QByteArray::fromPercentEncoding(uri.mid(prefix.size()))), received);
  QTRY_VERIFY(f.dialogs.shown.empty());
}

QTEST_MAIN(MailTest)
#include "MailTest.moc"
