#include "EditAreaSearchView.h"

#include "Dialogs.h"
#include "EditArea.h"
#include "Messages.h"
#include "TextCodec.h"

namespace tekpal {

EditAreaSearchView::EditAreaSearchView(EditArea& area, Dialogs& dialogs, std::string findText,
                                       std::string replaceText)
    : area_(area), dialogs_(dialogs), findText_(std::move(findText)), replaceText_(std::move(replaceText)) {}

void EditAreaSearchView::ScrollCaretIntoView() { area_.ScrollCaretIntoView(); }

void EditAreaSearchView::FocusEditArea() {
  area_.activateWindow();
  area_.setFocus(Qt::OtherFocusReason);
}

void EditAreaSearchView::ShowNotice(SearchNotice notice, long long count) {
  const std::string find = FromDocumentBytes(findText_).toStdString();
  std::string text;
  switch (notice) {
    case SearchNotice::kNotFound:
      text = NotFoundNotice(find);
      break;
    case SearchNotice::kAbsent:
      text = AbsentNotice(find);
      break;
    case SearchNotice::kReplaced:
      text = ReplacedNotice(count, find, FromDocumentBytes(replaceText_).toStdString());
      break;
  }
  dialogs_.ShowNotice(QString::fromStdString(text));
}

}  // namespace tekpal
