/*
 * Handles access keys in two separate passes over UTF-8 captions. WithAccessKeys first strikes the
 * keys already in use from a pool and notes which captions have none, and only then deals out what
 * is left, so a new mark cannot clash with a key further down the menu. CaptionWithoutAccessKey
 * goes the other way and strips marks to leave a plain name.
 */
#include "AccessKeys.h"

#include <optional>
#include <string_view>

namespace tekpal {

namespace {

constexpr std::u8string_view kKeyRange = u8"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::u8string_view kEllipsis = u8"...";

// The caption's access key (its first byte, capitalised), or nothing.
std::optional<char8_t> AccessKey(std::u8string_view caption) {
  // Stopping one byte early means a lone "&" at the very end is no key, and an empty caption runs
  // no step.
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != u8'&') continue;
    if (caption[i + 1] != u8'&') {
      const char8_t c = caption[i + 1];
      return (c >= u8'a' && c <= u8'z') ? static_cast<char8_t>(c - u8'a' + u8'A') : c;
    }
    ++i;  // "&&" stands for "&"
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::u8string> WithAccessKeys(std::vector<std::u8string> captions) {
  std::u8string freeKeys(kKeyRange);
  std::vector<std::size_t> keyless;
  for (std::size_t i = 0; i < captions.size(); ++i) {
    if (captions[i].empty()) continue;
    if (const std::optional<char8_t> key = AccessKey(captions[i])) {
      // A key used twice, or one outside the range, is no longer found here and changes nothing.
      if (const auto at = freeKeys.find(*key); at != std::u8string::npos) freeKeys.erase(at, 1);
    } else {
      keyless.push_back(i);
    }
  }
  // From the bottom up, each keyless caption takes the last key still free.
  for (auto it = keyless.rbegin(); it != keyless.rend() && !freeKeys.empty(); ++it) {
    std::u8string& caption = captions[*it];
    const std::u8string mark = std::u8string(u8"(&") + freeKeys.back() + u8")";
    freeKeys.pop_back();
    const bool ellipsis = caption.ends_with(kEllipsis);
    // With Z as the last free key, "Open..." becomes "Open(&Z)...".
    caption.insert(ellipsis ? caption.size() - kEllipsis.size() : caption.size(), mark);
  }
  return captions;
}

std::u8string CaptionWithoutAccessKey(std::u8string_view caption) {
  if (caption.ends_with(kEllipsis)) caption.remove_suffix(kEllipsis.size());
  std::u8string name;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    // The size test comes before the read of byte i + 3. "(&&)" is excluded, so it comes out as
    // "(&)".
    if (caption.substr(i, 2) == u8"(&" && i + 3 < caption.size() && caption[i + 3] == u8')' &&
        caption[i + 2] != u8'&') {
      i += 3;  // the whole u8"(&K)"
    } else if (caption[i] == u8'&' && i + 1 < caption.size()) {
      name += caption[++i];  // "&K" is "K", "&&" is "&"
    } else {
      name += caption[i];
    }
  }
  return name;
}

}  // namespace tekpal
