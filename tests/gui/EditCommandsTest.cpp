// Find and replace through the dialog, the editing commands with their
// availability and toolbar buttons, and the edit area's context menu, in the
// real main window (offscreen). Notices are scripted.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "CounterDisplay.h"
#include "EditArea.h"
#include "StatusBar.h"
#include "QtClipboard.h"
#include "ReplaceDialog.h"
#include "TextCodec.h"
#include "Utf8Text.h"
#include "IdleWait.h"
#include "WindowFixtures.h"

using tekpal::CommandId;
using tekpal::Utf8;

namespace {

// Only interface texts are shown as they are: a document's bytes (char) go through the codec.
template <class Text>
concept ShownAsUtf8 = requires(Text text) { Utf8(text); };
static_assert(ShownAsUtf8<std::u8string> && !ShownAsUtf8<std::string> && !ShownAsUtf8<const char*>);

// Runs `act`; when it opens a popup menu, notes where and closes it.
std::optional<QPoint> PopupOpenedBy(const std::function<void()>& act) {
  std::optional<QPoint> opened;
  QTimer::singleShot(0, [&] {
    if (QWidget* popup = QApplication::activePopupWidget()) {
      opened = popup->pos();
      popup->close();
    }
  });
  act();
  QCoreApplication::processEvents();  // the timer's turn when nothing opened
  return opened;
}

class EditCommandsTest : public QObject {
  Q_OBJECT

  // The window at its designed client width, its edit area focused.
  struct Window : tekpal::FormFixture {
    Window() {
      Show(QSize(662, 300));
      form->RichEdit1().setFocus();
      QCoreApplication::processEvents();
    }
    tekpal::EditModel& Model() { return form->Document(); }
    tekpal::ReplaceDialog& Dialog() { return form->ReplaceDialog1(); }
    QToolButton* Button(const char* name) { return form->findChild<QToolButton*>(name); }
    QString Selection() {
      return QString("%1+%2").arg(Model().SelectionStart()).arg(Model().SelectionLength());
    }
    void OpenDialog(const QString& find, const QString& replace) {
      form->Action(CommandId::kEditReplace)->trigger();
      Dialog().FindField().setText(find);
      Dialog().ReplaceField().setText(replace);
    }
  };

 private slots:
  void init() { QGuiApplication::clipboard()->clear(); }

  // The dialog's corner is the edit area's (left + width div 4, top) in the
  // client area, taken as a point on the screen; it moves only when that point changes.
  void dialogPosition() {
    Window w;
    w.form->move(300, 200);
    QCOMPARE(w.form->RichEdit1().width(), 662);
    w.Model().SetText("abcdef");
    w.Model().SetSelection(2, 5);
    w.form->Action(CommandId::kEditReplace)->trigger();
    QVERIFY(w.Dialog().isVisible());
    QCOMPARE(w.Dialog().pos(), QPoint(165, 30));
    QCOMPARE(w.Selection(), QString("0+0"));

    w.Dialog().move(400, 300);  // dragged by the user
    w.Model().SetSelection(1, 3);
    w.form->Action(CommandId::kEditReplace)->trigger();
    QCOMPARE(w.Dialog().pos(), QPoint(400, 300));
    QCOMPARE(w.Selection(), QString("0+0"));
    QTRY_COMPARE(QApplication::activeWindow(), &w.Dialog());

    w.form->resize(w.form->width() + 200, w.form->height());
    QCOMPARE(w.form->RichEdit1().width(), 862);
    w.form->Action(CommandId::kEditReplace)->trigger();
    QCOMPARE(w.Dialog().pos(), QPoint(215, 30));

    w.Dialog().move(500, 400);
    w.Dialog().reject();  // closed where it stood
    QVERIFY(!w.Dialog().isVisible());
    w.form->Action(CommandId::kEditReplace)->trigger();
    QCOMPARE(w.Dialog().pos(), QPoint(215, 30));
  }

  void dialogButtonsAndFieldLimit() {
    Window w;
    w.form->Action(CommandId::kEditReplace)->trigger();
    tekpal::ReplaceDialog& dialog = w.Dialog();
    QPushButton* actions[] = {&dialog.FindNextButton(), &dialog.ReplaceButton(), &dialog.ReplaceAllButton()};
    for (QPushButton* button : actions) QVERIFY(!button->isEnabled());
    QTest::keyClicks(&dialog.FindField(), "x");
    for (QPushButton* button : actions) QVERIFY(button->isEnabled());
    dialog.FindField().clear();
    for (QPushButton* button : actions) QVERIFY(!button->isEnabled());

    // 255 bytes once encoded: 127 double-byte characters and one more byte.
    QLineEdit& field = dialog.ReplaceField();
    field.insert(QString(130, QChar(0x3042)));  // あ x 130, as a paste
    QCOMPARE(field.text(), QString(127, QChar(0x3042)));
    QTest::keyClicks(&field, "ab");
    QCOMPARE(field.text(), QString(127, QChar(0x3042)) + "a");
    QCOMPARE(dialog.ReplaceText().size(), size_t{255});
    field.setCursorPosition(0);
    QTest::keyClick(&field, Qt::Key_Delete);
    field.insert(Utf8(u8"いう"));  // room for one: the insertion is cut, the text after it stays whole
    QCOMPARE(field.text(), Utf8(u8"い") + QString(126, QChar(0x3042)) + "a");
  }

  // Find Next, Replace and Replace All through the dialog's buttons: the match
  // is selected in the focused edit area, and the notices read exactly.
  void findAndReplace() {
    Window w;
    w.Model().SetText(tekpal::ToDocumentBytes(Utf8(u8"漢字とかな、漢字"), w.Model().TextEncoding()));
    w.OpenDialog(Utf8(u8"漢字"), Utf8(u8"かんじ"));
    QTRY_COMPARE(QApplication::activeWindow(), &w.Dialog());

    QTest::mouseClick(&w.Dialog().FindNextButton(), Qt::LeftButton);
    QCOMPARE(w.Selection(), QString("0+4"));
    QTRY_COMPARE(QApplication::activeWindow(), w.form.get());
    QCOMPARE(QApplication::focusWidget(), &w.form->RichEdit1());
    QVERIFY(w.Dialog().isVisible());

    QTest::mouseClick(&w.Dialog().ReplaceButton(), Qt::LeftButton);
    QCOMPARE(tekpal::FromDocumentBytes(w.Model().Text(), w.Model().TextEncoding()), Utf8(u8"かんじとかな、漢字"));
    QCOMPARE(w.Selection(), QString("14+4"));
    QTest::mouseClick(&w.Dialog().ReplaceButton(), Qt::LeftButton);
    QCOMPARE(w.Selection(), QString("20+0"));
    QCOMPARE(w.dialogs.Kinds(), QStringList{"notice"});
    QCOMPARE(w.dialogs.shown.back().text,
             Utf8(u8"ここから後の文書には、\r\n\r\n『 漢字 』\r\n\r\nは、見つかりません！"));

    w.Dialog().FindField().setText(Utf8(u8"かんじ"));
    w.Dialog().ReplaceField().setText("kanji");
    QTest::mouseClick(&w.Dialog().ReplaceAllButton(), Qt::LeftButton);
    QCOMPARE(tekpal::FromDocumentBytes(w.Model().Text(), w.Model().TextEncoding()), Utf8(u8"kanjiとかな、kanji"));
    QCOMPARE(w.dialogs.shown.back().text,
             Utf8(u8"2  箇所の  『 かんじ 』 を、\r\n\r\n 『 kanji 』 に、置き換えました。"));
    // The status is written once for the whole run, and shows where it ended.
    QCOMPARE(w.form->Memo1().text(), QString("14"));
    QCOMPARE(w.form->Status().PanelText(1), QString(" 14 文字目"));
    w.form->Action(CommandId::kEditUndo)->trigger();
    QCOMPARE(tekpal::FromDocumentBytes(w.Model().Text(), w.Model().TextEncoding()), Utf8(u8"kanjiとかな、kanji"));

    QTest::mouseClick(&w.Dialog().ReplaceAllButton(), Qt::LeftButton);
    QCOMPARE(w.dialogs.shown.back().text,
             Utf8(u8"この文書から　\r\n\r\n『 かんじ 』\r\n\r\nは、発見されませんでした！"));
  }

  // The buttons follow the edit area's selection and the clipboard at once;
  // the commands follow the focused field when the program falls idle.
  void availability() {
    Window w;
    QAction* cut = w.form->Action(CommandId::kEditCut1);
    QAction* copy = w.form->Action(CommandId::kEditCopy1);
    QAction* paste = w.form->Action(CommandId::kEditPaste1);
    w.Model().SetText("12345");
    IDLE_VERIFY(!cut->isEnabled() && !copy->isEnabled() && !paste->isEnabled());
    w.Model().SetSelection(1, 3);
    QVERIFY(w.Button("Cut")->isEnabled() && w.Button("Copy")->isEnabled());
    IDLE_VERIFY(cut->isEnabled() && copy->isEnabled());
    QGuiApplication::clipboard()->setText("clip");
    w.Model().SetSelectionStart(0);
    QVERIFY(w.Button("Paste")->isEnabled() && !w.Button("Cut")->isEnabled() && !w.Button("Copy")->isEnabled());
    IDLE_VERIFY(paste->isEnabled() && !cut->isEnabled());
    QGuiApplication::clipboard()->clear();
    IDLE_VERIFY(!paste->isEnabled());
    w.Model().SetSelectionStart(1);
    QVERIFY(!w.Button("Paste")->isEnabled());

    // A press on a counter display released outside it leaves the focus there.
    w.Model().SetText("abc");
    w.Model().SetSelection(0, 1);
    w.form->RichEdit1().Model().Type("Z");  // an edit for undo: "Zbc"
    tekpal::CounterDisplay& memo = w.form->Memo1();
    QTest::mousePress(&memo, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(&memo, Qt::LeftButton, {}, QPoint(5, 60));
    QCOMPARE(QApplication::focusWidget(), &memo);
    QGuiApplication::clipboard()->setText("clip");
    IDLE_VERIFY(paste->isEnabled() && !cut->isEnabled());
    memo.selectAll();
    IDLE_VERIFY(cut->isEnabled() && copy->isEnabled());
    const QString digits = memo.text();
    QTest::keyClick(&memo, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(memo.text(), digits);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("clip"));
    QTest::keyClick(&memo, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(memo.text(), digits);
    copy->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), digits);
    QCOMPARE(w.Model().Text(), std::string("Zbc"));
    QTest::keyClick(&memo, Qt::Key_U, Qt::ControlModifier);  // undo and select all act on the edit area
    QCOMPARE(w.Model().Text(), std::string("abc"));
    QTest::keyClick(&memo, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(w.Selection(), QString("0+3"));

    // While the dialog is the active window no edit field has the focus.
    w.form->RichEdit1().setFocus();
    w.Model().SetSelection(0, 2);
    w.form->Action(CommandId::kEditReplace)->trigger();
    QTRY_COMPARE(QApplication::activeWindow(), &w.Dialog());
    IDLE_VERIFY(!cut->isEnabled() && !copy->isEnabled() && !paste->isEnabled());
    // A button the selection change enabled does nothing while its command is unavailable.
    w.Model().SetSelection(0, 2);
    QVERIFY(w.Button("Cut")->isEnabled());
    QTest::mouseClick(w.Button("Cut"), Qt::LeftButton);
    QCOMPARE(w.Model().Text(), std::string("abc"));
    QCOMPARE(QGuiApplication::clipboard()->text(), digits);
  }

  void selectAllAndCut() {
    Window w;
    w.Model().SetText("ab\r\n\x82\xA0");
    QTest::keyClick(&w.form->RichEdit1(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(w.Selection(), QString("0+6"));
    QTest::keyClick(&w.form->RichEdit1(), Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(w.Model().Text(), std::string());
    QCOMPARE(tekpal::QtClipboard([] { return tekpal::Encoding::kShiftJis; }).Text(), std::string("ab\r\n\x82\xA0"));
    w.form->Action(CommandId::kEditSelectAll)->trigger();
    QCOMPARE(w.Selection(), QString("0+0"));
    QVERIFY(!w.Button("Cut")->isEnabled() && !w.Button("Copy")->isEnabled());
    QTest::keyClick(&w.form->RichEdit1(), Qt::Key_U, Qt::ControlModifier);
    QCOMPARE(w.Model().Text(), std::string("ab\r\n\x82\xA0"));
  }

  // A right press opens the menu at (Wl + X - 153, Wt + Y - 70), whatever the
  // modifiers; nothing else opens it.
  void contextMenu() {
    Window w;
    w.form->move(250, 180);
    QWidget* text = w.form->RichEdit1().viewport();
    const QPoint corner = w.form->frameGeometry().topLeft();
    for (Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers{}, Qt::KeyboardModifiers{Qt::ShiftModifier},
                                            Qt::KeyboardModifiers{Qt::ControlModifier}}) {
      const auto opened =
          PopupOpenedBy([&] { QTest::mousePress(text, Qt::RightButton, modifiers, QPoint(200, 150)); });
      QTest::mouseRelease(text, Qt::RightButton, modifiers, QPoint(200, 150));
      QCOMPARE(opened, std::optional<QPoint>(corner + QPoint(47, 80)));
    }
    QCOMPARE(w.form->PopupMenu1().actions().size(), 9);
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::MiddleButton}) {
      QCOMPARE(PopupOpenedBy([&] { QTest::mouseClick(text, button, {}, QPoint(200, 150)); }), std::nullopt);
    }
    QCOMPARE(PopupOpenedBy([&] { QTest::keyClick(&w.form->RichEdit1(), Qt::Key_Menu); }), std::nullopt);
    QCOMPARE(PopupOpenedBy([&] { QTest::mouseClick(&w.form->Memo1(), Qt::RightButton); }), std::nullopt);
  }
};

}  // namespace

QTEST_MAIN(EditCommandsTest)
#include "EditCommandsTest.moc"
