/*
 * Builds the whole box in the constructor: a sunken panel holding the logo and one label for each
 * row of a table, with the OK button below it. ShowModal then runs this one object as often as it
 * is asked, placing it the first time only. Key presses go through a handler that drops Esc and
 * leaves the rest to QDialog.
 */
#include "About.h"

#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "Messages.h"
#include "Pictures.h"
#include "Utf8Text.h"
#include "WindowFrame.h"

using tekpal::Utf8;

namespace {

// One row of the label table. The constructor reads the height of `place` twice: as a size, and to
// decide whether the text wraps.
struct LabelLook {
  const char* name;
  std::u8string_view text;
  QRect place;         // left, top, width, height in the panel
  const char* family;  // the closest face to the designed one
  int pixels;
  bool bold;
  QColor colour;
};

// Every label of the box, as designed at 96 dpi.
const LabelLook kLabels[] = {
    {"ProductName", tekpal::kApplicationTitle, {7, 14, 116, 21}, "IPAPGothic", 21, true, QColor(0, 0, 255)},
    {"Version", tekpal::kAboutVersion, {135, 18, 82, 13}, "IPAPGothic", 13, false, QColor(0, 128, 0)},
    {"Notice", tekpal::kAboutNotice, {7, 52, 122, 11}, "IPAPGothic", 11, false, QColor(128, 0, 0)},
    {"Comments", tekpal::kAboutComments, {7, 80, 114, 36}, "IPAGothic", 12, false, QColor(0, 0, 0)},
};

}  // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("AboutBox"));
  setWindowTitle(Utf8(tekpal::kAboutCaption));
  setFixedSize(252, 177);
  tekpal::RequestFrameExtents(*this);  // so that the box is centred by its frame
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
  // Set on the box, this font is inherited by the children that set none, such as the OK button;
  // the labels each set their own.
  QFont formFont(QStringLiteral("IPAPGothic"));
  formFont.setPixelSize(11);
  setFont(formFont);

  auto* panel = new QFrame(this);
  panel->setObjectName(QStringLiteral("Panel1"));
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel->setGeometry(7, 7, 238, 136);

  auto* icon = new QLabel(panel);
  icon->setObjectName(QStringLiteral("ProgramIcon"));
  icon->setGeometry(131, 79, 105, 53);
  icon->setAlignment(Qt::AlignCenter);
  icon->setPixmap(tekpal::AboutLogo());
  icon->setAccessibleName(Utf8(tekpal::kAboutLogoName));

  for (const LabelLook& look : kLabels) {
    auto* label = new QLabel(Utf8(look.text), panel);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QString::fromLatin1(look.name));
    QFont font(QString::fromLatin1(look.family));
    font.setPixelSize(look.pixels);
    font.setBold(look.bold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, look.colour);
    label->setPalette(palette);
    // A label wraps only if its place is taller than two lines of its pixel size: Comments (36
    // against 24) wraps, ProductName (21 against 42) stays on one line.
    label->setWordWrap(look.place.height() > look.pixels * 2);
    // For a label that does not wrap, only the corner lasts: adjustSize replaces the width and
    // height, and needs the font set above to measure the text.
    label->setGeometry(look.place);
    if (!label->wordWrap()) label->adjustSize();  // the label takes the size of its text
  }

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("OKButton"));
  ok->setGeometry(100, 151, 55, 22);
  ok->setDefault(true);
  ok->setFocus();
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void TAboutBox::ShowModal() {
  // exec() hides the box on return without destroying it, so its position lasts until the next
  // call; centring again would undo a move by the user.
  if (!shownBefore_) {
    shownBefore_ = true;
    tekpal::CentreByFrame(*this, QGuiApplication::primaryScreen()->geometry());
  }
  exec();
}

// The box has no cancel button: Esc does nothing.
void TAboutBox::keyPressEvent(QKeyEvent* event) {
  // QDialog's own handler would reject the dialog on Esc, so the key must not reach it.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}
