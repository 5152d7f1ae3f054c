/*
 * Encodes the pieces through one encoder that lives across slices, once in the constructor to
 * count the bytes and again from the first byte for each Produce, whose ChunkedRange picks out the
 * wanted part.
 */
#include "Iso2022JpFile.h"

#include <string>

#include "ChunkedRange.h"
#include "Iso2022Jp.h"

namespace tekpal {

namespace {

constexpr std::size_t kSlice = std::size_t{64} << 10;

}  // namespace

template <class Put, class Done>
void Iso2022JpFile::Make(Put&& put, Done&& done) const {
  iso2022jp::Encoder encoder;
  std::string bytes;
  for (std::string_view piece : pieces_) {
    // A piece of 150 KiB goes through as slices of 64, 64 and 22 KiB; the min keeps the last step
    // within the piece.
    for (; !piece.empty() && !done(); piece.remove_prefix(std::min(piece.size(), kSlice))) {
      bytes.clear();
      encoder.Encode(piece.substr(0, kSlice), bytes);
      put(bytes);
    }
  }
  bytes.clear();
  encoder.Finish(bytes);
  put(bytes);
}

Iso2022JpFile::Iso2022JpFile(const std::vector<std::string_view>& pieces) : pieces_(pieces) {
  Make([this](std::string_view bytes) { size_ += bytes.size(); }, [] { return false; });
}

bool Iso2022JpFile::Produce(std::uint64_t from, std::uint64_t to,
                            const std::function<bool(std::string_view)>& write) const {
  ChunkedRange range(from, to, write);
  Make([&range](std::string_view bytes) { range.Put(bytes); }, [&range] { return range.Done(); });
  return range.Finish();
}

}  // namespace tekpal
