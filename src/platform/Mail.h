#pragma once
// The hand-off of a message to the user's mail composer. XdgEmail is the real
// one; a test puts a fake command in its way.
#include "MailMessage.h"

namespace tekpal {

class Mail {
 public:
  virtual ~Mail() = default;
  // One attempt to open the composer with `message`. Answers true when it was
  // handed over; false for every failure, including the user's cancel.
  virtual bool Send(const MailMessage& message) = 0;
};

}  // namespace tekpal
