#pragma once
// The bytes [from, to) of a text made in order from its start, handed to a
// save's writer (SafeSave.h) in chunks of at most 64 KiB: a conversion made
// as it is written puts every byte it makes, and the range keeps those asked
// for. Put is O(bytes put); the chunk is the only memory.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>

namespace tekpal {

class ChunkedRange {
 public:
  static constexpr std::size_t kChunk = std::size_t{64} << 10;

  ChunkedRange(std::uint64_t from, std::uint64_t to, const std::function<bool(std::string_view)>& write)
      : from_(from), to_(to), write_(write), chunk_(std::make_unique_for_overwrite<char[]>(kChunk)) {}

  // The text's next bytes.
  void Put(std::string_view bytes) {
    const std::uint64_t start = made_;
    made_ += bytes.size();
    const std::uint64_t first = std::clamp(from_, start, made_), last = std::clamp(to_, start, made_);
    for (std::uint64_t at = first; at < last && ok_;) {
      const std::size_t n = std::min<std::uint64_t>(last - at, kChunk - filled_);
      std::memcpy(chunk_.get() + filled_, bytes.data() + (at - start), n);
      filled_ += n;
      at += n;
      if (filled_ == kChunk) Flush();
    }
  }
  // Whether no byte put from now on is wanted: the range is made, or a write failed.
  bool Done() const { return !ok_ || made_ >= to_; }
  // Hands over the rest; whether every write succeeded.
  bool Finish() {
    Flush();
    return ok_;
  }

 private:
  void Flush() {
    if (ok_ && filled_ > 0) ok_ = write_(std::string_view(chunk_.get(), filled_));
    filled_ = 0;
  }

  const std::uint64_t from_, to_;
  const std::function<bool(std::string_view)>& write_;
  std::unique_ptr<char[]> chunk_;
  std::size_t filled_ = 0;
  std::uint64_t made_ = 0;  // bytes put so far
  bool ok_ = true;
};

}  // namespace tekpal
