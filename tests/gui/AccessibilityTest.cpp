// What a screen reader reads: the edit area as an editable text in
// characters, with its events, and the names and roles of the window's bars,
// buttons and fields, all through Qt's accessibility interfaces.
#include <QAccessible>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <memory>
#include <string>
#include <vector>

#include "About.h"
#include "CounterDisplay.h"
#include "EditArea.h"
#include "Locale.h"
#include "LogoMain.h"
#include "Messages.h"
#include "StatusBar.h"
#include "TextCodec.h"
#include "ToolBar.h"
#include "Utf8Text.h"
#include "WindowFixtures.h"

using namespace std::string_literals;
using tekpal::ByteOffset;
using tekpal::EditArea;

// Lets QtTest carry std::string values in its data tables: `addColumn<std::string>` and QFETCH
// store them in a QVariant-like form that needs a known meta type. The macro specializes a Qt
// template, so it has to stand at global scope, outside the namespace below.
Q_DECLARE_METATYPE(std::string)

namespace {

// Test literals are UTF-8, while these tests want Shift_JIS bytes. Kanji and kana take two bytes
// there, so "日本語" gives 6 bytes for 3 characters; that gap is what tells byte positions and
// character offsets apart below.
std::string Sjis(const char* utf8) { return tekpal::ToDocumentBytes(QString::fromUtf8(utf8), tekpal::Encoding::kShiftJis); }

// An event as the accessibility layer received it.
struct Heard {
  // For a selection change, `position` is the selection's start and `inserted` holds its end as
  // decimal text, so one struct serves all five kinds of event.
  QAccessible::Event type;
  int position;  // where a text change begins, or the caret
  QString removed, inserted;
  bool operator==(const Heard&) const = default;
};

// Global because Qt takes the update handler as a plain function pointer, with no place for a
// context. It outlives each test, so whoever compares it must clear it first.
std::vector<Heard> heard;

}  // namespace

// What a failed comparison prints.
namespace QTest {
// QCOMPARE picks this specialization by the exact type, so it has to be declared before the first
// comparison of such vectors. QtTest frees the result with `delete[]`, hence qstrdup and not a
// pointer into a temporary.
template <>
char* toString(const std::vector<Heard>& events) {
  QStringList lines;
  for (const Heard& e : events) {
    // The two texts go in with one `arg` call: a removed text that itself contained "%4" would
    // otherwise be filled in by the next call. The event type is printed in hexadecimal.
    lines << QStringLiteral("%1@%2 -'%3' +'%4'").arg(int(e.type), 0, 16).arg(e.position).arg(e.removed, e.inserted);
  }
  return qstrdup(lines.join(QStringLiteral("; ")).toUtf8().constData());
}
}  // namespace QTest

namespace {

// The event's type decides which subclass it may be cast to. The values are copied out, as the
// event need not outlive the call. Kinds not listed, such as focus changes, are dropped, so the
// expected lists below hold text, selection and caret events alone.
void Listen(QAccessibleEvent* event) {
  switch (event->type()) {
    case QAccessible::TextInserted: {
      auto* e = static_cast<QAccessibleTextInsertEvent*>(event);
      heard.push_back({e->type(), e->changePosition(), {}, e->textInserted()});
      break;
    }
    case QAccessible::TextRemoved: {
      auto* e = static_cast<QAccessibleTextRemoveEvent*>(event);
      heard.push_back({e->type(), e->changePosition(), e->textRemoved(), {}});
      break;
    }
    case QAccessible::TextUpdated: {
      auto* e = static_cast<QAccessibleTextUpdateEvent*>(event);
      heard.push_back({e->type(), e->changePosition(), e->textRemoved(), e->textInserted()});
      break;
    }
    case QAccessible::TextSelectionChanged: {
      auto* e = static_cast<QAccessibleTextSelectionEvent*>(event);
      heard.push_back({e->type(), e->selectionStart(), {}, QString::number(e->selectionEnd())});
      break;
    }
    case QAccessible::TextCaretMoved:
      heard.push_back({event->type(), static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition(), {}, {}});
      break;
    default:
      break;
  }
}

// A screen reader starts listening (as the platform's bridge tells it).
void ListenFromNow() {
  // Qt passes no updates to the handler while accessibility is inactive, so without this call
  // `heard` would stay empty.
  QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
}

// A focused edit area holding `text`, in a window wide enough for one line of
// it, heard from now on.
struct Area : tekpal::EditAreaFixture {
  // The order matters: pending events of the new window run first, then listening starts, then the
  // list is emptied. What an earlier test or the setup left in `heard` therefore cannot reach this
  // test's comparison.
  explicit Area(const std::string& text) : EditAreaFixture(text, 0, {400, 200}) {
    QCoreApplication::processEvents();
    ListenFromNow();
    heard.clear();
  }
  QAccessibleInterface* Accessible() const { return QAccessible::queryAccessibleInterface(area); }
  QAccessibleTextInterface* Text() const { return Accessible()->textInterface(); }
  // Runs the event loop after the key, so that work the key leaves for later is done before the
  // caller reads `heard` or the model.
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(area, key, modifiers);
    QCoreApplication::processEvents();
  }
  // Sends the text with an unknown key, since a character like "あ" has no Qt key code that
  // keyClick could press.
  void Type(const QString& text) {
    QTest::sendKeyEvent(QTest::Click, area, Qt::Key_unknown, text, Qt::NoModifier);
    QCoreApplication::processEvents();
  }
};

Heard Caret(int position) { return {QAccessible::TextCaretMoved, position, {}, {}}; }

}  // namespace

class AccessibilityTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // Installed once for all the tests. With a handler in place, Qt calls it in place of the
    // platform's own notification.
    QAccessible::installUpdateHandler(Listen);
    // ListenFromNow dereferences this pointer unchecked. A failure here makes QtTest skip the
    // remaining tests, so none of them gets that far without it.
    QVERIFY(QGuiApplicationPrivate::platformIntegration()->accessibility());
  }

  void editAreaIsANamedEditableText() {
    Area a(Sjis("日本語"));
    QAccessibleInterface* accessible = a.Accessible();
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::EditableText);
    QCOMPARE(accessible->text(QAccessible::Name), tekpal::Utf8(tekpal::kDocumentName));
    QVERIFY(accessible->state().editable);
    QVERIFY(accessible->state().multiLine);
    QVERIFY(accessible->textInterface());
    QVERIFY(accessible->editableTextInterface());
  }

  // Offsets count the characters as shown: a double-byte character is one,
  // CR LF two, and a byte that does not decode one U+FFFD.
  void offsetsAreShownCharacters_data() {
    // `caretByte` and `caretOffset` name the same place in the two ways of counting. In the "CR
    // LF" row, a, CR and LF take one byte each and 漢 two, so byte 5 is offset 4. In the rows with
    // a lone lead byte 0x81, the byte after it cannot be a trail byte, so it stays a character of
    // its own and both counts agree.
    QTest::addColumn<std::string>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caretByte");
    QTest::addColumn<int>("caretOffset");
    QTest::newRow("kanji") << Sjis("日本語abc") << QStringLiteral(u"日本語abc") << 6 << 3;
    QTest::newRow("CR LF") << Sjis("a\r\n漢字") << QStringLiteral(u"a\r\n漢字") << 5 << 4;
    QTest::newRow("lead before a blank") << "\x81 x"s << QStringLiteral(u"\uFFFD x") << 2 << 2;
    QTest::newRow("lead before CR LF") << "\x81\r\nx"s << QStringLiteral(u"\uFFFD\r\nx") << 3 << 3;
    QTest::newRow("lead at the end") << "ab\x81"s << QStringLiteral(u"ab\uFFFD") << 3 << 3;
    QTest::newRow("bytes with no character") << "\xFF\x80\xA0"s << QStringLiteral(u"\uFFFD\uFFFD\uFFFD") << 2 << 2;
  }
  void offsetsAreShownCharacters() {
    QFETCH(std::string, bytes);
    QFETCH(QString, text);
    QFETCH(int, caretByte);
    QFETCH(int, caretOffset);
    Area a(bytes);
    QAccessibleTextInterface* t = a.Text();
    QCOMPARE(t->characterCount(), text.size());
    QCOMPARE(t->text(0, t->characterCount()), text);
    // Reading one character at a time checks every offset on its own; the whole text could come
    // out right even if single offsets were wrong.
    for (int i = 0; i < text.size(); ++i) QCOMPARE(t->text(i, i + 1), text.mid(i, 1));
    // Checks the mapping both ways: byte to offset through the model, then offset to byte through
    // the interface. The caret goes to 0 in between, so the last call really has to move it.
    a.area->Model().SetSelectionStart(caretByte);
    QCOMPARE(t->cursorPosition(), caretOffset);
    t->setCursorPosition(0);
    t->setCursorPosition(caretOffset);
    QCOMPARE(a.area->Model().Caret(), caretByte);
  }

  // "日本語のテキスト abc\r\nxyz": words are runs of one kind with the blanks
  // after them; lines are display lines with their line break.
  void textAtBeforeAndAfterOffset_data() {
    // Offsets in the text: 日本語 0-2, の 3, テキスト 4-7, blank 8, abc 9-11, CR 12, LF 13, xyz 14-16, end
    // 17. Ends are exclusive. Where there is nothing before or after, the answer is an empty text
    // with an empty range at 0 or 17.
    QTest::addColumn<int>("boundary");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QStringList>("at");  // text, start, end
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    const auto R = [](const char16_t* text, int start, int end) {
      return QStringList{QString::fromUtf16(text), QString::number(start), QString::number(end)};
    };
    QTest::newRow("char in kana") << int(QAccessible::CharBoundary) << 5 << R(u"キ", 5, 6) << R(u"テ", 4, 5)
                                  << R(u"ス", 6, 7);
    QTest::newRow("char at the start") << int(QAccessible::CharBoundary) << 0 << R(u"日", 0, 1) << R(u"", 0, 0)
                                       << R(u"本", 1, 2);
    // By characters CR and LF are two, so the one before 14 is LF alone; by words, further down,
    // they form a single word from 12 to 14.
    QTest::newRow("char after CR LF") << int(QAccessible::CharBoundary) << 14 << R(u"x", 14, 15)
                                      << R(u"\n", 13, 14) << R(u"y", 15, 16);
    QTest::newRow("char at the end") << int(QAccessible::CharBoundary) << 17 << R(u"", 17, 17) << R(u"z", 16, 17)
                                     << R(u"", 17, 17);
    QTest::newRow("word in katakana") << int(QAccessible::WordBoundary) << 5 << R(u"テキスト ", 4, 9)
                                      << R(u"の", 3, 4) << R(u"abc", 9, 12);
    QTest::newRow("word on its blank") << int(QAccessible::WordBoundary) << 8 << R(u"テキスト ", 4, 9)
                                       << R(u"の", 3, 4) << R(u"abc", 9, 12);
    QTest::newRow("word at the start") << int(QAccessible::WordBoundary) << 1 << R(u"日本語", 0, 3)
                                       << R(u"", 0, 0) << R(u"の", 3, 4);
    QTest::newRow("word is a line break") << int(QAccessible::WordBoundary) << 12 << R(u"\r\n", 12, 14)
                                          << R(u"abc", 9, 12) << R(u"xyz", 14, 17);
    QTest::newRow("word at the end") << int(QAccessible::WordBoundary) << 17 << R(u"", 17, 17)
                                     << R(u"xyz", 14, 17) << R(u"", 17, 17);
    QTest::newRow("first line") << int(QAccessible::LineBoundary) << 5 << R(u"日本語のテキスト abc\r\n", 0, 14)
                                << R(u"", 0, 0) << R(u"xyz", 14, 17);
    QTest::newRow("last line") << int(QAccessible::LineBoundary) << 15 << R(u"xyz", 14, 17)
                               << R(u"日本語のテキスト abc\r\n", 0, 14) << R(u"", 17, 17);
    // The end of the text still belongs to the last line, unlike the character and word queries,
    // which give an empty range at 17.
    QTest::newRow("line at the end") << int(QAccessible::LineBoundary) << 17 << R(u"xyz", 14, 17)
                                     << R(u"日本語のテキスト abc\r\n", 0, 14) << R(u"", 17, 17);
  }
  void textAtBeforeAndAfterOffset() {
    QFETCH(int, boundary);
    QFETCH(int, offset);
    Area a(Sjis("日本語のテキスト abc\r\nxyz"));
    QAccessibleTextInterface* t = a.Text();
    const auto type = static_cast<QAccessible::TextBoundaryType>(boundary);
    using Query = QString (QAccessibleTextInterface::*)(int, QAccessible::TextBoundaryType, int*, int*) const;
    // The pointers to members still call the edit area's overrides, as the functions are virtual.
    // Each is paired with the name of the column holding its expected answer.
    for (const auto& [column, query] : {std::pair{"at", Query(&QAccessibleTextInterface::textAtOffset)},
                                        std::pair{"before", Query(&QAccessibleTextInterface::textBeforeOffset)},
                                        std::pair{"after", Query(&QAccessibleTextInterface::textAfterOffset)}}) {
      // No expected bound is negative, so a query that leaves them unset fails.
      int start = -1, end = -1;
      const QString text = (t->*query)(offset, type, &start, &end);
      // QFETCH takes its column from a variable's name, which a loop cannot vary, so the column is
      // looked up by string. The extra parentheses keep the commas of the braced list from
      // splitting the macro's arguments.
      QCOMPARE((QStringList{text, QString::number(start), QString::number(end)}),
               *static_cast<QStringList*>(QTest::qData(column, qMetaTypeId<QStringList>())));
    }
  }

  // Each character's rectangle lies right after (in columns: below) the one
  // before it on its line, and the point in its middle is that character again.
  void characterRectanglesAndPoints_data() {
    QTest::addColumn<bool>("vertical");
    QTest::newRow("rows") << false;
    QTest::newRow("columns") << true;
  }
  void characterRectanglesAndPoints() {
    QFETCH(bool, vertical);
    // Offsets: 日本語 0-2, blank 3, ab 4-5, CR 6, LF 7, ｱ漢 8-9. Full-width, half-width and line-break
    // characters are all measured.
    Area a(Sjis("日本語 ab\r\nｱ漢"));
    a.area->SetVertical(vertical);
    QAccessibleTextInterface* t = a.Text();
    const QString text = t->text(0, t->characterCount());
    for (int i = 0; i < text.size(); ++i) {
      if (text[i] == u'\n') continue;  // within CR LF, no caret stops
      const QRect rect = t->characterRect(i);
      QVERIFY2(rect.width() > 0 && rect.height() > 0, qPrintable(QString::number(i)));
      // Tries both edges along the line as well as the middle, so a character owns its whole
      // extent, not just the half nearer to one caret position. Across the line the point stays in
      // the middle.
      for (QPoint p : {rect.topLeft(), rect.center(), rect.bottomRight()}) {
        QCOMPARE(t->offsetAtPoint(vertical ? QPoint(rect.center().x(), p.y()) : QPoint(p.x(), rect.center().y())), i);
      }
      // The first character of a line has no neighbour before it on that line.
      if (i == 0 || text[i - 1] == u'\n') continue;
      const QRect before = t->characterRect(i - 1);
      // QRect's right() and bottom() are the last pixel inside: a rectangle at 0 of width 10 has
      // right() 9, and its neighbour starts at 10.
      QCOMPARE(vertical ? rect.top() : rect.left(), (vertical ? before.bottom() : before.right()) + 1);
    }
    // Offsets 0 and 5 share the first line, 8 starts the second. Vertical columns run from right
    // to left, so there the next line lies to the left.
    const QRect first = t->characterRect(0), same = t->characterRect(5), next = t->characterRect(8);
    QCOMPARE(vertical ? same.left() : same.top(), vertical ? first.left() : first.top());
    QVERIFY(vertical ? next.right() < first.left() : next.top() > first.top());
    // A point outside the edit area belongs to no character, which is -1. Points and rectangles
    // are in screen coordinates, hence mapToGlobal.
    QCOMPARE(t->offsetAtPoint(a.area->mapToGlobal(QPoint(-5, -5))), -1);
  }

  void scrollToSubstringBringsItsLineIntoView() {
    std::string text;
    for (int i = 0; i < 100; ++i) text += "行\r\n";
    Area a(text);
    QAccessibleTextInterface* t = a.Text();
    // characterRect answers in screen coordinates, so the viewport is moved there too; the whole
    // rectangle has to lie inside it.
    const auto shown = [&] {
      const QRect viewport(a.area->viewport()->mapToGlobal(QPoint(0, 0)), a.area->viewport()->size());
      return viewport.contains(t->characterRect(3 * 95));
    };
    // Without this check, the test would also pass if the text were in view from the start and
    // scrolling did nothing.
    QVERIFY(!shown());
    t->scrollToSubstring(3 * 95, 3 * 95 + 1);
    QVERIFY(shown());
  }

  void typingBackspaceAndArrowsAreHeard() {
    Area a("xy");
    a.Type(QStringLiteral(u"あ"));
    // The text change comes before the caret's move, and the order counts, as the vectors are
    // compared element by element.
    QCOMPARE(heard, (std::vector<Heard>{{QAccessible::TextInserted, 0, {}, QStringLiteral(u"あ")}, Caret(1)}));
    heard.clear();
    a.Key(Qt::Key_Backspace);
    QCOMPARE(heard, (std::vector<Heard>{{QAccessible::TextRemoved, 0, QStringLiteral(u"あ"), {}}, Caret(0)}));
    heard.clear();
    a.Key(Qt::Key_Right);
    a.Key(Qt::Key_Right);
    a.Key(Qt::Key_Left, Qt::ShiftModifier);
    // Shift+Left from 2 selects 1 to 2 with the caret at 1: the selection is told first, with its
    // end as "2", then the caret.
    QCOMPARE(heard, (std::vector<Heard>{Caret(1), Caret(2), {QAccessible::TextSelectionChanged, 1, {}, "2"}, Caret(1)}));
    heard.clear();
    a.Key(Qt::Key_Left);  // collapses to the selection's start, where the caret is
    QCOMPARE(heard, (std::vector<Heard>{{QAccessible::TextSelectionChanged, 1, {}, "1"}}));
  }

  // A lone lead byte takes a typed trail byte: the character before the caret
  // reads differently, and is heard as replaced.
  void aCharacterChangedBesideAnEditIsHeardAsReplaced() {
    Area a("\x81"s);
    a.area->Model().SetSelectionStart(1);
    // Lets the effects of placing the caret run out before clearing, so that only the typing is
    // compared.
    QCoreApplication::processEvents();
    heard.clear();
    a.Type(QStringLiteral("A"));
    // 0x81 0x41 is one Shift_JIS character, "、", made of the old byte and the typed "A".
    QCOMPARE(a.area->Model().Text(), "\x81\x41"s);
    // Still one character before the caret: the caret's offset stays.
    QCOMPARE(heard, (std::vector<Heard>{{QAccessible::TextUpdated, 0, QStringLiteral(u"\uFFFD"), QStringLiteral(u"、")}}));
  }

  // The edits of a batch (as Replace All makes them) are told as one change
  // over all of them, whichever comes first.
  void editsInABatchAreHeardAsOneChange() {
    Area a(Sjis("日本-語-abc"));
    tekpal::EditModel& model = a.area->Model();
    {
      tekpal::EditModel::EditBatch batch(model);
      // Byte positions: the hyphens stand at 4 and 7, after two double-byte characters and after a
      // third. Each replacement is one byte for one, so the first edit does not shift the second.
      for (const ByteOffset pos : {7, 4}) {
        model.SetSelection(pos, pos + 1);
        model.ReplaceSelection("+");
      }
    }
    QCOMPARE(model.Text(), Sjis("日本+語+abc"));
    // Leaves out the selection and caret events that the edits also cause; only the text changes
    // are under test.
    std::vector<Heard> changes;
    for (const Heard& e : heard) {
      if (e.type == QAccessible::TextUpdated || e.type == QAccessible::TextInserted ||
          e.type == QAccessible::TextRemoved) {
        changes.push_back(e);
      }
    }
    // In characters the span starts at 2, after 日本. The untouched 語 between the edits appears in
    // both texts, because the change covers everything from the first edit to the last.
    QCOMPARE(changes, (std::vector<Heard>{{QAccessible::TextUpdated, 2, QStringLiteral(u"-語-"), QStringLiteral(u"+語+")}}));
  }

  void editsThroughTheInterfaceAreTheUsers() {
    Area a("ab");
    QAccessibleEditableTextInterface* edit = a.Accessible()->editableTextInterface();
    // Offsets here are characters, not bytes: after the insertion, 1 to 3 covers 漢字, which is
    // bytes 1 to 5 in the model.
    edit->insertText(1, QStringLiteral(u"漢字"));
    QCOMPARE(a.area->Model().Text(), Sjis("a漢字b"));
    QVERIFY(a.area->Model().CanUndo());
    QVERIFY(a.area->Model().Modified());
    edit->replaceText(1, 3, QStringLiteral(u"カ"));
    QCOMPARE(a.area->Model().Text(), Sjis("aカb"));
    edit->deleteText(0, 2);
    QCOMPARE(a.area->Model().Text(), Sjis("b"));
    QVERIFY(!heard.empty());
    // `heard` is not cleared between the edits, so its front is still the first insertion.
    QCOMPARE(heard.front(), (Heard{QAccessible::TextInserted, 1, {}, QStringLiteral(u"漢字")}));
    // Either event may come last after the deletion; the test leaves that order open.
    QVERIFY(heard.back() == Caret(0) || heard.back().type == QAccessible::TextRemoved);
  }

  void barsButtonsAndFieldsHaveRolesAndNames() {
    tekpal::FormFixture f;
    f.Show();
    TTekpalForm& form = *f.form;
    // The widgets are found by type or object name, so renaming one in the form also means
    // changing it here.
    const auto accessible = [](QObject* object) { return QAccessible::queryAccessibleInterface(object); };
    QCOMPARE(accessible(form.findChild<tekpal::ToolBar*>())->role(), QAccessible::ToolBar);
    QCOMPARE(accessible(form.findChild<tekpal::StatusBar*>())->role(), QAccessible::StatusBar);
    QCOMPARE(accessible(form.findChild<QToolButton*>("ToolButton9"))->text(QAccessible::Name),
             QStringLiteral(u"新規作成"));
    QCOMPARE(accessible(form.findChild<QToolButton*>("ToolButton1"))->text(QAccessible::Name),
             QStringLiteral(u"開く"));
    QCOMPARE(accessible(&form.Memo1())->text(QAccessible::Name), QStringLiteral(u"総文字数"));
    QCOMPARE(accessible(&form.Memo2())->text(QAccessible::Name), QStringLiteral(u"表示モード"));
    // The about box is never shown: its names have to be set once it is constructed.
    TAboutBox about;
    QCOMPARE(accessible(about.findChild<QLabel*>("ProgramIcon"))->text(QAccessible::Name),
             tekpal::Utf8(tekpal::kAboutLogoName));
  }
};

QTEST_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"
