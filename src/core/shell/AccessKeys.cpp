#include "AccessKeys.h"

#include <optional>
#include <string_view>

namespace tekpal {

namespace {

constexpr std::string_view kKeyRange = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view kEllipsis = "...";

// The caption's access key (its first byte, capitalised), or nothing.
std::optional<char> AccessKey(std::string_view caption) {
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] != '&') {
      const char c = caption[i + 1];
      return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    ++i;  // "&&" stands for "&"
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::string> WithAccessKeys(std::vector<std::string> captions) {
  std::string freeKeys(kKeyRange);
  std::vector<std::size_t> keyless;
  for (std::size_t i = 0; i < captions.size(); ++i) {
    if (captions[i].empty()) continue;
    if (const std::optional<char> key = AccessKey(captions[i])) {
      if (const auto at = freeKeys.find(*key); at != std::string::npos) freeKeys.erase(at, 1);
    } else {
      keyless.push_back(i);
    }
  }
  // From the bottom up, each keyless caption takes the last key still free.
  for (auto it = keyless.rbegin(); it != keyless.rend() && !freeKeys.empty(); ++it) {
    std::string& caption = captions[*it];
    const std::string mark = std::string("(&") + freeKeys.back() + ")";
    freeKeys.pop_back();
    const bool ellipsis = caption.ends_with(kEllipsis);
    caption.insert(ellipsis ? caption.size() - kEllipsis.size() : caption.size(), mark);
  }
  return captions;
}

std::string CaptionWithoutAccessKey(std::string_view caption) {
  if (caption.ends_with(kEllipsis)) caption.remove_suffix(kEllipsis.size());
  std::string name;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption.substr(i, 2) == "(&" && i + 3 < caption.size() && caption[i + 3] == ')' && caption[i + 2] != '&') {
      i += 3;  // the whole "(&K)"
    } else if (caption[i] == '&' && i + 1 < caption.size()) {
      name += caption[++i];  // "&K" is "K", "&&" is "&"
    } else {
      name += caption[i];
    }
  }
  return name;
}

}  // namespace tekpal
