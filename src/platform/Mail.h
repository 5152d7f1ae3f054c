#pragma once
// The hand-off of a message to the user's mail composer. XdgEmail is the real
// one; a test puts a fake command in its way.
#include <functional>

#include "MailMessage.h"

namespace tekpal {

enum class MailResult {
  kHandedOver,
  kFailed,   // every failure, including the user's cancel
  kTooLong,  // the message cannot be handed to the composer at all; nothing was tried
};

class Mail {
 public:
  virtual ~Mail() = default;
  // One attempt to open the composer with `message`, without waiting for it:
  // `done` is called once, later or at once, with the outcome.
  virtual void Send(const MailMessage& message, std::function<void(MailResult)> done) = 0;
};

}  // namespace tekpal
