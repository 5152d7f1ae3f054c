#pragma once
// A sequence of partitions given by their start positions, as for line
// starts: partition i covers [Start(i), Start(i + 1)), and Start(Partitions())
// is the end. Starts never decrease (empty partitions are allowed).
//
// An edit inside partition p shifts every later start by the same amount. That
// shift is kept pending (stepLength_ for the starts after stepPartition_) and
// applied lazily as later operations reach it, so a run of edits near one
// place costs O(1) amortised each instead of O(partitions).
//
// Costs (P = partitions, d = distance in partitions from the pending shift):
//   Start ................................. O(1)
//   construction from the starts .......... O(1), the vector adopted
//   PartitionFromPosition ................. O(log P)
//   Shift, InsertPartition, RemovePartitions O(d + removed) amortised, plus the gap move
//   InsertPartitions ...................... O(d + inserted) amortised, plus the gap move
//   Reserve ............................... O(1), or O(P) when it grows the storage
//   Check ................................. O(P)
// Partition numbers must be in range (unchecked).
//
// The starts are held as `Stored` values, T by default. A narrower unsigned
// type (32-bit starts of a text under 4 GiB) halves the memory: a start is
// kept modulo its range, which loses nothing while every start fits in it.
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "SplitVector.h"

namespace tekpal {

template <class T, class Stored = T>
class Partitioning {
 public:
  using Index = std::ptrdiff_t;

  Partitioning() {
    starts_.InsertValue(0, 0);
    starts_.InsertValue(1, 0);
  }

  // Adopts `starts`: the partition starts then the end (two values at least,
  // never decreasing), without copying them. O(1).
  explicit Partitioning(std::vector<Stored>&& starts) : starts_(std::move(starts)) { stepPartition_ = Partitions(); }

  Index Partitions() const { return starts_.Length() - 1; }

  T Start(Index partition) const {
    const T start = starts_[partition];
    if (partition <= stepPartition_) return start;
    // A start held below the pending shift wrapped around in narrow storage.
    if constexpr (sizeof(Stored) < sizeof(T)) return static_cast<Stored>(start + stepLength_);
    return start + stepLength_;
  }

  // The last partition whose start is <= pos (0 when none; the last
  // partition when pos is at or beyond the end).
  Index PartitionFromPosition(T pos) const {
    Index low = 0, high = Partitions() - 1;
    while (low < high) {
      const Index mid = (low + high + 1) / 2;
      if (Start(mid) <= pos) {
        low = mid;
      } else {
        high = mid - 1;
      }
    }
    return low;
  }

  // Adds `delta` to the starts of every partition after `partition`, and to the end.
  void Shift(Index partition, T delta) {
    if (stepLength_ == 0) {
      stepPartition_ = partition;
    } else if (partition >= stepPartition_) {
      ApplyStep(partition);
    } else if (partition >= stepPartition_ - Partitions() / 10) {
      BackStep(partition);
    } else {
      ApplyStep(Partitions());
      stepPartition_ = partition;
    }
    stepLength_ += delta;
  }

  // A new partition `partition` starting at `pos`; the old one and the
  // following move up by one.
  void InsertPartition(Index partition, T pos) {
    if (stepPartition_ < partition) ApplyStep(partition);
    starts_.InsertValue(partition, static_cast<Stored>(pos));
    ++stepPartition_;
  }

  // New partitions before `partition`, starting at each of `starts` in
  // order: InsertPartition for each. O(count) amortised, plus the gap move.
  void InsertPartitions(Index partition, const std::vector<T>& starts) {
    if (starts.empty()) return;
    if (stepPartition_ < partition) ApplyStep(partition);
    starts_.Insert(partition, starts.data(), static_cast<Index>(starts.size()));
    stepPartition_ += static_cast<Index>(starts.size());
  }

  // Room for `count` more partitions: inserting them allocates nothing and
  // cannot fail. Nothing changes when it throws.
  void Reserve(Index count) { starts_.Reserve(count); }

  // Joins partitions partition..partition+count-1 (partition > 0) into the one before them.
  void RemovePartitions(Index partition, Index count) {
    if (count <= 0) return;
    const Index last = partition + count - 1;
    if (last > stepPartition_) ApplyStep(last);
    stepPartition_ -= count;
    starts_.Delete(partition, count);
  }

  void SetStart(Index partition, T pos) {
    if (partition > stepPartition_) ApplyStep(partition);
    starts_.SetValueAt(partition, static_cast<Stored>(pos));
  }

  // Throws std::logic_error unless there is a partition, the pending shift
  // lies in range (none once it reaches the end) and the starts never decrease.
  void Check() const {
    starts_.Check();
    const auto fail = [](const char* what) { throw std::logic_error(std::string("Partitioning: ") + what); };
    if (Partitions() < 1) fail("no partition");
    if (stepPartition_ < 0 || stepPartition_ > Partitions()) fail("pending shift out of range");
    if (stepPartition_ == Partitions() && stepLength_ != 0) fail("pending shift past the end");
    for (Index i = 1; i <= Partitions(); ++i) {
      if (Start(i) < Start(i - 1)) fail("starts decrease");
    }
  }

 private:
  // Makes the pending shift real for the starts up to `partition`.
  void ApplyStep(Index partition) {
    if (stepLength_ != 0) {
      for (Index i = stepPartition_ + 1; i <= partition; ++i) starts_.SetValueAt(i, static_cast<Stored>(starts_[i] + stepLength_));
    }
    stepPartition_ = partition;
    if (stepPartition_ >= Partitions()) {
      stepPartition_ = Partitions();
      stepLength_ = 0;
    }
  }

  // Takes the pending shift back off the starts after `partition`.
  void BackStep(Index partition) {
    if (stepLength_ != 0) {
      for (Index i = partition + 1; i <= stepPartition_; ++i) starts_.SetValueAt(i, static_cast<Stored>(starts_[i] - stepLength_));
    }
    stepPartition_ = partition;
  }

  SplitVector<Stored> starts_;  // starts after stepPartition_ lack stepLength_
  Index stepPartition_ = 0;
  T stepLength_ = 0;
};

}  // namespace tekpal
