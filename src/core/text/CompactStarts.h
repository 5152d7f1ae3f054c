#pragma once
// A Partitioning of byte offsets (Partitioning.h) that holds its starts in the
// unsigned type `Narrow` while they fit in it, and in 64 bits once the end
// reaches Narrow's range: a few million display line starts of a text under
// 4 GiB take 4 bytes each, not 8, and a text may still grow past 4 GiB.
//
// Costs: those of Partitioning, plus one branch a call; the edit (or Reserve)
// that makes the end reach the range copies the starts once, O(P).
#include <cstdint>
#include <limits>
#include <variant>
#include <vector>

#include "Partitioning.h"

namespace tekpal {

template <class Narrow>
class CompactStarts {
 public:
  using Value = std::int64_t;
  using Index = std::ptrdiff_t;
  // Ends at or past this hold their starts in 64 bits.
  static constexpr Value kNarrowEnd = Value{std::numeric_limits<Narrow>::max()} + 1;

  CompactStarts() = default;
  // Adopts the starts then the end (see Partitioning), held narrow or wide.
  // Narrow ones must end before kNarrowEnd (FitsNarrow).
  explicit CompactStarts(std::vector<Narrow>&& starts) : starts_(std::in_place_type<NarrowStarts>, std::move(starts)) {}
  explicit CompactStarts(std::vector<Value>&& starts) : starts_(std::in_place_type<WideStarts>, std::move(starts)) {}
  static constexpr bool FitsNarrow(Value end) { return end < kNarrowEnd; }

  Index Partitions() const {
    return std::visit([](const auto& p) { return p.Partitions(); }, starts_);
  }
  Value Start(Index partition) const {
    return std::visit([&](const auto& p) { return p.Start(partition); }, starts_);
  }
  Index PartitionFromPosition(Value pos) const {
    return std::visit([&](const auto& p) { return p.PartitionFromPosition(pos); }, starts_);
  }
  void Shift(Index partition, Value delta) {
    if (starts_.index() == 0 && Start(Partitions()) + delta >= kNarrowEnd) Widen();
    std::visit([&](auto& p) { p.Shift(partition, delta); }, starts_);
  }
  void InsertPartition(Index partition, Value pos) {
    std::visit([&](auto& p) { p.InsertPartition(partition, pos); }, starts_);
  }
  void InsertPartitions(Index partition, const std::vector<Value>& starts) {
    std::visit([&](auto& p) { p.InsertPartitions(partition, starts); }, starts_);
  }
  void RemovePartitions(Index partition, Index count) {
    std::visit([&](auto& p) { p.RemovePartitions(partition, count); }, starts_);
  }
  // Room for `count` more starts of a text that ends at `end`: the inserts
  // and shifts up to there allocate nothing. The starts stay as they are
  // when it throws (widening changes how they are held, not what they are).
  void Reserve(Index count, Value end) {
    if (starts_.index() == 0 && end >= kNarrowEnd) Widen();
    std::visit([&](auto& p) { p.Reserve(count); }, starts_);
  }
  void Check() const {
    std::visit([](const auto& p) { p.Check(); }, starts_);
  }

 private:
  using NarrowStarts = Partitioning<Value, Narrow>;
  using WideStarts = Partitioning<Value>;

  void Widen() {
    std::vector<Value> wide(static_cast<std::size_t>(Partitions()) + 1);
    for (Index i = 0; i <= Partitions(); ++i) wide[static_cast<std::size_t>(i)] = Start(i);
    starts_.template emplace<WideStarts>(std::move(wide));
  }

  std::variant<NarrowStarts, WideStarts> starts_;
};

}  // namespace tekpal
