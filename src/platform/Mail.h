#pragma once
// The hand-off of a message to the user's mail composer. XdgEmail is the real
// one; a test puts a fake command in its way.
#include <functional>

#include "MailMessage.h"

namespace tekpal {

class Mail {
 public:
  virtual ~Mail() = default;
  // One attempt to open the composer with `message`, without waiting for it:
  // `done` is called once, later or at once, with true when the message was
  // handed over and false for every failure, including the user's cancel.
  virtual void Send(const MailMessage& message, std::function<void(bool handedOver)> done) = 0;
};

}  // namespace tekpal
