#pragma once
// The rule that places a task between two neighbours of the manual order.

#include <span>
#include <string_view>

#include "store/records.h"

namespace service::tasks::moves {

// A move past the last neighbour adds this, a move before the first subtracts it, and
// renumbering spaces all tasks this far apart.
inline constexpr double kPositionStep = 1024.0;

// Neighbours closer than this leave no room between them.
inline constexpr double kLeastGap = 1e-6;

// What the position rule found.
struct PositionOutcome {
  enum class Kind { Position, NoRoom, NotFound };
  Kind kind = Kind::NotFound;
  double position = 0.0;  // meaningful for Kind::Position only

  static PositionOutcome at(double p) { return {Kind::Position, p}; }
  static PositionOutcome no_room() { return {Kind::NoRoom, 0.0}; }
  static PositionOutcome not_found() { return {Kind::NotFound, 0.0}; }
};

// The new position of task `id` placed after the task `after_id` and before the task
// `before_id` (either may be empty: no neighbour on that side), looked up in `tasks`, a list in
// task order. The upper neighbour is `before_id` when it comes after `after_id`, else the task
// right after `after_id`; the position is the midpoint of the two (no room when they are closer
// than kLeastGap or the midpoint does not fall strictly between them), one step past the last
// task, or one step before the first. NotFound when `id` is not in the list, or a neighbour
// names no other task, or neither neighbour is given. Reads the list only. Thread safety: pure.
PositionOutcome position_between(std::span<const domain::Task> tasks, std::string_view id,
                                 std::string_view after_id, std::string_view before_id);

}  // namespace service::tasks::moves
