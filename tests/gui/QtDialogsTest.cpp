// The boxes the program shows with Qt, looked at while they are open: their
// text is shown as it stands, never read as markup. Every label of the
// program's own dialogs is the same.
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>

#include "About.h"
#include "QtDialogs.h"
#include "ReplaceDialog.h"

using tekpal::QtDialogs;

namespace {

struct OpenBox {
  QString title;
  Qt::TextFormat format = Qt::AutoText;
  Qt::TextFormat labelFormat = Qt::AutoText;
  QString text;
};

// Runs `show`, which opens a modal box; notes the box and closes it.
OpenBox Inspect(const std::function<void()>& show) {
  OpenBox seen;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    poll.stop();
    seen.title = box->windowTitle();
    seen.format = box->textFormat();
    if (const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) seen.labelFormat = label->textFormat();
    seen.text = box->text();
    box->done(0);
  });
  poll.start(0);
  show();
  return seen;
}

}  // namespace

class QtDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  void BoxesShowPlainText_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("error box") << 0;
    QTest::newRow("error dialog") << 1;
    QTest::newRow("notice") << 2;
    QTest::newRow("confirmation") << 3;
  }
  void BoxesShowPlainText() {
    QFETCH(int, kind);
    QtDialogs dialogs;
    const QString text = QStringLiteral("<i>x.txt</i> を <br> から <br /> に置換しました。");
    const std::function<void()> shows[] = {
        [&] { dialogs.ShowErrorBox(text); },
        [&] { dialogs.ShowErrorDialog(text); },
        [&] { dialogs.ShowNotice(text); },
        [&] { QCOMPARE(dialogs.Confirm(text), tekpal::Dialogs::Answer::kCancel); },
    };
    const OpenBox box = Inspect(shows[kind]);
    QVERIFY(!box.title.isEmpty());
    QCOMPARE(box.format, Qt::PlainText);
    QCOMPARE(box.labelFormat, Qt::PlainText);
    QCOMPARE(box.text, text);
  }

  void DialogLabelsShowPlainText() {
    TAboutBox about;
    QWidget parent;
    tekpal::ReplaceDialog replace(&parent, [] { return tekpal::Encoding::kShiftJis; });
    int labels = 0;
    for (const QWidget* dialog : {static_cast<QWidget*>(&about), static_cast<QWidget*>(&replace)}) {
      for (const QLabel* label : dialog->findChildren<QLabel*>()) {
        if (label->text().isEmpty()) continue;  // a picture
        QCOMPARE(label->textFormat(), Qt::PlainText);
        ++labels;
      }
    }
    QVERIFY(labels > 2);
  }
};

QTEST_MAIN(QtDialogsTest)
#include "QtDialogsTest.moc"
