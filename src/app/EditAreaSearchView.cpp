#include "EditAreaSearchView.h"

#include <utility>

#include "Dialogs.h"
#include "EditArea.h"
#include "Messages.h"
#include "TextCodec.h"

namespace tekpal {

EditAreaSearchView::EditAreaSearchView(EditArea& area, Dialogs& dialogs, std::string findText,
                                       std::string replaceText, std::function<void()> beforeNotice)
    : area_(area),
      dialogs_(dialogs),
      findText_(std::move(findText)),
      replaceText_(std::move(replaceText)),
      beforeNotice_(std::move(beforeNotice)) {}

void EditAreaSearchView::ScrollCaretIntoView() { area_.ScrollCaretIntoView(); }

void EditAreaSearchView::FocusEditArea() {
  if (std::exchange(focused_, true)) return;
  area_.activateWindow();
  area_.setFocus(Qt::OtherFocusReason);
}

void EditAreaSearchView::ShowNotice(SearchNotice notice, long long count) {
  const Encoding encoding = area_.Model().TextEncoding();
  const std::string find = FromDocumentBytes(findText_, encoding).toStdString();
  std::string text;
  switch (notice) {
    case SearchNotice::kNotFound:
      text = NotFoundNotice(find);
      break;
    case SearchNotice::kAbsent:
      text = AbsentNotice(find);
      break;
    case SearchNotice::kReplaced:
      text = ReplacedNotice(count, find, FromDocumentBytes(replaceText_, encoding).toStdString());
      break;
  }
  if (beforeNotice_) beforeNotice_();
  dialogs_.ShowNotice(QString::fromStdString(text));
}

}  // namespace tekpal
