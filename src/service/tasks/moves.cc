#include "service/tasks/moves.h"

#include <mutex>
#include <utility>
#include <vector>

namespace service::tasks::moves {

ServiceResult<void> move_task(const Service& service, std::string_view id,
                              std::string_view after_id, std::string_view before_id) {
  if ((after_id.empty() && before_id.empty()) || id == after_id || id == before_id)
    return {};
  std::lock_guard move(service.move_lock());
  const store::TaskRepository& repository = service.repositories().tasks();

  store::StoreResult<std::vector<domain::Task>> listed = repository.list_all();
  if (!listed)
    return store_failure(std::move(listed.error()));
  std::vector<domain::Task>& tasks = *listed;

  PositionOutcome outcome = position_between(tasks, id, after_id, before_id);
  if (outcome.kind == PositionOutcome::Kind::NotFound)
    return not_found();

  if (outcome.kind == PositionOutcome::Kind::NoRoom) {
    // Every new position lies above the old last one, and the pairs run from the last task to
    // the first: each write moves one task above all tasks still at their old positions and
    // below all already renumbered, so the stored order never differs from the manual order.
    // The renumbering is tried in memory first: a move that still finds no room must leave
    // every file as it was.
    const double last = tasks.back().position;
    std::vector<store::TaskPosition> pairs;
    pairs.reserve(tasks.size());
    for (std::size_t k = tasks.size(); k-- > 0;) {
      tasks[k].position = static_cast<double>(k + 1) * kPositionStep + last;
      pairs.push_back({tasks[k].id, tasks[k].position});
    }
    outcome = position_between(tasks, id, after_id, before_id);
    if (outcome.kind != PositionOutcome::Kind::Position)
      return invalid("move: no room between the neighbours even after renumbering");
    store::StoreResult<void> renumbered = repository.set_positions(pairs);
    if (!renumbered)
      return store_failure(std::move(renumbered.error()));
  }

  const store::TaskPosition single{std::string(id), outcome.position};
  store::StoreResult<void> written = repository.set_positions(std::span(&single, 1));
  if (!written)
    return store_failure(std::move(written.error()));
  return {};
}

}  // namespace service::tasks::moves
