#pragma once
// The mail hand-off through xdg-email, which opens the desktop's mail composer.
//
// The presence test (xdg-email found on PATH) runs at the first Send and its
// outcome stands for the rest of the run; the command found then is the one
// run. Each Send runs it directly with an argument vector, never through a
// shell, with one argument: the mailto URI of the body (MailtoUri). Debian's
// xdg-email passes a --body text through the shell's echo, which turns "\n",
// "\t" and "\c" into control characters and refuses an empty body; a URI is
// passed on as it is, and xdg-email hands it on as one argument again (to
// xdg-open, gio, exo-open or the mail client). The kernel takes no argument of
// kArgumentLimit bytes or more (MAX_ARG_STRLEN, its terminating NUL included):
// a URI that does not fit is answered kTooLong before anything runs. The body's share
// is 131,058 encoded bytes: as many letters and digits, or about 14,560
// Japanese characters (9 bytes each: three UTF-8 bytes, each as %XX).
//
// Send returns at once; the command's exit (0: handed over) is reported to the
// caller from the event loop, so the window keeps answering while the composer
// starts. Hand-offs still running when this object goes are given a few
// seconds to finish.
#include <QString>
#include <vector>

#include "Mail.h"

class QProcess;

namespace tekpal {

// "mailto:?body=" and the body in UTF-8, every byte but the URI's unreserved
// ones percent-encoded and each CR LF written as LF (%0A); "mailto:" alone
// for an empty body.
QString MailtoUri(const MailMessage& message);

class XdgEmail : public Mail {
 public:
  static constexpr qsizetype kArgumentLimit = 128 * 1024;

  XdgEmail() = default;
  XdgEmail(const XdgEmail&) = delete;
  XdgEmail& operator=(const XdgEmail&) = delete;
  ~XdgEmail() override;

  void Send(const MailMessage& message, std::function<void(MailResult)> done) override;

 private:
  bool tested_ = false;
  QString program_;  // the command found by the presence test; empty when none
  std::vector<QProcess*> running_;
};

}  // namespace tekpal
