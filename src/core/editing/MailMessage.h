#pragma once
// The message handed to the user's mail composer. Only its body is ever set:
// the composer opens with no subject, recipients or attachments, and the user
// completes and sends the message there.
#include <string>

#include "EditModel.h"

namespace tekpal {

struct MailMessage {
  // Bytes in `encoding` with CR LF line breaks; an empty string (never
  // absent) for an empty document.
  std::string body;
  Encoding encoding = Encoding::kShiftJis;  // the document's
};

// The document's line text as the body: every display line followed by CR LF,
// so each screen wrap point becomes a line break and a text without a final
// line break gets one. The document is not changed. O(n).
MailMessage MailMessageOf(const EditModel& document);

}  // namespace tekpal
