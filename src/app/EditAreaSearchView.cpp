/*
 * Does what a search asks of the window: scroll, focus and report. An object serves a single
 * search, because its texts are fixed when it is made and its focus request is not renewed.
 */
#include "EditAreaSearchView.h"

#include <utility>

#include "Dialogs.h"
#include "EditArea.h"
#include "Messages.h"
#include "TextCodec.h"
#include "Utf8Text.h"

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
  // exchange returns the old flag while setting it, so the first call goes on and later ones stop
  // here.
  if (std::exchange(focused_, true)) return;
  area_.activateWindow();
  area_.setFocus(Qt::OtherFocusReason);
}

void EditAreaSearchView::ShowNotice(SearchNotice notice, long long count) {
  const Encoding encoding = area_.Model().TextEncoding();
  // Decoded with the encoding the document has now, which must still be the one the texts were
  // given in.
  const std::u8string find = InterfaceText(FromDocumentBytes(findText_, encoding));
  std::u8string text;
  switch (notice) {
    case SearchNotice::kNotFound:
      text = NotFoundNotice(find);
      break;
    case SearchNotice::kAbsent:
      text = AbsentNotice(find);
      break;
    case SearchNotice::kReplaced:
      text = ReplacedNotice(count, find, InterfaceText(FromDocumentBytes(replaceText_, encoding)));
      break;
  }
  // Runs before the box opens, so a refresh held back during the search is written by the time the
  // user reads the notice.
  if (beforeNotice_) beforeNotice_();
  dialogs_.ShowNotice(Utf8(text));
}

}  // namespace tekpal
