// The edit area in a real (offscreen) widget: keys, mouse, input methods, the
// clipboard and painting, against the bytes the model ends up holding.
#include <QAction>
#include <QClipboard>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>
#include <memory>
#include <string>

#include "EditArea.h"
#include "Locale.h"
#include "QtClipboard.h"
#include "CharBoundaries.h"
#include "TextCodec.h"
#include "Utf8Text.h"
#include "WindowFixtures.h"

using namespace std::string_literals;
using tekpal::ByteOffset;
using tekpal::EditArea;

// The data tables below use these types as columns, and QTest passes column values through Qt's
// metatype system. The macro has to stand at global scope, so it comes before the unnamed
// namespace.
Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(tekpal::Encoding)
Q_DECLARE_METATYPE(tekpal::LineBreak)

namespace {

using Fixture = tekpal::EditAreaFixture;

// This goes through the codec itself, so a text built here cannot prove the codec right. Where the
// conversion is what is tested, the expected bytes are written out as literals.
std::string Sjis(const char* utf8) { return tekpal::ToDocumentBytes(QString::fromUtf8(utf8), tekpal::Encoding::kShiftJis); }

// Key presses carrying `text`, one character each, as a keyboard layout sends them.
void TypeText(QWidget* target, const QString& text) {
  // The key code is left unknown, so the area can learn what was typed only from the event's text.
  // The loop runs over UTF-16 units: a character beyond the BMP would arrive as two presses.
  for (QChar c : text) QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Asks as the platform's input method would, through the focus object, so the area must hold the
// focus when this is called.
QVariant Query(Qt::InputMethodQuery query) {
  QInputMethodQueryEvent event(query);
  QCoreApplication::sendEvent(QGuiApplication::focusObject(), &event);
  return event.value(query);
}

// Sets the preedit and the commit in one event, and an empty preedit ends the composition. Qt
// counts `replaceStart` from the caret in UTF-16 units, so -1 with a length of 1 names the unit
// just before the caret.
void SendInputMethod(QWidget* target, const QString& preedit, const QString& commit, int replaceStart = 0,
                     int replaceLength = 0) {
  QInputMethodEvent event(preedit, {});
  event.setCommitString(commit, replaceStart, replaceLength);
  QCoreApplication::sendEvent(target, &event);
}

}  // namespace

// Each test builds its own window and model, so the tests share no document. The system clipboard
// is the one thing that outlives a test, so the tests that read it fill or clear it first. A slot
// ending in `_data` supplies the rows for the slot of the same name, which runs once for each row.
class EditAreaTest : public QObject {
  Q_OBJECT

 private slots:
  void typingEncodesToCodePage932_data();
  void typingEncodesToCodePage932();
  void deletingTakesWholeCharacters_data();
  void deletingTakesWholeCharacters();
  void movingStopsOnCharacters_data();
  void movingStopsOnCharacters();
  void shiftExtendsAndArrowCollapses();
  void upDownKeepTheColumn();
  void endStaysOnTheWrappedRow();
  void doubleClickSelectsARunOfOneKind_data();
  void doubleClickSelectsARunOfOneKind();
  void dragPastTheBottomScrollsAndExtends();
  void rightPressReportsAndKeepsSelection();
  void selectionSignalAndScrollRequests();
  void tabInsertsNothingCtrlTabInserts();
  void undoRedoKeysAndWindowShortcuts();
  void placeholderKeepsTheByte();
  void advancesAreQtsOwnAtEveryZoom();
  void glyphsStandAtTheModelsPositions();
  void selectionShowsOnlyWithFocus();
  void aSelectedLineBreakShowsPastTheRowsEndInEveryStyle();
  void scrollBarFollowsLineCountAndWidth();
  void longTextWrapsAtTheWidthLeftBesideTheBar_data();
  void longTextWrapsAtTheWidthLeftBesideTheBar();
  void inputMethodCommitAndPreedit();
  void inputMethodReplacementAndQueries();
  void clipboardKeepsBytesThatDoNotDecode();
  void clipboardTakesOtherProgramsText();
  void lineBreaksGoOutAsLfAndComeInAsTheDocuments();
  void enterAndInputMethodInsertTheDocumentsLineBreak_data();
  void enterAndInputMethodInsertTheDocumentsLineBreak();
  void clipboardFollowsTheDocumentsEncoding();
  void textCodecConvertsByCharacter_data();
  void textCodecConvertsByCharacter();
  void textCodecEncodesSurrogates();
};

void EditAreaTest::typingEncodesToCodePage932_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<std::string>("expected");
  QTest::newRow("ascii") << "ab c" << "ab c"s;
  QTest::newRow("kana and kanji") << "あ漢ｱ" << "\x82\xA0\x8A\xBF\xB1"s;
  // Common code page 932 tables pair 81 60 with the full-width tilde U+FF5E. Text from elsewhere
  // often holds the wave dash U+301C instead, and it must reach the same two bytes rather than
  // become a question mark.
  QTest::newRow("jis-style wave dash") << "〜" << "\x81\x60"s;
  QTest::newRow("no code: question mark") << "€" << "?"s;
}

void EditAreaTest::typingEncodesToCodePage932() {
  QFETCH(QString, typed);
  QFETCH(std::string, expected);
  Fixture f("");
  TypeText(f.area, typed);
  QCOMPARE(f.Model().Text(), expected);
  // Offsets count bytes, not characters: the three characters あ漢ｱ take 2 + 2 + 1 bytes, so the
  // caret ends at 5.
  QCOMPARE(f.Model().Caret(), static_cast<ByteOffset>(expected.size()));
  // The fixture sets no line break style, so this also pins the default one, CR LF.
  QTest::keyClick(f.area, Qt::Key_Return);
  QCOMPARE(f.Model().Text(), expected + "\r\n");
}

void EditAreaTest::deletingTakesWholeCharacters_data() {
  QTest::addColumn<std::string>("text");
  QTest::addColumn<int>("caret");
  QTest::addColumn<int>("key");
  QTest::addColumn<std::string>("expected");
  QTest::addColumn<int>("expectedCaret");
  QTest::newRow("backspace double-byte") << "A\x82\xA0"s << 3 << int(Qt::Key_Backspace) << "A"s << 1;
  QTest::newRow("backspace CR LF") << "A\r\nB"s << 3 << int(Qt::Key_Backspace) << "AB"s << 1;
  // 82 would start a pair, but the text ends there. It must still count as one character, or
  // Backspace would have nothing to take or would reach into the A.
  QTest::newRow("backspace lone lead byte") << "A\x82"s << 2 << int(Qt::Key_Backspace) << "A"s << 1;
  // The literal is split because a hex escape takes in every hex digit that follows: written
  // together, \xA0B would be read as a single escape.
  QTest::newRow("delete double-byte") << "\x82\xA0" "B"s << 0 << int(Qt::Key_Delete) << "B"s << 0;
  QTest::newRow("delete CR LF") << "A\r\nB"s << 1 << int(Qt::Key_Delete) << "AB"s << 1;
  // With nothing before the caret the key must change neither the text nor the caret.
  QTest::newRow("backspace at start") << "AB"s << 0 << int(Qt::Key_Backspace) << "AB"s << 0;
}

void EditAreaTest::deletingTakesWholeCharacters() {
  QFETCH(std::string, text);
  QFETCH(int, caret);
  QFETCH(int, key);
  QFETCH(std::string, expected);
  QFETCH(int, expectedCaret);
  Fixture f(text, caret);
  QTest::keyClick(f.area, static_cast<Qt::Key>(key));
  QCOMPARE(f.Model().Text(), expected);
  QCOMPARE(f.Model().Caret(), ByteOffset{expectedCaret});
}

// Each row: the caret after each press of the key, from `caret`.
void EditAreaTest::movingStopsOnCharacters_data() {
  QTest::addColumn<std::string>("text");
  QTest::addColumn<int>("caret");
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<QList<int>>("stops");
  const std::string mixed = "A\x82\xA0\r\nB"s;  // A, あ, CR LF, B
  // The offsets are A 0, あ 1-2, CR 3, LF 4, B 5 and the end 6. The line break is crossed in one
  // step, from 3 to 5, and the repeated 6 checks that a press at the end stays there.
  QTest::newRow("right") << mixed << 0 << int(Qt::Key_Right) << 0 << QList<int>{1, 3, 5, 6, 6};
  QTest::newRow("left") << mixed << 6 << int(Qt::Key_Left) << 0 << QList<int>{5, 3, 1, 0, 0};
  // The runs are 漢字 0-4, かな 4-8, abc12 8-13, the blank at 13 and x at 14. A blank goes with the
  // run before it, so Ctrl+Right leaps from 8 to 14 without stopping at 13, and Ctrl+Left comes
  // back by the same stops.
  const std::string words = Sjis("漢字かなabc12 x");  // 4 + 4 + 5 bytes, a blank, x
  QTest::newRow("ctrl+right") << words << 0 << int(Qt::Key_Right) << int(Qt::ControlModifier)
                              << QList<int>{4, 8, 14, 15};
  QTest::newRow("ctrl+left") << words << 15 << int(Qt::Key_Left) << int(Qt::ControlModifier)
                             << QList<int>{14, 8, 4, 0};
  // The offsets are ab 0-1, LF 2 and 3, cd 4-5, CR 6 and 7, ef 8-9. The caret stops on both sides
  // of each break, so from 0 it goes to 2, 3, 4, 6, 7, 8 and 10.
  const std::string lines = "ab\n\ncd\r\ref"s;  // every lone LF and CR a line break of its own
  QTest::newRow("ctrl+right over LF and CR") << lines << 0 << int(Qt::Key_Right) << int(Qt::ControlModifier)
                                             << QList<int>{2, 3, 4, 6, 7, 8, 10};
  QTest::newRow("ctrl+left over LF and CR") << lines << 10 << int(Qt::Key_Left) << int(Qt::ControlModifier)
                                            << QList<int>{8, 7, 6, 4, 3, 2, 0};
  QTest::newRow("ctrl+end, ctrl+home") << mixed << 3 << int(Qt::Key_End) << int(Qt::ControlModifier)
                                       << QList<int>{6};
  // The second row starts at 4, after the CR LF. In the next case End stops at 2, before the CR,
  // so the break is not part of the row's text.
  QTest::newRow("home") << "ab\r\ncd"s << 5 << int(Qt::Key_Home) << 0 << QList<int>{4};
  QTest::newRow("end") << "ab\r\ncd"s << 1 << int(Qt::Key_End) << 0 << QList<int>{2};
}

void EditAreaTest::movingStopsOnCharacters() {
  QFETCH(std::string, text);
  QFETCH(int, caret);
  QFETCH(int, key);
  QFETCH(int, modifiers);
  QFETCH(QList<int>, stops);
  // One fixture serves the whole list, so each press starts where the last one stopped, and one
  // wrong stop usually upsets those after it.
  Fixture f(text, caret);
  for (int stop : stops) {
    QTest::keyClick(f.area, static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(f.Model().Caret(), ByteOffset{stop});
    // Moving without Shift must leave no selection behind, including at the ends of the text where
    // the caret does not move.
    QCOMPARE(f.Model().SelectionLength(), ByteOffset{0});
  }
}

void EditAreaTest::shiftExtendsAndArrowCollapses() {
  // The offsets are A 0, あ 1-2, い 3-4, Z 5. From 1, Shift+Right goes to 3 and then 5 while the
  // anchor stays. Shift+Left brings the caret back to 3, which leaves the two bytes of あ selected.
  Fixture f("A\x82\xA0\x82\xA2Z"s, 1);
  QTest::keyClick(f.area, Qt::Key_Right, Qt::ShiftModifier);
  QTest::keyClick(f.area, Qt::Key_Right, Qt::ShiftModifier);
  QCOMPARE(f.Model().Anchor(), ByteOffset{1});
  QCOMPARE(f.Model().Caret(), ByteOffset{5});
  QTest::keyClick(f.area, Qt::Key_Left, Qt::ShiftModifier);
  QCOMPARE(f.Model().SelectionLength(), ByteOffset{2});
  QTest::keyClick(f.area, Qt::Key_Left);  // collapses to the lower end
  QCOMPARE(f.Model().Caret(), ByteOffset{1});
  QCOMPARE(f.Model().SelectionLength(), ByteOffset{0});
}

void EditAreaTest::upDownKeepTheColumn() {
  // Rows "WWWW", "W", "WWWW": Down twice from the first row's end passes the
  // short row and comes back to the same column.
  Fixture f("WWWW\r\nW\r\nWWWW"s, 4);
  QTest::keyClick(f.area, Qt::Key_Down);
  // The rows start at 0, 6 and 9. Column 4 does not exist on the middle row, so the caret is held
  // at that row's end, 7.
  QCOMPARE(f.Model().Caret(), ByteOffset{7});
  QTest::keyClick(f.area, Qt::Key_Down);
  // The column remembered is the one the movement began with: 9 + 4 = 13. Had the stop on the
  // short row replaced it, the caret would land at 10.
  QCOMPARE(f.Model().Caret(), ByteOffset{13});
  QTest::keyClick(f.area, Qt::Key_Up, Qt::ShiftModifier);
  QCOMPARE(f.Model().Anchor(), ByteOffset{13});
  QCOMPARE(f.Model().Caret(), ByteOffset{7});
}

// Where a row wraps, its end and the next row's start are the same offset, so the caret's offset
// cannot tell which row it is drawn on. The test therefore reads the caret's rectangle as well.
void EditAreaTest::endStaysOnTheWrappedRow() {
  Fixture f(std::string(200, 'm'), 0, {160, 200});
  // The rest means something only if the run of letters really wraps at this width.
  QVERIFY(f.Model().LineTextRowCount() > 1);
  QTest::keyClick(f.area, Qt::Key_End);
  QCOMPARE(f.Model().Caret(), f.Model().RowEnd(0));
  const int lineHeight = f.area->Measurer().LineHeight();
  const QRect rowEnd = Query(Qt::ImCursorRectangle).toRect();
  QVERIFY2(rowEnd.top() < f.area->viewport()->y() + lineHeight, "caret drawn on the first row");
  QTest::keyClick(f.area, Qt::Key_Home);
  QCOMPARE(f.Model().Caret(), ByteOffset{0});
  QTest::keyClick(f.area, Qt::Key_Down);
  QTest::keyClick(f.area, Qt::Key_Home);  // the second row's start is the first row's end
  QCOMPARE(f.Model().Caret(), f.Model().RowStart(1));
  // Comparing with the rectangle from the End press shows that one shared offset is drawn a row
  // lower when Home reached it.
  QVERIFY(Query(Qt::ImCursorRectangle).toRect().top() >= rowEnd.top() + lineHeight);
}

void EditAreaTest::doubleClickSelectsARunOfOneKind_data() {
  QTest::addColumn<int>("clicked");
  QTest::addColumn<int>("from");
  QTest::addColumn<int>("to");
  // 漢字 0-4, かな 4-8, カナ 8-12, abc12 12-17, blank, x 18-19
  QTest::newRow("kanji") << 2 << 0 << 4;
  // The click falls exactly on the border at 4, where one run ends and the next begins. The run
  // that starts there must be taken, not the kanji before it.
  QTest::newRow("hiragana") << 4 << 4 << 8;
  QTest::newRow("katakana") << 10 << 8 << 12;
  QTest::newRow("latin and digits") << 15 << 12 << 17;
}

void EditAreaTest::doubleClickSelectsARunOfOneKind() {
  QFETCH(int, clicked);
  QFETCH(int, from);
  QFETCH(int, to);
  Fixture f(Sjis("漢字かなカナabc12 x"));
  // Byte offsets are turned into a point through the model, so the click lands on the left edge of
  // the character whatever font the machine has.
  QTest::mouseDClick(f.area->viewport(), Qt::LeftButton, {}, f.PointAt(clicked));
  QCOMPARE(f.Model().SelectionStart(), ByteOffset{from});
  QCOMPARE(f.Model().SelectionLength(), ByteOffset{to - from});
}

void EditAreaTest::dragPastTheBottomScrollsAndExtends() {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "line\r\n";
  Fixture f(text, 0, {200, 120});
  QWidget* viewport = f.area->viewport();
  QTest::mousePress(viewport, Qt::LeftButton, {}, f.PointAt(0));
  const QPointF below(20, viewport->height() + 30);
  // The move is built by hand so that it can lie 30 pixels below the viewport with the left button
  // still held. It is sent only once, so the scrolling awaited next has to go on without further
  // mouse events.
  QMouseEvent move(QEvent::MouseMove, below, viewport->mapToGlobal(below), Qt::NoButton, Qt::LeftButton, {});
  QCoreApplication::sendEvent(viewport, &move);
  // The scrolling needs the event loop to run, so the test waits for it instead of checking at
  // once.
  QTRY_VERIFY(f.area->TopRow() >= 3);
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, below.toPoint());
  const int top = f.area->TopRow();
  // The release stops the scrolling: a further scroll would come within a few ticks.
  QVERIFY(!QTest::qWaitFor([&] { return f.area->TopRow() != top; }, 200));
  QCOMPARE(f.Model().Anchor(), ByteOffset{0});
  // The caret must have followed the scrolling into the rows now visible. An anchor still at 0 and
  // a caret left near the top would mean the view had moved without the selection.
  QVERIFY(f.Model().RowFromOffset(f.Model().Caret()) >= top + 1);
}

void EditAreaTest::rightPressReportsAndKeepsSelection() {
  Fixture f("abcdef");
  f.Model().SetSelection(1, 3);
  QSignalSpy pressed(f.area, &EditArea::mousePressed);
  // Shift is held on purpose: a press handled like a left one would extend the selection or move
  // the caret. Here it should only be reported, with its button, modifiers and position, and bytes
  // 1 to 3 stay selected.
  QTest::mousePress(f.area->viewport(), Qt::RightButton, Qt::ShiftModifier, {200, 5});
  QCOMPARE(pressed.count(), 1);
  QCOMPARE(pressed[0][0].value<Qt::MouseButton>(), Qt::RightButton);
  QCOMPARE(pressed[0][1].value<Qt::KeyboardModifiers>(), Qt::KeyboardModifiers(Qt::ShiftModifier));
  QCOMPARE(pressed[0][2].toPoint(), QPoint(200, 5));
  QCOMPARE(f.Model().SelectionStart(), ByteOffset{1});
  QCOMPARE(f.Model().SelectionLength(), ByteOffset{2});
}

// The test keeps two things apart: whether a change is signalled and whether it scrolls. The
// running count of signals ties the steps together, so one added in the middle shifts the numbers
// after it.
void EditAreaTest::selectionSignalAndScrollRequests() {
  std::string text;
  for (int i = 0; i < 50; ++i) text += "row\r\n";
  Fixture f(text, 0, {200, 120});
  QSignalSpy changed(f.area, &EditArea::selectionChanged);
  f.Model().SetSelectionStart(f.Model().Length());  // the program's: no scrolling asked
  QCOMPARE(changed.count(), 1);
  QCOMPARE(f.area->TopRow(), 0);
  f.Model().SetSelectionLength(0);  // asks for the caret to be scrolled into view
  const int visibleRows = f.area->viewport()->height() / f.area->Measurer().LineHeight();
  // Fifty line breaks make 51 rows, the last one empty. With the caret there, the least scrolling
  // that shows it puts that row at the bottom of the view.
  QCOMPARE(f.area->TopRow(), 51 - visibleRows);
  QTest::keyClick(f.area, Qt::Key_Home, Qt::ControlModifier);
  // Only one signal has come since the first: the selection was already empty, so setting its
  // length to 0 asked for scrolling but changed nothing.
  QCOMPARE(changed.count(), 2);
  QCOMPARE(f.area->TopRow(), 0);
  QTest::keyClick(f.area, Qt::Key_PageDown);
  // From row 0 a page down moves the caret and the view by the same number of rows, so the caret
  // stays on the top visible row.
  QCOMPARE(f.Model().RowFromOffset(f.Model().Caret()), visibleRows);
  QCOMPARE(f.area->TopRow(), visibleRows);
  QTest::keyClicks(f.area, "x");
  // One signal for Page Down and one for the typed letter.
  QCOMPARE(changed.count(), 4);
}

void EditAreaTest::tabInsertsNothingCtrlTabInserts() {
  Fixture f("ab", 1);
  QTest::keyClick(f.area, Qt::Key_Tab);
  QTest::keyClick(f.area, Qt::Key_Backtab, Qt::ShiftModifier);
  QCOMPARE(f.Model().Text(), "ab"s);
  // Plain Tab and Shift+Tab must not be passed on as focus movement either.
  QVERIFY(f.area->hasFocus());
  QTest::keyClick(f.area, Qt::Key_Tab, Qt::ControlModifier);
  QCOMPARE(f.Model().Text(), "a\tb"s);
}

void EditAreaTest::undoRedoKeysAndWindowShortcuts() {
  Fixture f("");
  QAction copy(&f.window), undoElsewhere(&f.window);
  copy.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
  // Qt offers a key to the focused widget as a shortcut override before it triggers a window's
  // shortcut. The area has to claim Ctrl+Z at that point, yet leave Ctrl+C alone so that the
  // window's action runs.
  undoElsewhere.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  f.window.addAction(&copy);
  f.window.addAction(&undoElsewhere);
  QSignalSpy copied(&copy, &QAction::triggered);
  QSignalSpy stolen(&undoElsewhere, &QAction::triggered);

  QTest::keyClicks(f.area, "ab");
  QTest::keyClick(f.area, Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(copied.count(), 1);  // the window's command, not the edit area's
  QCOMPARE(f.Model().Text(), "ab"s);
  QTest::keyClick(f.area, Qt::Key_Z, Qt::ControlModifier);
  // The two letters were typed in a row, so a single undo takes both back, and a single redo
  // restores both.
  QCOMPARE(f.Model().Text(), ""s);
  QCOMPARE(stolen.count(), 0);  // the edit area's own key wins
  QTest::keyClick(f.area, Qt::Key_Y, Qt::ControlModifier);
  QCOMPARE(f.Model().Text(), "ab"s);
}

void EditAreaTest::placeholderKeepsTheByte() {
  // The `s` suffix keeps the NUL, where a plain C string would end at it. The literal is split so
  // that B is not read as a further digit of \x80.
  Fixture f("A\0\x80" "B"s, 0);
  QTest::keyClick(f.area, Qt::Key_Right);
  QTest::keyClick(f.area, Qt::Key_Right);
  QCOMPARE(f.Model().Caret(), ByteOffset{2});  // NUL is one character
  QTest::keyClicks(f.area, "x");
  QCOMPARE(f.Model().Text(), "A\0x\x80" "B"s);
  // Each placeholder takes room of its own, so the caret can be seen on either side.
  for (ByteOffset pos : {1, 3}) QVERIFY(f.Model().XFromOffset(0, pos + 1) > f.Model().XFromOffset(0, pos));
  QCOMPARE(f.area->Measurer().LookOf(0x00).kind, tekpal::FontWidthMeasurer::Kind::kPlaceholder);
  QCOMPARE(f.area->Measurer().LookOf(tekpal::UndecodableCode(0x80, 1)).kind,
           tekpal::FontWidthMeasurer::Kind::kPlaceholder);
  // Labels: a control character's code, and the bytes that do not decode, however many.
  QCOMPARE(tekpal::FontWidthMeasurer::PlaceholderLabel(0x00), QStringLiteral("00"));
  QCOMPARE(tekpal::FontWidthMeasurer::PlaceholderLabel(tekpal::UndecodableCode(0x80, 1)), QStringLiteral("80"));
  QCOMPARE(tekpal::FontWidthMeasurer::PlaceholderLabel(tekpal::UndecodableCode(0x8540, 2)), QStringLiteral("8540"));
  QCOMPARE(tekpal::FontWidthMeasurer::PlaceholderLabel(tekpal::UndecodableCode(0x8FA2A1, 3)), QStringLiteral("8FA2A1"));
}

// The advances read from the font's metrics are the ones Qt measures the
// same characters by (rounded), at the designed size and zoomed: letters,
// kana, kanji, full-width and half-width forms.
void EditAreaTest::advancesAreQtsOwnAtEveryZoom() {
  Fixture f("", 0);
  for (const int zoom : {100, 70, 130, 250}) {
    f.area->SetZoom(zoom);
    const tekpal::FontWidthMeasurer& measurer = f.area->Measurer();
    // The metrics are made anew for each zoom, since they belong to the font they were built from.
    const QFontMetricsF metrics(measurer.Font());
    for (const char32_t code : {U'i', U'W', U' ', U'.', U'あ', U'漢', U'、', U'Ａ', U'ｶ', U'―', U'〜'}) {
      const QString text = QString::fromUcs4(&code, 1);
      QCOMPARE(measurer.LookOf(code).kind, tekpal::FontWidthMeasurer::Kind::kGlyph);
      // The model counts in whole pixels, so each advance is rounded by itself, and Qt's
      // fractional width has to be rounded the same way to compare.
      QCOMPARE(measurer.Advance(code), static_cast<tekpal::Pixels>(std::lround(metrics.horizontalAdvance(text))));
    }
  }
}

// Ink of every drawn character must lie within the advance the model gives
// it: a narrow and a wide glyph alternate with blanks, so glyphs placed by any
// other measure drift into the blanks within a few dozen characters.
void EditAreaTest::glyphsStandAtTheModelsPositions() {
  std::string text;
  for (int i = 0; i < 12; ++i) text += Sjis("i W あ ");
  // A control character closes the row, so the placeholder drawn for it is held to the same limits
  // as the glyphs.
  text += "\x01"s;
  Fixture f(text, 0, {900, 80});
  f.area->clearFocus();  // no caret
  // The positions below are all taken from row 0, so the text must not wrap.
  QCOMPARE(f.Model().LineTextRowCount(), 1);
  const QImage image = f.area->viewport()->grab().toImage();
  const int lineHeight = f.area->Measurer().LineHeight();
  const QRgb background = image.pixel(image.width() - 1, 0);
  // One flag for each pixel column, set where the model says a visible character stands. Blanks
  // stay unset, and it is there that a drifting glyph would be caught.
  std::vector<bool> allowed(image.width(), false);
  for (std::size_t pos = 0; pos < text.size();) {
    // Steps by whole characters, so a trail byte is never looked at as a character of its own.
    const int length = tekpal::encoding::CharLength(tekpal::Encoding::kShiftJis, text, static_cast<tekpal::ByteOffset>(pos));
    if (text[pos] != ' ') {
      const int from = EditArea::kMargin + f.Model().XFromOffset(0, pos);
      const int to = EditArea::kMargin + f.Model().XFromOffset(0, pos + length);
      // The range reaches one pixel beyond the cell on either side, as smoothed edges may spill
      // that far.
      for (int x = std::max(0, from - 1); x <= std::min(image.width() - 1, to); ++x) allowed[x] = true;
    }
    pos += length;
  }
  int inkColumns = 0;
  for (int x = 0; x < image.width(); ++x) {
    for (int y = 0; y < lineHeight; ++y) {
      if (image.pixel(x, y) == background) continue;
      ++inkColumns;
      QVERIFY2(allowed[x], qPrintable(QStringLiteral("ink at x=%1 outside every character").arg(x)));
      break;
    }
  }
  // Without this an empty picture would pass, since it has no ink in the wrong place.
  QVERIFY(inkColumns > 100);
}

void EditAreaTest::selectionShowsOnlyWithFocus() {
  Fixture f("selected text");
  f.Model().SetSelection(0, 8);
  const QRgb highlight = f.area->palette().color(QPalette::Highlight).rgb();
  const auto highlighted = [&] {
    const QImage image = f.area->viewport()->grab().toImage();
    int count = 0;
    // The scan runs along y = 2, near the top of the row, where glyphs leave most of the
    // selection's background uncovered.
    for (int x = 0; x < image.width(); ++x) count += image.pixel(x, 2) == highlight;
    return count;
  };
  QVERIFY(highlighted() > 20);
  f.area->clearFocus();
  QCOMPARE(highlighted(), 0);
}

// Highlighted pixels along the first row, for a selection of "a" and the
// line break after it.
void EditAreaTest::aSelectedLineBreakShowsPastTheRowsEndInEveryStyle() {
  QList<int> widths;
  for (const std::string lineBreak : {"", "\r\n", "\n", "\r"}) {
    Fixture f("a" + lineBreak + "b");
    // The length is in bytes, so CR LF adds two and a lone LF or CR adds one.
    f.Model().SetSelection(0, 1 + std::ssize(lineBreak));
    const QRgb highlight = f.area->palette().color(QPalette::Highlight).rgb();
    const QImage image = f.area->viewport()->grab().toImage();
    int count = 0;
    for (int x = 0; x < image.width(); ++x) count += image.pixel(x, 2) == highlight;
    widths.append(count);
  }
  QVERIFY(widths[1] > widths[0]);
  // A break is shown with the same width in every style: the two bytes of CR LF must not be
  // highlighted wider than one.
  QCOMPARE(widths[2], widths[1]);
  QCOMPARE(widths[3], widths[1]);
}

void EditAreaTest::scrollBarFollowsLineCountAndWidth() {
  Fixture f("short", 0, {200, 120});
  QVERIFY(!f.area->verticalScrollBar()->isVisible());
  std::string paragraph;
  // The paragraph holds no line break, so all its rows come from wrapping at blanks, and their
  // number depends on the width.
  for (int i = 0; i < 60; ++i) paragraph += "word ";
  f.Model().SetText(paragraph);
  const auto wideRows = f.Model().LineTextRowCount();
  QVERIFY(wideRows > f.area->viewport()->height() / f.area->Measurer().LineHeight());
  // The bar may appear only after pending events are handled. The visible rows are counted again
  // once it is there.
  QTRY_VERIFY(f.area->verticalScrollBar()->isVisible());
  const int visibleRows = f.area->viewport()->height() / f.area->Measurer().LineHeight();
  QCOMPARE(f.area->verticalScrollBar()->maximum(), int(f.Model().LineTextRowCount()) - visibleRows);
  f.window.resize(120, 120);
  QTRY_VERIFY(f.Model().LineTextRowCount() > wideRows);  // narrower: re-wrapped into more rows
  QTest::keyClick(f.area, Qt::Key_End, Qt::ControlModifier);
  const int top = f.area->TopRow();
  QVERIFY(top > 0);
  // The resize kept the height at 120, so the earlier count of visible rows still serves to check
  // that Ctrl+End left the caret in view.
  QVERIFY(f.Model().RowFromOffset(f.Model().Caret()) < top + visibleRows + 1);
}

void EditAreaTest::longTextWrapsAtTheWidthLeftBesideTheBar_data() {
  QTest::addColumn<bool>("paragraphs");
  QTest::newRow("many rows: the bar shows") << true;
  QTest::newRow("one row of hanging spaces: no bar") << false;
}

// A long text is wrapped ahead for the bar it will need; whether or not the
// bar then shows, the rows end up those of the width the text area has.
void EditAreaTest::longTextWrapsAtTheWidthLeftBesideTheBar() {
  QFETCH(bool, paragraphs);
  Fixture f("");
  // Measured while the document is empty, so this is the width without a bar.
  const int fullWidth = f.area->viewport()->width() - 2 * EditArea::kMargin;
  std::string text;
  if (paragraphs) {
    while (text.size() < EditArea::kBarExpectedBytes) text += "word word word word word word word word\r\n";
  } else {
    // Letters that just fill the full width (a narrower one breaks them), then spaces that hang.
    text.assign(fullWidth / f.area->Measurer().Advance('a'), 'a');
    // The spaces alone reach the size at which a bar is expected, yet hanging spaces do not wrap.
    // The text stays one row, so the bar that was allowed for never comes.
    text.append(EditArea::kBarExpectedBytes, ' ');
  }
  f.area->LoadText(text, tekpal::Encoding::kShiftJis, tekpal::LineBreak::kCrLf);
  QTRY_COMPARE(f.area->verticalScrollBar()->isVisible(), paragraphs);
  // Row starts (every 997th) of a model, and of a fresh wrap at the text area's width now.
  const auto rows = [](const tekpal::EditModel& model) {
    std::vector<ByteOffset> starts;
    // Only every 997th row start is taken, to keep the comparison small for a long text. The row
    // count is added at the end, so a differing total shows up as well.
    for (tekpal::RowIndex line = 0; line < model.LineTextRowCount(); line += 997) starts.push_back(model.RowStart(line));
    starts.push_back(model.LineTextRowCount());
    return starts;
  };
  const auto freshRows = [&] {
    // A separate model wrapped once, at the current width, gives the answer without passing
    // through any earlier width or re-wrap.
    tekpal::EditModel fresh(tekpal::LeadBytesOf(932));
    fresh.SetWrap(&f.area->Measurer(), f.area->viewport()->width() - 2 * EditArea::kMargin);
    fresh.SetText(text);
    return rows(fresh);
  };
  QTRY_COMPARE(rows(f.Model()), freshRows());  // once any re-wrap the bar's coming or going starts has run
  if (!paragraphs) QCOMPARE(f.Model().LineTextRowCount(), tekpal::RowIndex{1});
}

void EditAreaTest::inputMethodCommitAndPreedit() {
  Fixture f("ab", 1);
  QCOMPARE(Query(Qt::ImEnabled).toBool(), true);
  SendInputMethod(f.area, QStringLiteral("にほん"), {});
  QCOMPARE(f.Model().Text(), "ab"s);  // composing changes no byte
  const int caretX = Query(Qt::ImCursorRectangle).toRect().x();
  SendInputMethod(f.area, {}, QStringLiteral("日本〜"));
  QCOMPARE(f.Model().Text(), "a" + Sjis("日本") + "\x81\x60" "b");
  // The a takes 1 byte, 日本 4 and the wave dash 2, so the caret stands at 7, before the b.
  QCOMPARE(f.Model().Caret(), ByteOffset{7});
  QVERIFY(Query(Qt::ImCursorRectangle).toRect().x() > caretX);
  SendInputMethod(f.area, {}, QString::fromUcs4(U"\U0001F600"));  // a surrogate pair: no code
  // Two UTF-16 units make one character, so one question mark is expected, not two.
  QCOMPARE(f.Model().Text(), "a" + Sjis("日本") + "\x81\x60?b");
  QTest::keyClick(f.area, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(f.Model().Text(), "ab"s);  // committed text is typing: one undo step takes it all back
}

void EditAreaTest::inputMethodReplacementAndQueries() {
  // Second row "あいう", caret after い: queries speak UTF-16 units of that row.
  Fixture f("xy\r\n" + Sjis("あいう"), 8);
  QCOMPARE(Query(Qt::ImSurroundingText).toString(), QStringLiteral("あいう"));
  QCOMPARE(Query(Qt::ImCursorPosition).toInt(), 2);
  f.Model().SetSelection(6, 8);
  QCOMPARE(Query(Qt::ImAnchorPosition).toInt(), 1);
  QCOMPARE(Query(Qt::ImCurrentSelection).toString(), QStringLiteral("い"));
  f.Model().SetSelectionStart(8);
  // One UTF-16 unit back from the caret has to become two bytes in the document, 6 to 8. Taken as
  // a byte count it would cut い in half.
  SendInputMethod(f.area, {}, QStringLiteral("イ"), -1, 1);  // replace い
  QCOMPARE(f.Model().Text(), "xy\r\n" + Sjis("あイう"));
  QCOMPARE(f.Model().Caret(), ByteOffset{8});
}

void EditAreaTest::clipboardKeepsBytesThatDoNotDecode() {
  // The bytes mix the hard cases: a NUL, a byte that never decodes, a lead byte just before CR LF,
  // which must not swallow the CR, and the unmapped pair 85 40, which counts as one character.
  const std::string bytes = "A\0\x80\x82\r\n\xFD\x85\x40\x82\xA0"s;
  Fixture f(bytes);
  tekpal::QtClipboard clipboard([] { return tekpal::Encoding::kShiftJis; });
  f.Model().SelectAll();
  f.Model().Copy(clipboard);
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  QVERIFY(data->hasFormat(tekpal::QtClipboard::kDocumentBytesMime));
  // Other programs get Unicode text with LF line breaks.
  QCOMPARE(data->text(), QStringLiteral("A") + QChar(u'\0') + QStringLiteral("\uFFFD\uFFFD\n\uFFFD\uFFFDあ"));
  // Emptied first, so that the bytes compared can only have come from the clipboard.
  f.Model().SetText("");
  f.Model().Paste(clipboard);
  QCOMPARE(f.Model().Text(), bytes);
}

void EditAreaTest::clipboardTakesOtherProgramsText() {
  tekpal::QtClipboard clipboard([] { return tekpal::Encoding::kShiftJis; });
  QGuiApplication::clipboard()->clear();
  QVERIFY(!clipboard.HasText());
  QGuiApplication::clipboard()->setText(QStringLiteral("〜−\nｶﾅ€"));
  QVERIFY(clipboard.HasText());
  // The clipboard object encodes the characters but leaves the LF as it is. Turning it into CR LF
  // is the model's part, when it pastes.
  QCOMPARE(clipboard.Text(), "\x81\x60\x81\x7C\n\xB6\xC5?"s);
  Fixture f("");
  f.Model().Paste(clipboard);
  QCOMPARE(f.Model().Text(), "\x81\x60\x81\x7C\r\n\xB6\xC5?"s);  // line breaks made the document's
}

// Other programs get every line break as LF, whatever its style, and the
// private format the exact bytes; every line break pasted, from either, takes
// the document's style.
void EditAreaTest::lineBreaksGoOutAsLfAndComeInAsTheDocuments() {
  const std::string bytes = "a\rb\nc\r\nd\r"s;
  Fixture f("");
  f.Model().SetText(bytes, tekpal::Encoding::kShiftJis, tekpal::LineBreak::kCr);
  tekpal::QtClipboard clipboard([] { return tekpal::Encoding::kShiftJis; });
  f.Model().SelectAll();
  f.Model().Copy(clipboard);
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  QCOMPARE(data->text(), QStringLiteral("a\nb\nc\nd\n"));
  QCOMPARE(data->data(tekpal::QtClipboard::kDocumentBytesMime).toStdString(), bytes);
  // Only the text is replaced here. The paste that follows still writes CR, so the document's line
  // break style outlives this call.
  f.Model().SetText("");
  f.Model().Paste(clipboard);
  QCOMPARE(f.Model().Text(), "a\rb\rc\rd\r"s);
  QGuiApplication::clipboard()->setText(QStringLiteral("x\r\ny\n"));
  f.Model().Paste(clipboard);
  QCOMPARE(f.Model().Text(), "a\rb\rc\rd\rx\ry\r"s);
}

// Enter and an input method's line break, typed after a lone CR.
void EditAreaTest::enterAndInputMethodInsertTheDocumentsLineBreak_data() {
  QTest::addColumn<tekpal::LineBreak>("lineBreak");
  QTest::addColumn<std::string>("expected");
  QTest::newRow("CR+LF") << tekpal::LineBreak::kCrLf << "a\r\nb\nc\r\r\nd\r\ne"s;
  // After the lone CR, an LF by itself would merge with it into one CR LF and add no row. Return
  // therefore puts in CR LF, while the break between d and e, with no CR before it, is a plain LF.
  QTest::newRow("LF: a CR LF, not an LF the CR would join") << tekpal::LineBreak::kLf << "a\r\nb\nc\r\r\nd\ne"s;
  QTest::newRow("CR") << tekpal::LineBreak::kCr << "a\r\nb\nc\r\rd\re"s;
}

void EditAreaTest::enterAndInputMethodInsertTheDocumentsLineBreak() {
  QFETCH(tekpal::LineBreak, lineBreak);
  QFETCH(std::string, expected);
  Fixture f("");
  f.Model().SetText("a\r\nb\nc\r", tekpal::Encoding::kShiftJis, lineBreak);  // a load keeps its line breaks
  f.Model().SetSelectionStart(f.Model().Length());
  QTest::keyClick(f.area, Qt::Key_Return);
  SendInputMethod(f.area, {}, QStringLiteral("d\ne"));
  QCOMPARE(f.Model().Text(), expected);
  // The rows are a, b, c, an empty one, d and e in each style. A break that merged with the CR
  // before it would leave five.
  QCOMPARE(f.Model().LineTextRowCount(), 6);
}

// Text comes in encoded to the document's encoding; the exact bytes only from
// a document of the same encoding.
void EditAreaTest::clipboardFollowsTheDocumentsEncoding() {
  using tekpal::Encoding;
  const tekpal::QtClipboard sjis([] { return Encoding::kShiftJis; });
  tekpal::QtClipboard eucJp([] { return Encoding::kEucJp; });
  tekpal::QtClipboard utf8([] { return Encoding::kUtf8; });
  QGuiApplication::clipboard()->setText(QStringLiteral("〜ｶ\U0001F600"));
  QCOMPARE(sjis.Text(), "\x81\x60\xB6?"s);
  // EUC-JP writes half-width katakana as two bytes, 8E and then the code, where Shift_JIS needs
  // the single byte B6.
  QCOMPARE(eucJp.Text(), "\xA1\xC1\x8E\xB6?"s);
  QCOMPARE(utf8.Text(), "\xE3\x80\x9C\xEF\xBD\xB6\xF0\x9F\x98\x80"s);
  // The text ends in a byte that is not valid UTF-8, which tells the two ways out apart: the exact
  // bytes for a reader of the same encoding, Unicode text for the other.
  utf8.SetText("\xE3\x81\x82\xC0"s);
  QCOMPARE(utf8.Text(), "\xE3\x81\x82\xC0"s);  // the bad byte kept
  QCOMPARE(eucJp.Text(), "\xA4\xA2?"s);  // it reached other programs as U+FFFD
}

void EditAreaTest::textCodecConvertsByCharacter_data() {
  QTest::addColumn<std::string>("bytes");
  QTest::addColumn<QString>("text");
  QTest::addColumn<tekpal::Encoding>("encoding");
  constexpr auto sjis = tekpal::Encoding::kShiftJis, euc = tekpal::Encoding::kEucJp, utf8 = tekpal::Encoding::kUtf8;
  QTest::newRow("pair") << "A\x82\xA0"s << QStringLiteral("Aあ") << sjis;
  QTest::newRow("unmapped pair is one character") << "\x82\x41Z"s << QStringLiteral("\uFFFDZ") << sjis;
  // CR cannot be the second byte of a pair, so the lead stands alone and the line break survives.
  QTest::newRow("lone lead before a break") << "\x82\r\n"s << QStringLiteral("\uFFFD\r\n") << sjis;
  QTest::newRow("bytes that never decode") << "\x80\xA0\xFD"s << QStringLiteral("\uFFFD\uFFFD\uFFFD") << sjis;
  // The length is given because the text begins with a NUL, which would otherwise end it at once.
  QTest::newRow("controls as themselves") << "\0\x7F\t"s << QString::fromUtf16(u"\u0000\u007F\t", 3) << sjis;
  QTest::newRow("EUC-JP forms") << "\xA4\xA2\x8E\xB1\x8F\xB0\xA1"s << QStringLiteral("あｱ丂") << euc;
  // A4 cannot pair with 8E, nor 8E with 41. Each yields one replacement character and the next
  // byte is looked at afresh, so the A comes through.
  QTest::newRow("EUC-JP bad bytes") << "\xA4\x8E\x41\xFF"s << QStringLiteral("\uFFFD\uFFFDA\uFFFD") << euc;
  QTest::newRow("UTF-8 beyond the BMP") << "\xE3\x81\x82\xF0\x9F\x98\x80"s << QString::fromUcs4(U"あ\U0001F600") << utf8;
  // A sequence cut short is not replaced as a whole: E3, 81, C0 and AF each give a replacement
  // character of their own.
  QTest::newRow("UTF-8 bad bytes") << "\xE3\x81\xC0\xAF"s << QStringLiteral("\uFFFD\uFFFD\uFFFD\uFFFD") << utf8;
}

void EditAreaTest::textCodecConvertsByCharacter() {
  QFETCH(std::string, bytes);
  QFETCH(QString, text);
  QFETCH(tekpal::Encoding, encoding);
  QCOMPARE(tekpal::FromDocumentBytes(bytes, encoding), text);
}

void EditAreaTest::textCodecEncodesSurrogates() {
  const QString pair = QString::fromUcs4(U"\U0001F600x");  // a pair is one character
  QCOMPARE(tekpal::ToDocumentBytes(pair, tekpal::Encoding::kShiftJis), "?x"s);
  QCOMPARE(tekpal::ToDocumentBytes(pair, tekpal::Encoding::kEucJp), "?x"s);
  QCOMPARE(tekpal::ToDocumentBytes(pair, tekpal::Encoding::kUtf8), "\xF0\x9F\x98\x80x"s);
  for (const auto encoding : {tekpal::Encoding::kShiftJis, tekpal::Encoding::kUtf8}) {
    // Half a surrogate pair is no character in any encoding, UTF-8 included. It becomes one
    // question mark, and the x after it is kept.
    QCOMPARE(tekpal::ToDocumentBytes(QString(QChar(0xD800)) + "x", encoding), "?x"s);
  }
}

// The class is declared in a .cpp file, so moc's output has to be included here, after the class,
// for its slots to be found and run.
QTEST_MAIN(EditAreaTest)
#include "EditAreaTest.moc"
