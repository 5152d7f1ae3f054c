/*
 * Puts a bar of choices into a Qt print preview and keeps the print request in step with it. The
 * controls are filled from the request before they are connected, so building the bar draws
 * nothing. After that one handler, shared by the five controls, reads them all back into the
 * request and has the preview widget ask for its pages again, which are then drawn from the
 * changed request.
 */
#include "ManuscriptPreview.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <algorithm>

#include "Messages.h"
#include "StatusTexts.h"
#include "Utf8Text.h"

namespace tekpal {

namespace {

QComboBox* Choice(QWidget* bar, QBoxLayout* row, std::u8string_view label, const QStringList& items, int current) {
  auto* box = new QComboBox(bar);
  box->addItems(items);
  box->setCurrentIndex(current);
  auto* caption = new QLabel(Utf8(label), bar);
  caption->setBuddy(box);
  row->addWidget(caption);
  row->addWidget(box);
  return box;
}

QCheckBox* Check(QWidget* bar, QBoxLayout* row, std::u8string_view label, bool checked) {
  auto* box = new QCheckBox(Utf8(label), bar);
  box->setChecked(checked);
  row->addWidget(box);
  return box;
}

}  // namespace

void TurnPaperFor(QPrinter& printer, const ManuscriptPageOptions& options) {
  printer.setPageOrientation(options.vertical ? QPageLayout::Landscape : QPageLayout::Portrait);
}

void AddManuscriptChoices(QPrintPreviewDialog& preview, ManuscriptPrintRequest& request, QPrinter& printer) {
  auto* pages = preview.findChild<QPrintPreviewWidget*>();
  auto* bar = new QWidget(&preview);
  bar->setObjectName(QStringLiteral("ManuscriptChoices"));
  auto* row = new QHBoxLayout(bar);
  QComboBox* writing = Choice(bar, row, kWritingLabel, {Utf8(kVerticalWriting), Utf8(kHorizontalWriting)},
                              request.options.vertical ? 0 : 1);
  QStringList sizeNames;
  for (const SheetSize size : kSheetSizes) sizeNames << Utf8(SheetSizeName(size));
  // The box lists the sizes in the order of kSheetSizes, so a position in that array is also the
  // box's index, here and on the way back in the handler. The request's size must be one of them.
  QComboBox* sizes = Choice(bar, row, kSheetSizeLabel, sizeNames,
                            static_cast<int>(std::ranges::find(kSheetSizes, request.size) - kSheetSizes.begin()));
  QCheckBox* grid = Check(bar, row, kGridChoice, request.options.grid);
  QCheckBox* nameAndNumber = Check(bar, row, kNameAndNumberChoice, request.options.nameAndNumber);
  QCheckBox* fold = Check(bar, row, kFoldMarkChoice, request.options.foldMark);
  row->addStretch();
  const auto changed = [&request, &printer, pages, writing, sizes, grid, nameAndNumber, fold] {
    // Compared before the next line overwrites the old direction. The paper turns only when the
    // direction changed, so toggling the grid, say, leaves the printer's orientation as it stands.
    const bool turned = request.options.vertical != (writing->currentIndex() == 0);
    request.options = {writing->currentIndex() == 0, grid->isChecked(), nameAndNumber->isChecked(), fold->isChecked()};
    request.size = kSheetSizes.at(static_cast<std::size_t>(sizes->currentIndex()));
    if (turned) TurnPaperFor(printer, request.options);
    if (pages) pages->updatePreview();
  };
  for (QComboBox* box : {writing, sizes}) QObject::connect(box, &QComboBox::currentIndexChanged, bar, changed);
  for (QCheckBox* box : {grid, nameAndNumber, fold}) QObject::connect(box, &QCheckBox::toggled, bar, changed);
  if (auto* layout = qobject_cast<QBoxLayout*>(preview.layout())) {
    // Position 1 is just below the toolbar, the first item of the dialog's box layout.
    layout->insertWidget(1, bar);
  } else {
    preview.layout()->addWidget(bar);
  }
}

}  // namespace tekpal
