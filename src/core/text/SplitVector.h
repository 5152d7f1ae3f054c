#pragma once
// A gap buffer: a sequence of trivially copyable values stored in one array
// with a gap at the last edit point, so edits near each other cost little.
//
// Model: values 0..Length()-1. Storage: part 1 at [0, part1Length_), the gap
// of gapLength_ slots, then part 2 up to the end of storage_.
//
// Costs (n = Length(), d = distance from the gap to the edit, k = values
// inserted or deleted): operator[], SetValueAt O(1); Insert, Delete O(d + k),
// but O(k) at the end while the storage's spare capacity takes them (part 2
// grows there, wherever the gap is: a load's pieces after a key far from the end),
// plus, when the gap is too small, growing it by an eighth of the length
// (so that appending stays amortised O(1) and memory within about 1.13 n):
// into the storage's spare capacity while it has room, moving part 2, else
// by a reallocation, O(n) either way. Reserve makes that room ahead, so that
// the inserts it covers allocate nothing and cannot fail. Positions must be
// in range (unchecked). Check O(1).
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace tekpal {

template <class T, class Storage = std::vector<T>>
class SplitVector {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  using Index = std::ptrdiff_t;

  SplitVector() = default;
  // Adopts `storage` without copying. Its spare capacity is the room the
  // gap grows into first, so appending to a text loaded piece by piece, or
  // the first edits after a load, need no reallocation of it all; nothing is
  // written there before it is needed. O(1).
  explicit SplitVector(Storage&& storage) : storage_(std::move(storage)), part1Length_(Length0()) {}

  // Gives up the storage, holding the values in order and no gap, and is
  // left empty. O(distance from the gap to the end).
  Storage Take() {
    MoveGap(Length());
    storage_.resize(part1Length_);
    part1Length_ = gapLength_ = 0;
    return std::move(storage_);
  }

  Index Length() const { return static_cast<Index>(storage_.size()) - gapLength_; }
  // The values the storage holds without a reallocation.
  Index Capacity() const { return static_cast<Index>(storage_.capacity()) - gapLength_; }
  T operator[](Index pos) const { return pos < part1Length_ ? storage_[pos] : storage_[pos + gapLength_]; }
  void SetValueAt(Index pos, T value) { storage_[pos < part1Length_ ? pos : pos + gapLength_] = value; }

  // The values before and after the gap, each contiguous.
  const T* Part1() const { return storage_.data(); }
  Index Part1Length() const { return part1Length_; }
  const T* Part2() const { return storage_.data() + part1Length_ + gapLength_; }

  // `values` of T, or of a type each converts to (wider starts held narrow).
  template <class From>
  void Insert(Index pos, const From* values, Index count) {
    if (count <= 0) return;
    if (FitsAtEnd(pos, count)) {
      storage_.insert(storage_.end(), values, values + count);
      return;
    }
    RoomFor(count);
    MoveGap(pos);
    T* gap = storage_.data() + part1Length_;
    if constexpr (std::is_same_v<From, T>) {
      std::memcpy(gap, values, count * sizeof(T));
    } else {
      for (Index i = 0; i < count; ++i) gap[i] = static_cast<T>(values[i]);
    }
    part1Length_ += count;
    gapLength_ -= count;
  }
  void InsertValue(Index pos, T value) { Insert(pos, &value, 1); }

  // Room for `count` more values inserted at `pos` (anywhere, by default):
  // that insert allocates nothing. Nothing changes when it throws.
  void Reserve(Index count, Index pos = -1) {
    if (!FitsAtEnd(pos, count)) RoomFor(count);
  }

  void Delete(Index pos, Index count) {
    if (count <= 0) return;
    if (pos == 0 && count == Length()) {  // drop everything without moving
      gapLength_ = static_cast<Index>(storage_.size());
      part1Length_ = 0;
      return;
    }
    MoveGap(pos);
    gapLength_ += count;
  }

  // Throws std::logic_error unless the gap lies within the storage. (A read
  // past Length() stays inside the allocation, where no sanitizer sees it:
  // the owners' checks compare what they read with a plain model.)
  void Check() const {
    if (part1Length_ < 0 || gapLength_ < 0 || part1Length_ + gapLength_ > Length0()) {
      throw std::logic_error("SplitVector: gap outside the storage");
    }
  }

  // Moves the gap to `pos` (0..Length()).
  void MoveGap(Index pos) {
    T* data = storage_.data();
    if (pos < part1Length_) {
      std::memmove(data + pos + gapLength_, data + pos, (part1Length_ - pos) * sizeof(T));
    } else if (pos > part1Length_) {
      std::memmove(data + part1Length_, data + part1Length_ + gapLength_, (pos - part1Length_) * sizeof(T));
    }
    part1Length_ = pos;
  }

 private:
  Index Length0() const { return static_cast<Index>(storage_.size()); }

  // An insert at the end, when there is a part 2, goes into the storage's
  // spare capacity: part 2 grows and the gap stays where it is.
  bool FitsAtEnd(Index pos, Index count) const {
    return pos == Length() && pos > part1Length_ && Length0() + count <= static_cast<Index>(storage_.capacity());
  }

  void RoomFor(Index count) {
    if (gapLength_ >= count) return;
    const Index length = Length();
    const Index part2Length = length - part1Length_;
    const Index wanted = length + std::max<Index>({count, length / 8, 64});
    const auto capacity = static_cast<Index>(storage_.capacity());
    if (capacity >= length + count) {
      // Grown in place, part 2 moved to the new end of the storage: by an
      // eighth when there is a part 2 to move, else by what is asked, so
      // that appending writes no byte ahead of the text.
      const Index newSize = std::min(part2Length > 0 ? wanted : length + std::max<Index>(count, 64), capacity);
      const Index part2Start = part1Length_ + gapLength_;
      storage_.resize(newSize);
      if (part2Length > 0) {
        std::memmove(storage_.data() + newSize - part2Length, storage_.data() + part2Start, part2Length * sizeof(T));
      }
      gapLength_ = newSize - length;
      return;
    }
    const Index newSize = wanted;
    Storage fresh;
    fresh.resize(newSize);
    // An empty vector's storage may be null, which memcpy must never see.
    if (part1Length_ > 0) std::memcpy(fresh.data(), storage_.data(), part1Length_ * sizeof(T));
    if (part2Length > 0) std::memcpy(fresh.data() + newSize - part2Length, Part2(), part2Length * sizeof(T));
    gapLength_ = newSize - length;
    storage_ = std::move(fresh);
  }

  Storage storage_;
  Index part1Length_ = 0;
  Index gapLength_ = 0;
};

}  // namespace tekpal
