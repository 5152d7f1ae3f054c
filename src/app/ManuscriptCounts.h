#pragma once
// The manuscript counts of the window's document: the live index of its
// figures (ManuscriptIndex.h) for the sheet size chosen, what the status
// bar's manuscript panel shows, and the box with the details, where the sheet
// size is chosen and remembered in the settings file.
//
// The index follows the edit area's text changes as they happen, before the
// refresh that shows them. The panel's text is O(log n) for the whole text,
// plus the blocks a selection's ends cut (ManuscriptIndex.h); after a load,
// O(n / threads) once, on threads of the index's while the panel stays
// blank, for a long text.
#include <QObject>
#include <QString>
#include <functional>

#include "ManuscriptIndex.h"
#include "NativePath.h"
#include "SheetSize.h"

namespace tekpal {

class Dialogs;
class EditArea;

class ManuscriptCounts : public QObject {
 public:
  // Reads the sheet size from the settings file at `settingsPath`; `ready`
  // is called (on the window's thread) when figures that PanelText could not
  // give at once are there.
  ManuscriptCounts(EditArea& area, NativePath settingsPath, std::function<void()> ready, QObject* parent);

  SheetSize Size() const { return size_; }
  // Keeps `size` and remembers it; throws Error when the settings file cannot be written.
  void SetSize(SheetSize size);

  // The selection's figures while there is one, else the whole text's;
  // nothing while a long text is being laid out.
  QString PanelText();
  ManuscriptFigures Whole() { return index_.Whole(); }
  // The details box for what the panel counts; a size chosen there is kept.
  void ShowDetails(Dialogs& dialogs);

 private:
  bool Selecting() const;
  ManuscriptFigures Counted();

  std::function<void()> ready_;
  EditArea& area_;
  NativePath settingsPath_;
  SheetSize size_;
  ManuscriptIndex index_;
};

}  // namespace tekpal
