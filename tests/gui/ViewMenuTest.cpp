// The View menu in the main window: where it stands, what it remembers, and
// what its commands do to the edit area and leave alone.
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <string>

#include "CounterDisplay.h"
#include "EditArea.h"
#include "IdleWait.h"
#include "LogoMain.h"
#include "StatusBar.h"
#include "StatusTexts.h"
#include "TextCodec.h"
#include "Utf8Text.h"
#include "WindowFixtures.h"

using tekpal::CommandId;
using tekpal::FormFixture;
using tekpal::RowIndex;

namespace {

std::string Sjis(const char* utf8) {
  return tekpal::ToDocumentBytes(QString::fromUtf8(utf8), tekpal::Encoding::kShiftJis);
}

// `count` paragraphs of a novel's first lines, opened in the window shown at `size`.
std::string OpenParagraphs(FormFixture& f, QSize size, int count) {
  f.Show(size);
  std::string text;
  for (int i = 0; i < count; ++i) text += Sjis("吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。\r\n");
  f.Open("cat.txt", text);
  return text;
}

QStringList Captions(const QList<QAction*>& actions) {
  QStringList captions;
  for (const QAction* action : actions) captions << (action->isSeparator() ? QString("-") : action->text());
  return captions;
}

// Whether the caret's row lies wholly inside the edit area.
bool CaretInView(tekpal::EditArea& area) {
  const RowIndex row = area.Model().RowFromOffset(area.Model().Caret());
  const int across = area.Vertical() ? area.viewport()->width() : area.viewport()->height();
  const int rows = across / area.Measurer().LineHeight();
  return row >= area.TopRow() && row < area.TopRow() + rows;
}

void CtrlWheel(tekpal::EditArea& area, int delta, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
  const QPointF at(10, 10);
  QWheelEvent wheel(at, area.viewport()->mapToGlobal(at), {}, {0, delta}, Qt::NoButton, modifiers, Qt::NoScrollPhase,
                    false);
  QCoreApplication::sendEvent(area.viewport(), &wheel);
}

}  // namespace

class ViewMenuTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { QGuiApplication::clipboard()->clear(); }

  void theViewMenuStandsAfterTheEditMenu() {
    FormFixture f;
    f.Show();
    QStringList titles = Captions(f.form->menuBar()->actions());
    QCOMPARE(titles, QStringList({"ファイル(&F)", "編集(&E)", "表示(&V)", "ヘルプ(&H)"}));
    auto* view = f.form->findChild<QMenu*>("View1");
    QVERIFY(view);
    QMetaObject::invokeMethod(view, "aboutToShow");
    QCOMPARE(f.form->Status().PanelText(0), QString("表示関連の機能です。"));
    QCOMPARE(Captions(view->actions()),
             QStringList({"縦書き(&T)", "記号を表示(&M)", "-", "拡大(&I)", "縮小(&O)", "標準の大きさ(&R)"}));
    QVERIFY(f.form->Action(CommandId::kViewVertical1)->isCheckable());
    QVERIFY(!f.form->Action(CommandId::kViewVertical1)->isChecked());
    QVERIFY(f.form->Action(CommandId::kViewMarks1)->isCheckable());
    QVERIFY(!f.form->Action(CommandId::kViewMarks1)->isChecked());
    QCOMPARE(f.form->Action(CommandId::kViewZoomIn1)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Plus));
    QCOMPARE(f.form->Action(CommandId::kViewZoomOut1)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Minus));
    QCOMPARE(f.form->Action(CommandId::kViewZoomReset1)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_0));
    emit view->hovered(f.form->Action(CommandId::kViewZoomIn1));
    QCOMPARE(f.form->Status().PanelText(0), QString("文字を大きく表示します。"));
  }

  // Each change is written as it is made, so the next run starts with it.
  void marksVerticalAndZoomAreRememberedAcrossARestart() {
    FormFixture f;
    f.Show();
    QCOMPARE(f.form->RichEdit1().Zoom(), 100);
    f.Run(CommandId::kViewVertical1);
    QVERIFY(f.form->RichEdit1().Vertical());
    f.Restart();
    QVERIFY(f.form->Action(CommandId::kViewVertical1)->isChecked());
    QVERIFY(f.form->RichEdit1().Vertical());
    f.Run(CommandId::kViewVertical1);
    f.Restart();
    QVERIFY(!f.form->RichEdit1().Vertical());
    f.Run(CommandId::kViewMarks1);
    f.Run(CommandId::kViewZoomIn1);
    f.Run(CommandId::kViewZoomIn1);
    QVERIFY(f.form->RichEdit1().MarksShown());
    QCOMPARE(f.form->RichEdit1().Zoom(), 150);
    f.Restart();
    QVERIFY(f.form->Action(CommandId::kViewMarks1)->isChecked());
    QVERIFY(f.form->RichEdit1().MarksShown());
    QCOMPARE(f.form->RichEdit1().Zoom(), 150);
    f.Run(CommandId::kViewMarks1);
    f.Run(CommandId::kViewZoomReset1);
    f.Restart();
    QVERIFY(!f.form->Action(CommandId::kViewMarks1)->isChecked());
    QVERIFY(!f.form->RichEdit1().MarksShown());
    QCOMPARE(f.form->RichEdit1().Zoom(), 100);
  }

  void aStoredZoomOutsideTheStepsStartsAtTheDesignedSize() {
    FormFixture f({.settings = "[View]\nMarks=1\nZoom=1000\n"});
    QVERIFY(f.form->RichEdit1().MarksShown());
    QCOMPARE(f.form->RichEdit1().Zoom(), 100);
    QCOMPARE(f.form->RichEdit1().Measurer().Font().pixelSize(), tekpal::EditArea::kDesignedPixelSize);
  }

  // The keys, and Ctrl with the wheel a notch at a time, walk the steps and stop at the ends.
  void keysAndTheWheelZoomInSteps() {
    FormFixture f;
    f.Show();
    tekpal::EditArea& area = f.form->RichEdit1();
    QTest::keyClick(&area, Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(area.Zoom(), 125);
    QTest::keyClick(&area, Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(&area, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(area.Zoom(), 75);
    QTest::keyClick(&area, Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(area.Zoom(), 100);
    CtrlWheel(area, 60);
    QCOMPARE(area.Zoom(), 100);  // half a notch
    CtrlWheel(area, 60);
    QCOMPARE(area.Zoom(), 125);
    CtrlWheel(area, -120 * 20);
    QCOMPARE(area.Zoom(), 50);
    CtrlWheel(area, 120 * 20);
    QCOMPARE(area.Zoom(), 400);
    CtrlWheel(area, -120, Qt::NoModifier);  // scrolls, no zoom
    QCOMPARE(area.Zoom(), 400);
    QVERIFY(f.Document().Text().empty());  // no key typed anything
    QVERIFY(tekpal::TempFolder::Get(f.SettingsPath()).find("Zoom=400") != std::string::npos);
  }

  // The rows follow the font's size, and the caret stays where it can be seen.
  void zoomRewrapsAndKeepsTheCaretInView() {
    FormFixture f;
    const std::string text = OpenParagraphs(f, QSize(500, 300), 60);
    tekpal::EditArea& area = f.form->RichEdit1();
    const RowIndex rows = f.Document().RowCount();
    QTest::keyClick(&area, Qt::Key_End, Qt::ControlModifier);
    const QString line = f.form->Status().PanelText(2);
    for (int i = 0; i < 4; ++i) {
      f.Run(CommandId::kViewZoomIn1);
      QVERIFY(CaretInView(area));
    }
    QVERIFY(f.Document().RowCount() > rows);
    // The caret's line panel counts the new rows.
    QVERIFY(f.form->Status().PanelText(2) != line);
    QCOMPARE(f.form->Status().PanelText(2), tekpal::Utf8(tekpal::LinePanelText(f.Document().RowCount() - 1, 0)));
    f.Document().SetSelectionStart(text.size() / 2);
    area.ScrollCaretIntoView();
    for (int i = 0; i < 8; ++i) {
      f.Run(CommandId::kViewZoomOut1);
      QVERIFY(CaretInView(area));
    }
    QCOMPARE(area.Zoom(), 50);
    QCOMPARE(f.Document().RowCount(), 61);  // every paragraph fits one row now
    f.Run(CommandId::kViewZoomReset1);
    QCOMPARE(f.Document().RowCount(), rows);
  }

  // Written vertically, a column is a display line: the caret's line panel
  // and Ctrl+End count columns, wrapped at the area's height, and switching
  // keeps the selection and brings the caret into view.
  void columnsAreTheDisplayLinesOfVerticalText() {
    FormFixture f;
    OpenParagraphs(f, QSize(600, 300), 40);
    tekpal::EditArea& area = f.form->RichEdit1();
    const RowIndex rows = f.Document().RowCount();
    QTest::keyClick(&area, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(&area, Qt::Key_Home, Qt::ShiftModifier);
    const tekpal::ByteOffset anchor = f.Document().Anchor(), caret = f.Document().Caret();
    f.Run(CommandId::kViewVertical1);
    QCOMPARE(f.Document().Anchor(), anchor);
    QCOMPARE(f.Document().Caret(), caret);
    QVERIFY(CaretInView(area));
    QVERIFY(f.Document().RowCount() > rows);  // the columns are shorter than the rows were
    QTest::keyClick(&area, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(f.form->Status().PanelText(2), tekpal::Utf8(tekpal::LinePanelText(f.Document().RowCount() - 1, 0)));
    QTRY_VERIFY(area.horizontalScrollBar()->isVisible());
    QVERIFY(!area.verticalScrollBar()->isVisible());
    QTest::keyClick(&area, Qt::Key_Home, Qt::ControlModifier);
    QVERIFY(CaretInView(area));
    f.Run(CommandId::kViewVertical1);
    QCOMPARE(f.Document().RowCount(), rows);
    QVERIFY(CaretInView(area));
  }

  // With the marks shown the text, its count, what is copied and what is
  // printed are those without them.
  void marksAreNeitherCopiedNorCountedNorPrinted() {
    FormFixture f;
    f.Show();
    const std::string text = Sjis("全角　空白\tタブ\r\n終わり");
    f.Open("marks.txt", text);
    const QString counted = f.form->Memo1().text();
    const RowIndex rows = f.Document().RowCount();
    f.Run(CommandId::kViewMarks1);
    QVERIFY(f.form->RichEdit1().MarksShown());
    f.Run(CommandId::kEditSelectAll);
    QCOMPARE(f.form->Memo1().text(), counted);
    QCOMPARE(f.Document().RowCount(), rows);
    tekpal::Activate(*f.form);
    IDLE_VERIFY(f.form->Action(CommandId::kEditCopy1)->isEnabled());
    f.Run(CommandId::kEditCopy1);
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QString::fromUtf8("全角　空白\tタブ\n終わり"));  // the desktop's line breaks
    f.printer.answers = {true};
    f.Run(CommandId::kFilePrint);
    QCOMPARE(f.printer.printed, QString::fromUtf8("全角　空白\tタブ\r\n終わり\r\n"));
    QCOMPARE(f.Document().Text(), text);
  }
};

QTEST_MAIN(ViewMenuTest)
#include "ViewMenuTest.moc"
