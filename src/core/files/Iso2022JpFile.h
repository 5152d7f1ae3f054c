#pragma once
// A document held as EUC-JP written as an ISO-2022-JP file, in the mail form
// (Iso2022Jp.h), made as it is written so that the file is never held whole.
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace tekpal {

class Iso2022JpFile {
 public:
  // The text that `pieces` make one after the other (a character may be
  // split between pieces); they are read where they lie and must outlive
  // the object. O(n): the file is made once to measure it.
  explicit Iso2022JpFile(const std::vector<std::string_view>& pieces);

  // The number of bytes of the file.
  std::uint64_t Size() const { return size_; }

  // Passes the bytes [from, to) of the file to `write` in order, in chunks
  // of at most 64 KiB; false as soon as `write` returns false. O(to).
  bool Produce(std::uint64_t from, std::uint64_t to, const std::function<bool(std::string_view)>& write) const;

 private:
  // Calls put(bytes) with the whole file, a slice of the text at a time,
  // until done() answers true.
  template <class Put, class Done>
  void Make(Put&& put, Done&& done) const;

  const std::vector<std::string_view>& pieces_;
  std::uint64_t size_ = 0;
};

}  // namespace tekpal
