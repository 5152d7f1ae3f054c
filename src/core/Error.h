#pragma once
// An operation that fails for the user throws Error with the message to show;
// it is caught once, where a command or an event is dispatched, and shown in
// the error box.
#include <stdexcept>
#include <string>
#include <string_view>

#include "UiText.h"

namespace tekpal {

class Error : public std::runtime_error {
 public:
  explicit Error(std::u8string_view message) : std::runtime_error(std::string(BytesOf(message))), message_(message) {}
  std::u8string_view Message() const noexcept { return message_; }

 private:
  std::u8string message_;
};

}  // namespace tekpal
