/*
 * Works out where a moved task goes from the positions of its neighbours, without touching the
 * store. The moved task is taken out of the list first, so the neighbours are looked up among the
 * other tasks and every index refers to that shorter list. Between two tasks the result comes from
 * midpoint, and at either end it is one kPositionStep outward.
 */
#include "service/tasks/position_rule.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace service::tasks::moves {
namespace {

// Halving the difference instead of the sum keeps two bounds near 1e308 from overflowing.
PositionOutcome midpoint(double lower, double upper) {
  double d = lower + 0.5 * (upper - lower);
  // Written so that a NaN operand fails every test and yields a NaN position, as the stored
  // order treats such positions as unordered rather than as a reason to renumber.
  if (upper - lower < kLeastGap || d <= lower || d >= upper)
    return PositionOutcome::no_room();
  return PositionOutcome::at(d);
}

// The first match wins if an id occurs twice.
std::optional<std::size_t> index_of(const std::vector<const domain::Task*>& others,
                                    std::string_view id) {
  for (std::size_t i = 0; i < others.size(); ++i) {
    if (others[i]->id == id)
      return i;
  }
  return std::nullopt;
}

}  // namespace

PositionOutcome position_between(std::span<const domain::Task> tasks, std::string_view id,
                                 std::string_view after_id, std::string_view before_id) {
  // Points into `tasks`, which must outlive this call only.
  std::vector<const domain::Task*> others;
  others.reserve(tasks.size());
  for (const domain::Task& task : tasks) {
    if (task.id != id)
      others.push_back(&task);
  }
  // Nothing was left out, so `id` is not in the list.
  if (others.size() == tasks.size())
    return PositionOutcome::not_found();

  const std::size_t n = others.size();
  if (!after_id.empty() && !before_id.empty()) {
    std::optional<std::size_t> j = index_of(others, after_id);
    std::optional<std::size_t> i = index_of(others, before_id);
    if (!i || !j)
      return PositionOutcome::not_found();
    // Moving A in A B C D between B and D gives j = 0 and i = 2, so c = 2 picks D and skips C.
    // With the neighbours reversed, i is too small and the task right after `after_id` is used.
    std::size_t c = std::max(*j + 1, *i);
    if (c < n)
      return midpoint(others[*j]->position, others[c]->position);
    return PositionOutcome::at(others[*j]->position + kPositionStep);
  }
  if (!after_id.empty()) {
    std::optional<std::size_t> j = index_of(others, after_id);
    if (!j)
      return PositionOutcome::not_found();
    if (*j + 1 < n)
      return midpoint(others[*j]->position, others[*j + 1]->position);
    return PositionOutcome::at(others[*j]->position + kPositionStep);
  }
  if (!before_id.empty()) {
    std::optional<std::size_t> c = index_of(others, before_id);
    if (!c)
      return PositionOutcome::not_found();
    if (*c == 0)
      return PositionOutcome::at(others[0]->position - kPositionStep);
    return midpoint(others[*c - 1]->position, others[*c]->position);
  }
  return PositionOutcome::not_found();
}

}  // namespace service::tasks::moves
