#pragma once
// The process environment as the core reads it: a lookup that tests replace.
#include <functional>

namespace tekpal {

// The variable's value, or nullptr when it is not set.
using EnvironmentLookup = std::function<const char*(const char* name)>;

}  // namespace tekpal
