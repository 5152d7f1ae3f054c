#pragma once
// The mail hand-off through xdg-email, which opens the desktop's mail composer.
//
// The presence test (xdg-email found on PATH) runs at the first Send and its
// outcome stands for the rest of the run; the command found then is the one
// run. Each Send runs it directly with an argument vector, never through a
// shell: `xdg-email --utf8 --body BODY`, BODY being the message body in UTF-8
// with each CR LF written as LF (xdg-email writes the mail's CR LF itself).
// Send blocks until the command exits and succeeds only when it exits with 0.
// A body too long for one argument (the kernel's limit is 128 KiB) cannot be
// started, which fails like any other start failure.
#include <QString>

#include "Mail.h"

namespace tekpal {

class XdgEmail : public Mail {
 public:
  bool Send(const MailMessage& message) override;

 private:
  bool tested_ = false;
  QString program_;  // the command found by the presence test; empty when none
};

}  // namespace tekpal
