// The manuscript counts in the window: the status bar's panel for the
// document and for a selection, the same in every character set and
// line-break style, live while typing, and the box with the details, where
// the sheet size chosen is kept for the next run; every box scripted.
#include <QAccessible>
#include <QLabel>
#include <QTest>
#include <algorithm>

#include "EditArea.h"
#include "EncodedText.h"
#include "LogoMain.h"
#include "StatusBar.h"
#include "WindowFixtures.h"

using tekpal::CommandId;
using tekpal::Encoding;

namespace {

// 150 paragraphs of 33 characters (a leading 全角スペース and two closing marks
// that hang in the second row), an empty paragraph and "ab cd": at 20 cells
// 302 rows, 16 sheets; at 40 cells 152 rows, 4 sheets; 4,804 characters
// without line breaks and blanks.
std::string Story(const std::string& lineBreak) {
  std::string paragraph = "\xE3\x80\x80";
  for (int i = 0; i < 30; ++i) paragraph += "\xE3\x81\x82";
  paragraph += "\xE3\x80\x82\xE3\x80\x8D";
  std::string story;
  for (int i = 0; i < 150; ++i) story += paragraph + lineBreak;
  return story + lineBreak + "ab cd" + lineBreak;
}

struct Window : tekpal::FormFixture {
  explicit Window(std::string settings = {}) : FormFixture({.settings = std::move(settings)}) { Show(QSize(800, 400)); }
  QLabel& Panel() const { return *form->Status().Panel(tekpal::StatusBar::kManuscriptPanel); }
  QString PanelText() const { return form->Status().PanelText(tekpal::StatusBar::kManuscriptPanel); }
};

}  // namespace

class ManuscriptCountsTest : public QObject {
  Q_OBJECT

 private slots:
  void SameFiguresInEveryCharacterSetAndLineBreakStyle_data() {
    QTest::addColumn<QByteArray>("bytes");
    for (const char* lineBreak : {"\r\n", "\n", "\r"}) {
      const std::string story = Story(lineBreak);
      QTest::addRow("Shift_JIS %d", int(strlen(lineBreak))) << QByteArray::fromStdString(tekpal::testing::Encoded(story, Encoding::kShiftJis));
      QTest::addRow("EUC-JP %d", int(strlen(lineBreak))) << QByteArray::fromStdString(tekpal::testing::Encoded(story, Encoding::kEucJp));
      QTest::addRow("UTF-8 %d", int(strlen(lineBreak))) << QByteArray::fromStdString(story);
    }
    const QString utf16 = QString::fromStdString(Story("\r\n"));
    QTest::addRow("UTF-16LE") << (QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(utf16.utf16()), utf16.size() * 2));
  }
  void SameFiguresInEveryCharacterSetAndLineBreakStyle() {
    QFETCH(QByteArray, bytes);
    Window w;
    w.Open("story.txt", bytes.toStdString());
    QCOMPARE(w.PanelText(), QString("原稿 16 枚  4,804 字"));
  }

  void ASelectionIsCountedAsATextOfItsOwn() {
    Window w;
    w.Open("story.txt", tekpal::testing::Encoded(Story("\r\n"), Encoding::kShiftJis));
    tekpal::EditModel& model = w.Document();
    model.SetSelection(2, 3 * 68 - 4);  // from the first あ of the first paragraph to the 」 of the third
    QCOMPARE(w.PanelText(), QString("選択 1 枚  95 字"));
    model.SetSelection(68, 3 * 68);  // whole paragraphs
    QCOMPARE(w.PanelText(), QString("選択 1 枚  64 字"));
    model.SelectAll();
    QCOMPARE(w.PanelText(), QString("選択 16 枚  4,804 字"));
    model.SetSelectionStart(0);
    QCOMPARE(w.PanelText(), QString("原稿 16 枚  4,804 字"));
  }

  void TypingAndPastingUpdateThePanelAtOnce() {
    Window w;
    w.Open("story.txt", Story("\n"));
    tekpal::EditModel& model = w.Document();
    model.SetSelectionStart(model.Length());
    QTest::keyClicks(&w.form->RichEdit1(), "x");  // a paragraph of its own after the final line break
    QCOMPARE(w.PanelText(), QString("原稿 16 枚  4,805 字"));
    model.SetSelectionStart(0);
    for (int i = 0; i < 19 * 20 - 303; ++i) model.Type("\n");
    QCOMPARE(w.PanelText(), QString("原稿 19 枚  4,805 字"));
    model.SetSelectionStart(0);  // a new undo step
    model.Type("\n");
    QCOMPARE(w.PanelText(), QString("原稿 20 枚  4,805 字"));
    model.Undo();
    QCOMPARE(w.PanelText(), QString("原稿 19 枚  4,805 字"));
  }

  // A long text is laid out off the window's thread once loaded, the panel
  // blank meanwhile; a key typed before the figures are there is in them.
  void ALongTextIsCountedAfterItsLoadWithTheKeysTypedMeanwhile() {
    std::string text;
    for (int i = 0; i < 100; ++i) text += Story("\n");
    Window w;
    w.Open("long.txt", text);
    w.Document().SetSelectionStart(0);
    QTest::keyClicks(&w.form->RichEdit1(), "x");  // the first paragraph still takes two rows
    QTRY_COMPARE(w.PanelText(), QString("原稿 1,510 枚  480,401 字"));
    Window closed;
    closed.Open("long.txt", text);
    closed.form.reset();  // while its text is being laid out
  }

  // A click on the panel opens the box; the size chosen there is the panel's
  // and the next run's.
  void TheBoxShowsTheDetailsAndKeepsTheSizeChosen() {
    Window w("[Form]\nTop=0\n");
    w.Open("story.txt", Story("\r\n"));
    w.dialogs.chosenSizes.push_back({3, 2});
    QTest::mouseClick(&w.Panel(), Qt::LeftButton);
    QCOMPARE(w.dialogs.Kinds(), QStringList({"open", "manuscript counts"}));
    QCOMPARE(w.dialogs.shown.back().text,
             QString("20×20（400字詰め）|20×10（200字詰め）|40×40（1600字詰め）|40×30（1200字詰め）"));
    QCOMPARE(w.dialogs.counts.size(), 3u);
    const QList<QPair<QString, QString>> expected = {
        {"文字数（改行・空白を含む）", "5,107"}, {"文字数（改行を除く）", "4,955"}, {"文字数（改行・空白を除く）", "4,804"},
        {"全角文字", "4,950"},                    {"半角文字", "5"},                  {"段落", "152"},
        {"行", "302"},                            {"原稿用紙", "16 枚（最後の 1 枚は 2 行）"}};
    QCOMPARE(w.dialogs.counts[0].heading, QString("文書全体"));
    QCOMPARE(w.dialogs.counts[0].details, expected);
    QCOMPARE(w.dialogs.counts[1].details.back().second, QString("6 枚（最後の 1 枚は 2 行）"));  // 40 × 30
    QCOMPARE(w.dialogs.counts[2].details.back().second, QString("4 枚（最後の 1 枚は 32 行）"));  // 40 × 40
    QCOMPARE(w.PanelText(), QString("原稿 4 枚  4,804 字"));
    QVERIFY(tekpal::TempFolder::Get(w.SettingsPath()).find("[Manuscript]\nSheetSize=40x40\n") != std::string::npos);
    w.Restart();
    w.Show();
    w.Open("story.txt", Story("\r\n"));
    QCOMPARE(w.PanelText(), QString("原稿 4 枚  4,804 字"));
    // The command opens the same box, for the selection while there is one.
    w.Document().SetSelection(0, 5);
    w.Run(CommandId::kFileManuscriptCounts1);
    QCOMPARE(w.dialogs.counts.back().heading, QString("選択範囲"));
    QCOMPARE(w.dialogs.counts.back().details[2].second, QString("1"));
  }

  // Read whole, also where the window is too narrow to show it whole.
  void AScreenReaderReadsThePanel() {
    Window w;
    w.Open("story.txt", Story("\n"));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&w.Panel());
    QCOMPARE(accessible->text(QAccessible::Name), QString("原稿 16 枚  4,804 字"));
    QCOMPARE(accessible->text(QAccessible::Description), QString("原稿用紙の枚数と、改行と空白を除いた文字数"));
    // Room for half of it: panel 2 keeps what its text needs.
    QLabel* line = w.form->Status().Panel(2);
    const int lineSlack = line->width() - std::max(tekpal::StatusBar::kLinePanelWidth,
                                                   line->fontMetrics().horizontalAdvance(line->text()) + 12);
    w.form->resize(w.form->width() - lineSlack - w.Panel().width() / 2, 300);
    QCoreApplication::processEvents();
    QVERIFY2(w.Panel().text().endsWith(u'…'), qPrintable(w.Panel().text()));
    QCOMPARE(w.Panel().toolTip(), QString("原稿 16 枚  4,804 字"));
    QCOMPARE(accessible->text(QAccessible::Name), QString("原稿 16 枚  4,804 字"));
    QCOMPARE(w.form->Status().PanelText(tekpal::StatusBar::kManuscriptPanel), QString("原稿 16 枚  4,804 字"));
  }
};

QTEST_MAIN(ManuscriptCountsTest)
#include "ManuscriptCountsTest.moc"
