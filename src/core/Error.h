#pragma once
// An operation that fails for the user throws Error with the message to show;
// it is caught once, where a command or an event is dispatched, and shown in
// the error box.
#include <stdexcept>
#include <string>

namespace tekpal {

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace tekpal
