// The window's frame: layout, commands bound to menus and toolbar, hints,
// tooltips, access keys and the About box.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QSignalSpy>
#include <QToolButton>

#include "About.h"
#include "CounterDisplay.h"
#include "EditArea.h"
#include "Locale.h"
#include "LogoMain.h"
#include "StatusBar.h"
#include "IdleWait.h"
#include "WindowFixtures.h"

using tekpal::CommandId;

namespace {

// Shows the form on construction, so a test can measure widgets and send keys at once. Each test
// that needs the form builds its own Fixture, so a command disabled or renamed in one does not
// reach the next. Button and Menu look widgets up by object name and return null when none
// matches.
struct Fixture : tekpal::FormFixture {
  Fixture() { Show(); }
  QToolButton* Button(const char* name) { return form->findChild<QToolButton*>(name); }
  QMenu* Menu(const char* name) { return form->findChild<QMenu*>(name); }
  QString Panel0() { return form->Status().PanelText(0); }
};

// Maps the top-left corner through all the parents in between, so widgets nested at different
// depths can be compared in one coordinate system. The ancestor must really be a parent of the
// widget, at whatever depth, as mapTo requires.
QRect GeometryIn(QWidget* widget, QWidget* ancestor) {
  return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

}  // namespace

// Qt Test runs each private slot as a test of its own, except the one ending in _data, which
// supplies rows to the slot of the same name.
class WindowShellTest : public QObject {
  Q_OBJECT

 private slots:
  // Within the designed client area, below the menu bar; the window manager's
  // frame decides how much of the outer size that leaves.
  void LayoutAsDesigned() {
    Fixture f;
    // The menu bar's height depends on style and font, so it is added to the 270 pixels the client
    // area must end up with.
    f.form->resize(662, f.form->menuBar()->height() + 270);
    QWidget* client = f.form->centralWidget();
    QCOMPARE(client->size(), QSize(662, 270));
    // The areas stack without a gap: the edit area ends at 30 + 223 = 253, where the status bar
    // begins, and 253 + 17 = 270 is the client's bottom.
    QCOMPARE(GeometryIn(&f.form->RichEdit1(), client), QRect(0, 30, 662, 223));
    QCOMPARE(GeometryIn(&f.form->Status(), client), QRect(0, 253, 662, 17));
    QCOMPARE(GeometryIn(f.form->Status().Panel(0), client), QRect(0, 253, 240, 17));
    QCOMPARE(GeometryIn(f.form->Status().Panel(1), client), QRect(240, 253, 135, 17));
    const int formatWidth = f.form->Status().FormatPanelWidth();
    // Panel 2 keeps room for its text (its designed 75 pixels at least); the
    // manuscript counts get what is left before the format panel.
    const QRect line = GeometryIn(f.form->Status().Panel(2), client);
    QCOMPARE(line.topLeft(), QPoint(375, 253));
    QCOMPARE(line.height(), 17);
    QLabel* panel2 = f.form->Status().Panel(2);
    // The text's width varies with the font, so only a lower bound can be checked here.
    QVERIFY(line.width() >= std::max(75, panel2->fontMetrics().horizontalAdvance(panel2->text())));
    // QRect::right() is left + width - 1, hence the + 1 to reach the next free column. With panel
    // 2 at its minimum of 75, right() is 449, so this panel starts at 450 and takes 662 -
    // formatWidth - 450 pixels.
    QCOMPARE(GeometryIn(f.form->Status().Panel(tekpal::StatusBar::kManuscriptPanel), client),
             QRect(line.right() + 1, 253, 662 - formatWidth - line.right() - 1, 17));
    QCOMPARE(GeometryIn(f.form->Status().Panel(3), client), QRect(662 - formatWidth, 253, formatWidth, 17));
    auto* panel1 = f.form->findChild<QFrame*>("Panel1");
    QCOMPARE(GeometryIn(panel1, client), QRect(314, 2, 147, 22));
    QCOMPARE(f.form->Memo1().geometry(), QRect(2, 2, 95, 18));
    QCOMPARE(f.form->Memo2().geometry(), QRect(95, 2, 50, 18));
  }

  void ToolbarButtonsStandAtTheirPlaces_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("x");
    QTest::addColumn<QString>("tooltip");
    QTest::addColumn<QString>("hint");
    // Buttons are 23 wide, so neighbours in a group stand 23 apart (5, 28, 51). A new group starts
    // 8 pixels after the last button's end: 51 + 23 + 8 = 82.
    QTest::newRow("new") << "ToolButton9" << 5 << "新規 (Ctrl+N)" << "新規に文書を作成します。";
    QTest::newRow("open") << "ToolButton1" << 28 << "開く (Ctrl+O)" << "ファイルを開きます。";
    QTest::newRow("save") << "ToolButton2" << 51 << "保存 (Ctrl+S)" << "現在の文書を保存します。";
    QTest::newRow("send") << "ToolButton7" << 82 << "送信" << "この文書を電子メールで送ります。";
    QTest::newRow("print") << "ToolButton10" << 113 << "印刷 (Ctrl+P)" << "この文書を印刷します。";
    QTest::newRow("undo") << "ToolButton12" << 144 << "レスキュー (Ctrl+U)" << "１回前の操作状態に戻します。";
    QTest::newRow("cut") << "Cut" << 175 << "切り取り (Ctrl+X)" << "選択部分を削除しクリップボードに転送します。";
    QTest::newRow("copy") << "Copy" << 198 << "コピー (Ctrl+C)" << "選択部分をコピーしクリップボードに送ります。";
    QTest::newRow("paste") << "Paste" << 221 << "貼り付け (Ctrl+V)" << "クリップボードの内容をカーソル位置に挿入します。";
    QTest::newRow("replace") << "ToolButton14" << 252 << "検索・置換" << "文字列を検索・置換します。";
    QTest::newRow("select all") << "ToolButton16" << 283 << "全てを選択 (Ctrl+A)" << "この文書の文字列全てを選択状態にします。";
  }
  void ToolbarButtonsStandAtTheirPlaces() {
    QFETCH(QString, name);
    QFETCH(int, x);
    QFETCH(QString, tooltip);
    QFETCH(QString, hint);
    Fixture f;
    QToolButton* button = f.Button(qPrintable(name));
    // Ends the row here if the name finds no button, before the pointer is used.
    QVERIFY(button);
    QCOMPARE(GeometryIn(button, f.form->centralWidget()), QRect(x, 2, 23, 22));
    QCOMPARE(button->toolTip(), tooltip);
    QCOMPARE(button->statusTip(), hint);
    QVERIFY(!button->icon().isNull());
    QCOMPARE(button->toolTipDuration(), 2500);
  }

  void ThePrintButtonHasAPictureButThePrintCommandHasNone() {
    Fixture f;
    QVERIFY(f.form->Action(CommandId::kFilePrint)->icon().isNull());
    // A tool button copies the icon of its default action again whenever that action changes,
    // which would wipe a picture set on the button alone. The check therefore comes after a
    // change.
    f.form->Action(CommandId::kFilePrint)->setText("x");  // any change of the action
    QVERIFY(!f.Button("ToolButton10")->icon().isNull());
  }

  void MenusShareTheCommandsOfTheToolbar() {
    Fixture f;
    QAction* copy = f.form->Action(CommandId::kEditCopy1);
    QVERIFY(f.Menu("Edit1")->actions().contains(copy));
    QVERIFY(f.form->PopupMenu1().actions().contains(copy));
    QCOMPARE(f.Button("Copy")->defaultAction(), copy);
    QCOMPARE(copy->shortcut().toString(), QString("Ctrl+C"));
    // Menu, popup and button hold the same QAction, so switching it once must show on the button
    // without further code.
    copy->setEnabled(false);
    QVERIFY(!f.Button("Copy")->isEnabled());
    copy->setEnabled(true);
    QVERIFY(f.Button("Copy")->isEnabled());
    const QList<QAction*> file = f.Menu("File1")->actions();
    QStringList captions;
    for (QAction* action : file) captions << (action->isSeparator() ? QString("-") : action->text());
    QCOMPARE(captions, QStringList({"新規作成(&N)", "開く(&O)", "上書き保存(&S)", "名前をつけて保存(&A)...", "-",
                                    "文字コード", "改行コード", "文字コードを指定して開き直す", "-", "送信(&D)...", "-",
                                    "印刷(&P)", "原稿用紙で印刷(&G)...", "原稿の文字数(&M)...", "-",
                                    "終了(&X)"}));
  }

  void TheEditMenuGetsAccessKeysWhenItOpens() {
    Fixture f;
    QMenu* edit = f.Menu("Edit1");
    // Raises the signal without opening a popup. The connected code has run when the call returns,
    // so the captions can be read straight away.
    QMetaObject::invokeMethod(edit, "aboutToShow");
    QStringList captions;
    for (QAction* action : edit->actions()) captions << (action->isSeparator() ? QString("-") : action->text());
    QCOMPARE(captions, QStringList({"レスキュー(&X)", "-", "切り取り(&T)", "コピー(&C)", "貼り付け(&P)", "-",
                                    "検索・置換(&Y)", "-", "全てを選択(&Z)"}));
  }

  void AltEOpensTheEditMenuAndYRunsFindAndReplace() {
    Fixture f;
    // Keyboard shortcuts are matched against the active window, so Alt+E could go unheard before
    // this.
    QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
    QTest::keyClick(&f.form->RichEdit1(), Qt::Key_E, Qt::AltModifier);
    QTRY_VERIFY(f.Menu("Edit1")->isVisible());
    // The spy must exist before Y is pressed, or the trigger would be missed.
    QSignalSpy replace(f.form->Action(CommandId::kEditReplace), &QAction::triggered);
    QTest::keyClick(f.Menu("Edit1"), Qt::Key_Y);
    QTRY_COMPARE(replace.count(), 1);
  }

  void MenuHintsGoToPanelZero() {
    Fixture f;
    QMenu* file = f.Menu("File1");
    QMetaObject::invokeMethod(file, "aboutToShow");
    QCOMPARE(f.Panel0(), QString("ファイル関連の機能です。"));
    // The signal is emitted by hand with the action as its argument, and that action decides which
    // hint appears.
    emit file->hovered(f.form->Action(CommandId::kFileExit1));
    QCOMPARE(f.Panel0(), QString("このソフトを終了します。"));
    emit file->hovered(f.form->Action(CommandId::kHelpAbout1));
    QCOMPARE(f.Panel0(), QString("バージョン情報を表示します。"));
    QMetaObject::invokeMethod(file, "aboutToHide");
    QCOMPARE(f.Panel0(), QString());
  }

  // The hint follows the mouse when the program falls idle.
  void HoveringShowsTheLongHintAndTheEditAreaNone() {
    Fixture f;
    // Moves the real pointer instead of sending mouse events. The point is in the widget's own
    // coordinates, its centre by default.
    const auto hover = [](QWidget* widget, std::optional<QPoint> at = std::nullopt) {
      QCursor::setPos(widget->mapToGlobal(at.value_or(widget->rect().center())));
    };
    hover(f.Button("ToolButton9"));
    IDLE_COMPARE(f.Panel0(), QString("新規に文書を作成します。"));
    hover(&f.form->RichEdit1());
    IDLE_COMPARE(f.Panel0(), QString());
    hover(&f.form->Memo1());
    IDLE_COMPARE(f.Panel0(), QString("この文書の総文字(バイト)数を表示しています。"));
    // Panel1 is 147 wide, so x 146 is its last column.
    hover(f.form->findChild<QFrame*>("Panel1"), QPoint(146, 1));  // the counter's bevel: no hint of its own
    IDLE_COMPARE(f.Panel0(), QString());
    // x 78 lies between the save button's end at 51 + 23 = 74 and the send button's start at 82.
    hover(f.form->centralWidget(), QPoint(78, 15));  // a separator
    IDLE_COMPARE(f.Panel0(), QString());
    // Puts a hint back first, so the empty panel expected next shows that it was cleared.
    hover(f.Button("ToolButton9"));
    IDLE_COMPARE(f.Panel0(), QString("新規に文書を作成します。"));
    // x 600 is well past Panel1, which ends at 314 + 147 = 461, and y 15 is above the edit area at
    // 30.
    hover(f.form->centralWidget(), QPoint(600, 15));  // the toolbar's free space
    IDLE_COMPARE(f.Panel0(), QString());
    hover(&f.form->Status());
    IDLE_COMPARE(f.Panel0(), QString());
    QCOMPARE(f.form->Memo1().toolTip(), QString("総文字数"));
    QCOMPARE(f.form->Memo2().toolTip(), QString("表示モード"));
  }

  void AboutBoxClosesOnEnterNotEscAndKeepsItsPlace() {
    TAboutBox box;
    QCOMPARE(box.size(), QSize(252, 177));
    QCOMPARE(box.windowTitle(), QString("バージョン情報"));
    QCOMPARE(box.findChild<QLabel*>("Version")->text(), QString("バージョン　1.3"));
    bool escLeftItOpen = false;
    // ShowModal blocks until the box closes, so the keys are queued beforehand and sent from its
    // event loop.
    QTimer::singleShot(0, &box, [&] {
      QTest::keyClick(&box, Qt::Key_Escape);
      // Kept for a check after ShowModal: a failing QVERIFY in here would leave only the lambda,
      // skip the Return key and keep the box open.
      escLeftItOpen = box.isVisible();
      QTest::keyClick(&box, Qt::Key_Return);
    });
    box.ShowModal();
    QVERIFY(escLeftItOpen);
    QVERIFY(!box.isVisible());
    // Moved while hidden; the second showing must keep this place rather than choose a new one.
    box.move(10, 20);
    QPoint second;
    QTimer::singleShot(0, &box, [&] {
      // Read while the box is on screen, before accept() ends the modal loop.
      second = box.pos();
      box.accept();
    });
    box.ShowModal();
    QCOMPARE(second, QPoint(10, 20));
  }
};

QTEST_MAIN(WindowShellTest)
#include "WindowShellTest.moc"
