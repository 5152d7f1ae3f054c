// Compositions in the edit area under an input method the test drives: each
// ends exactly once, where it was typed, whichever way the method commits;
// it hides the selection it will replace and wraps at the view's edge.
//
// The input method is a platform input context built into this program as a
// static plugin and chosen through QT_IM_MODULE, so Qt calls it as it calls
// fcitx5 or IBus.
#include <QApplication>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QtPlugin>
#include <qpa/qplatforminputcontext.h>
#include <qpa/qplatforminputcontextplugin_p.h>

#include <string>

#include "EditArea.h"
#include "ReplaceDialog.h"
#include "Locale.h"
#include "TextCodec.h"
#include "Utf8Text.h"
#include "WindowFixtures.h"

using namespace std::string_literals;
using tekpal::ByteOffset;
using tekpal::EditArea;

namespace {

constexpr char kInputMethodKey[] = "tekpal-scripted";

// When a method delivers its composition: on commit() (Qt's own request), on
// reset() (fcitx5: its reset commits, its commit does nothing), and to the
// widget it was typed in when the focus moves (fcitx5). A method that does
// none of these drops the composition.
struct Commits {
  bool onCommit;
  bool onReset;
  bool onFocusChange;
};

}  // namespace

Q_DECLARE_METATYPE(Commits)

class ScriptedInputContext : public QPlatformInputContext {
  Q_OBJECT

 public:
  static inline ScriptedInputContext* instance = nullptr;
  ScriptedInputContext() { instance = this; }
  ~ScriptedInputContext() override { instance = nullptr; }

  Commits commits{true, false, false};

  // The user types a composition into the focused widget.
  void Compose(const QString& text) {
    composing_ = text;
    target_ = QGuiApplication::focusObject();
    QInputMethodEvent event(text, {});
    QCoreApplication::sendEvent(target_, &event);
  }

  bool isValid() const override { return true; }
  void commit() override { commits.onCommit ? Deliver(QGuiApplication::focusObject()) : void(); }
  void reset() override { commits.onReset ? Deliver(QGuiApplication::focusObject()) : composing_.clear(); }
  void setFocusObject(QObject* object) override {
    if (object == target_) return;
    commits.onFocusChange ? Deliver(target_) : composing_.clear();
    target_ = object;
  }

 private:
  void Deliver(QObject* to) {
    if (composing_.isEmpty() || to == nullptr) return;
    QInputMethodEvent event;
    event.setCommitString(std::exchange(composing_, QString()));
    QCoreApplication::sendEvent(to, &event);
  }

  QString composing_;
  QObject* target_ = nullptr;
};

class ScriptedInputContextPlugin : public QPlatformInputContextPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID QPlatformInputContextFactoryInterface_iid FILE "InputMethodTest.json")

 public:
  QPlatformInputContext* create(const QString& key, const QStringList&) override {
    return key == QLatin1String(kInputMethodKey) ? new ScriptedInputContext : nullptr;
  }
};

Q_IMPORT_PLUGIN(ScriptedInputContextPlugin)

namespace {

std::string Sjis(const char* utf8) { return tekpal::ToDocumentBytes(QString::fromUtf8(utf8), tekpal::Encoding::kShiftJis); }

ScriptedInputContext& InputMethod() { return *ScriptedInputContext::instance; }

QRect ImCursorRectangle() {
  QInputMethodQueryEvent event(Qt::ImCursorRectangle);
  QCoreApplication::sendEvent(QGuiApplication::focusObject(), &event);
  return event.value(Qt::ImCursorRectangle).toRect();
}

// A focused edit area holding `text`, caret at `caret`, above a line edit.
struct Fixture : tekpal::EditAreaFixture {
  Fixture(const std::string& text, ByteOffset caret, QSize size = {320, 200})
      : EditAreaFixture(text, caret, size, true) {}
  // Pixels of the selection's background in the text area.
  int HighlightPixels() {
    const QImage image = area->viewport()->grab().toImage();
    const QRgb highlight = area->palette().color(QPalette::Highlight).rgb();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == highlight ? 1 : 0;
    }
    return count;
  }
};

const Commits kCommitsOnCommit{true, false, false};
const Commits kCommitsOnResetAndFocusChange{false, true, true};
const Commits kDrops{false, false, false};

}  // namespace

class InputMethodTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { QVERIFY(ScriptedInputContext::instance != nullptr); }
  void compositionEndsOnceWhereTyped_data();
  void compositionEndsOnceWhereTyped();
  void commandEndsTheCompositionBeforeItRuns();
  void compositionHidesTheSelection();
  void longCompositionWrapsInsideTheView();
};

void InputMethodTest::compositionEndsOnceWhereTyped_data() {
  QTest::addColumn<Commits>("commits");
  QTest::addColumn<QString>("ending");  // a click at the start, the focus moving away, or the Home key
  QTest::addColumn<std::string>("expected");
  const std::string committed = "ab" + Sjis("かな") + "cd";
  const struct {
    const char* name;
    Commits commits;
    std::string expected;
  } methods[] = {{"commits on commit", kCommitsOnCommit, committed},
                 {"commits on reset and focus change", kCommitsOnResetAndFocusChange, committed},
                 {"drops", kDrops, "abcd"}};
  for (const QString ending : {"click", "focus", "key"}) {
    for (const auto& method : methods) {
      QTest::addRow("%s, %s", qPrintable(ending), method.name) << method.commits << ending << method.expected;
    }
  }
}

void InputMethodTest::compositionEndsOnceWhereTyped() {
  QFETCH(Commits, commits);
  QFETCH(QString, ending);
  QFETCH(std::string, expected);
  Fixture f("abcd", 2);
  InputMethod().commits = commits;
  const int caretX = ImCursorRectangle().x();
  InputMethod().Compose(QStringLiteral("かな"));
  if (ending == "click") {
    QTest::mouseClick(f.area->viewport(), Qt::LeftButton, {}, f.PointAt(0));
  } else if (ending == "key") {
    QTest::keyClick(f.area, Qt::Key_Home);
  } else {
    f.field->setFocus();
    QCOMPARE(f.field->text(), QString());
    f.area->setFocus();
    f.Model().SetSelectionStart(2);
    QCOMPARE(ImCursorRectangle().x(), caretX);  // nothing left composing
  }
  QCOMPARE(f.Model().Text(), expected);
  if (ending != "focus") QCOMPARE(f.Model().Caret(), ByteOffset{0});  // the caret moves after the commit
}

// Find and replace moves the caret to the start: the composition lands where it was typed.
void InputMethodTest::commandEndsTheCompositionBeforeItRuns() {
  tekpal::FormFixture w;
  w.Show();
  InputMethod().commits = kCommitsOnResetAndFocusChange;
  w.form->Document().SetText("abc");
  w.form->Document().SetSelectionStart(3);
  w.form->RichEdit1().setFocus();
  InputMethod().Compose(QStringLiteral("かな"));
  w.Run(tekpal::CommandId::kEditReplace);
  QTRY_VERIFY(w.form->ReplaceDialog1().isActiveWindow());
  QCOMPARE(w.form->Document().Text(), "abc" + Sjis("かな"));
}

void InputMethodTest::compositionHidesTheSelection() {
  Fixture f("abcd", 0);
  f.Model().SetSelection(1, 3);
  QTRY_VERIFY(f.HighlightPixels() > 0);
  InputMethod().Compose(QStringLiteral("かな"));
  QCOMPARE(f.HighlightPixels(), 0);
  InputMethod().Compose(QString());  // given up: the selection shows again
  QVERIFY(f.HighlightPixels() > 0);
}

void InputMethodTest::longCompositionWrapsInsideTheView() {
  // One row and a second one below it, ending in the bottom row of the view.
  Fixture f("", 0, {200, 100});
  const int lineHeight = f.area->Measurer().LineHeight();
  const QRect view = f.area->viewport()->geometry();
  const int rows = view.height() / lineHeight;
  f.Model().SetText(std::string(static_cast<std::size_t>(rows - 1), '\n'));
  f.Model().SetSelectionStart(0);
  InputMethod().Compose(QString(40, QChar(0x3042)));  // あ: several rows of it
  QRect caret = ImCursorRectangle();
  QVERIFY2(caret.y() >= view.top() + lineHeight, "the composition wraps onto the next rows");
  QVERIFY(view.contains(caret));
  // The composition's rows are drawn: the second row has the text's colour.
  const QImage image = f.area->viewport()->grab().toImage();
  const QRgb text = f.area->palette().color(QPalette::Text).rgb();
  bool drawn = false;
  for (int x = 0; x < image.width() && !drawn; ++x) {
    for (int y = lineHeight; y < 2 * lineHeight && !drawn; ++y) drawn = image.pixel(x, y) == text;
  }
  QVERIFY(drawn);

  // At the end of a full row not one character fits: the composition starts on the next row.
  const int fullRow = (view.width() - 2 * EditArea::kMargin) / f.area->Measurer().Advance('a');
  f.Model().SetText(std::string(static_cast<std::size_t>(fullRow), 'a'));
  f.Model().SetSelectionStart(fullRow);
  QCOMPARE(f.Model().LineTextRowCount(), tekpal::RowIndex{1});
  InputMethod().Compose(QStringLiteral("あ"));
  caret = ImCursorRectangle();
  QCOMPARE(caret.y(), view.top() + lineHeight);
  QVERIFY(view.contains(caret));

  // At the end of the last visible row the view scrolls the composition's caret into it.
  f.Model().SetText(std::string(static_cast<std::size_t>(rows - 1), '\n'));
  f.Model().SetSelectionStart(f.Model().Length());
  InputMethod().Compose(QString(40, QChar(0x3042)));
  caret = ImCursorRectangle();
  QVERIFY(view.contains(caret));
  QVERIFY(f.area->TopRow() > 0);
}

int main(int argc, char** argv) {
  qputenv("QT_IM_MODULE", kInputMethodKey);
  QApplication app(argc, argv);
  InputMethodTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "InputMethodTest.moc"
