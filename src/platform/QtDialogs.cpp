/*
 * Asks and tells the user things through modal Qt dialogs, each built on the stack for one call
 * and gone when it returns. Notices, errors and the yes/no/cancel question are message boxes that
 * end in Run, which places them and waits. Opening and saving share AskFile, which turns the
 * dialog's choice into a native path and a filter number. The manuscript counts box recomputes its
 * figures through a callback while it is open. Nothing is remembered between calls.
 */
#include "QtDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <sys/stat.h>

#include "FileName.h"
#include "Messages.h"
#include "NativeName.h"
#include "Utf8Text.h"
#include "WindowFrame.h"

namespace tekpal {

namespace {

// A message's CR LF line breaks as a box shows them.
QString Shown(const QString& text) { return QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

// A box without a parent is application-modal. Shown first, so that its size
// is final, then centred on the screen by its frame. Every box shows its text
// as it stands, never read as markup: messages carry file names and the
// user's search texts.
void Run(QMessageBox& box) {
  RequestFrameExtents(box);
  // show() returns at once, which leaves room to move the box; exec() then waits for the answer.
  box.show();
  CentreByFrame(box, QGuiApplication::primaryScreen()->geometry());
  box.exec();
}

void ShowBox(QMessageBox::Icon icon, const QString& title, const QString& text) {
  QMessageBox box(icon, title, Shown(text), QMessageBox::NoButton);
  box.setTextFormat(Qt::PlainText);
  // The button is added by hand so that it reads OK in every locale. As the sole button it also
  // answers Escape.
  box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
  Run(box);
}

std::optional<FileDialogAnswer> AskFile(const FileDialogRequest& request, QFileDialog::AcceptMode mode) {
  QFileDialog dialog;
  dialog.setAcceptMode(mode);
  dialog.setFileMode(QFileDialog::AnyFile);
  // The dialog would ask about overwriting the name as typed, before the default extension is
  // added below, and that may be a different file from the one finally answered.
  dialog.setOptions(QFileDialog::DontConfirmOverwrite | QFileDialog::HideNameFilterDetails);
  dialog.setNameFilters(request.filters);
  // Filter numbers count from 1: 2 selects filters[1]. With 0 or a number past the end the dialog
  // keeps its own first choice.
  if (request.filterIndex >= 1 && request.filterIndex <= request.filters.size()) {
    dialog.selectNameFilter(request.filters[request.filterIndex - 1]);
  }
  if (!request.path.empty()) dialog.selectFile(NativeName(request.path));
  dialog.setSizeGripEnabled(true);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  // The default extension is the program's to add: the dialog's own would turn an
  // existing README into README.rtf.
  const NativePath typed = PathOfName(dialog.selectedFiles().first());
  // lstat does not follow a symbolic link, so a link whose target is gone still counts as
  // existing. A failed call of whatever cause counts as not existing.
  struct stat status {};
  const bool exists = ::lstat(typed.c_str(), &status) == 0;
  // The filter number goes back counted from 1 as well; a filter that is not in the list gives -1
  // + 1 = 0.
  return FileDialogAnswer{WithDefaultExtension(typed, request.defaultSuffix.toStdString(), exists),
                          static_cast<int>(request.filters.indexOf(dialog.selectedNameFilter())) + 1};
}

}  // namespace

void QtDialogs::ShowErrorBox(const QString& text) {
  ShowBox(QMessageBox::Critical, Utf8(kApplicationTitle), text);
}

void QtDialogs::ShowErrorDialog(const QString& text) {
  ShowBox(QMessageBox::Critical, Utf8(kErrorTitle), text);
}

void QtDialogs::ShowNotice(const QString& text) {
  ShowBox(QMessageBox::NoIcon, Utf8(kApplicationTitle), text);
}

Dialogs::Answer QtDialogs::Confirm(const QString& text) {
  QMessageBox box(QMessageBox::Question, Utf8(kConfirmTitle), Shown(text), QMessageBox::NoButton);
  box.setTextFormat(Qt::PlainText);
  // Action roles keep the buttons in the order they are added, whatever the desktop's button layout.
  QPushButton* yes = box.addButton(Utf8(kYesButton), QMessageBox::ActionRole);
  QPushButton* no = box.addButton(Utf8(kNoButton), QMessageBox::ActionRole);
  QPushButton* cancel = box.addButton(Utf8(kCancelButton), QMessageBox::ActionRole);
  box.setDefaultButton(yes);
  // With three action roles Qt finds no escape button by itself, and Escape or closing the window
  // would do nothing. Here both count as Cancel.
  box.setEscapeButton(cancel);
  Run(box);
  if (box.clickedButton() == yes) return Answer::kYes;
  if (box.clickedButton() == no) return Answer::kNo;
  return Answer::kCancel;
}

std::optional<FileDialogAnswer> QtDialogs::AskOpenFile(const FileDialogRequest& request) {
  return AskFile(request, QFileDialog::AcceptOpen);
}

std::optional<FileDialogAnswer> QtDialogs::AskSaveFile(const FileDialogRequest& request) {
  return AskFile(request, QFileDialog::AcceptSave);
}

// Shows the figures for one sheet size and answers the size index selected at the end, however the
// box was closed. The rows are created once, from the details of the first size; a later choice
// replaces only the value texts. The callback must therefore give the same labels in the same
// order for each size.
int QtDialogs::ShowManuscriptCounts(const ManuscriptCountsRequest& request) {
  QDialog box;
  box.setWindowTitle(Utf8(kManuscriptBoxCaption));
  auto* layout = new QVBoxLayout(&box);
  auto* heading = new QLabel(request.heading, &box);
  heading->setTextFormat(Qt::PlainText);
  layout->addWidget(heading);
  auto* form = new QFormLayout;
  auto* sizes = new QComboBox(&box);
  sizes->addItems(request.sizeNames);
  sizes->setCurrentIndex(request.sizeIndex);
  auto* sizeLabel = new QLabel(Utf8(kSheetSizeLabel), &box);
  sizeLabel->setBuddy(sizes);
  form->addRow(sizeLabel, sizes);
  QList<QLabel*> values;
  for (const auto& [label, value] : request.details(request.sizeIndex)) {
    auto* shown = new QLabel(value, &box);
    shown->setTextFormat(Qt::PlainText);
    shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // A screen reader would otherwise read a bare number when the value takes the focus.
    shown->setAccessibleName(label);
    form->addRow(label, shown);
    values << shown;
  }
  // Capturing by reference is sound because `values` and `request` live until exec() has returned,
  // and the slot runs only within that time. The loop stops at the shorter list, so missing
  // details leave old texts and extra ones are dropped.
  QObject::connect(sizes, &QComboBox::currentIndexChanged, &box, [&](int index) {
    const QList<QPair<QString, QString>> details = request.details(index);
    for (qsizetype i = 0; i < values.size() && i < details.size(); ++i) values[i]->setText(details[i].second);
  });
  layout->addLayout(form);
  auto* buttons = new QDialogButtonBox(&box);
  QObject::connect(buttons->addButton(Utf8(kCloseButton), QDialogButtonBox::AcceptRole), &QPushButton::clicked, &box,
                   &QDialog::accept);
  layout->addWidget(buttons);
  RequestFrameExtents(box);
  box.show();
  CentreByFrame(box, QGuiApplication::primaryScreen()->geometry());
  box.exec();
  return sizes->currentIndex();
}

void QtDialogs::QuestionBeep() { QApplication::beep(); }

}  // namespace tekpal
