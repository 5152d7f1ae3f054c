/*
 * Joins the edit area's change signals to the index that counts, and turns its figures into the
 * panel's text and the details box's rows. Whether a selection exists is asked afresh at each
 * count, so the panel and the box follow the same rule. The index holds one cell count at a time,
 * which matches size_ except while the details box is open.
 */
#include "ManuscriptCounts.h"

#include <algorithm>

#include "Dialogs.h"
#include "EditArea.h"
#include "ManuscriptSettings.h"
#include "Messages.h"
#include "StatusTexts.h"
#include "Utf8Text.h"

namespace tekpal {

ManuscriptCounts::ManuscriptCounts(EditArea& area, NativePath settingsPath, std::function<void()> ready, QObject* parent)
    : QObject(parent),
      ready_(std::move(ready)),
      area_(area),
      settingsPath_(std::move(settingsPath)),
      size_(ReadSheetSize(ProfileFile(settingsPath_))),
      index_(area.Model(), size_.cells) {
  connect(&area, &EditArea::textChanging, this, [this] { index_.TextChanging(); });
  connect(&area, &EditArea::textChanged, this,
          [this](ByteOffset from, ByteOffset removed, ByteOffset inserted) { index_.TextChanged(from, removed, inserted); });
}

// The file is written first: if that throws, size_ and the index still agree on the old size.
void ManuscriptCounts::SetSize(SheetSize size) {
  ProfileFile file(settingsPath_);
  WriteSheetSize(file, size);
  size_ = size;
  index_.SetCells(size.cells);
}

bool ManuscriptCounts::Selecting() const { return area_.Model().SelectionLength() > 0; }

ManuscriptFigures ManuscriptCounts::Counted() {
  const EditModel& model = area_.Model();
  if (!Selecting()) return index_.Whole();
  return index_.Selected(model.SelectionStart(), model.SelectionStart() + model.SelectionLength());
}

QString ManuscriptCounts::PanelText() {
  // Called on a thread of the index's: the answer is brought to the window's.
  const auto built = [this] { QMetaObject::invokeMethod(this, [this] { ready_(); }, Qt::QueuedConnection); };
  // Until the index is ready the text is empty; ready_ then runs from the window's event loop, not
  // inside the index's thread.
  if (!index_.Ready(built)) return {};
  return Utf8(ManuscriptPanelText(Selecting(), Counted(), size_));
}

void ManuscriptCounts::ShowDetails(Dialogs& dialogs) {
  ManuscriptCountsRequest request;
  request.heading = Utf8(Selecting() ? kManuscriptSelectionHeading : kManuscriptWholeHeading);
  for (const SheetSize size : kSheetSizes) request.sizeNames << Utf8(SheetSizeName(size));
  request.sizeIndex = static_cast<int>(std::ranges::find(kSheetSizes, size_) - kSheetSizes.begin());
  request.details = [this](int index) {
    const SheetSize size = kSheetSizes.at(static_cast<std::size_t>(index));
    // Trying a size in the box recounts with its cells and leaves size_ alone.
    index_.SetCells(size.cells);
    QList<QPair<QString, QString>> details;
    for (const ManuscriptDetail& detail : ManuscriptDetails(Counted(), size)) {
      details.append({Utf8(detail.label), Utf8(detail.value)});
    }
    return details;
  };
  const SheetSize chosen = kSheetSizes.at(static_cast<std::size_t>(dialogs.ShowManuscriptCounts(request)));
  // Undoes the sizes tried, needed when the choice equals size_ and SetSize is skipped, or when
  // SetSize throws.
  index_.SetCells(size_.cells);
  if (chosen != size_) SetSize(chosen);
}

}  // namespace tekpal
