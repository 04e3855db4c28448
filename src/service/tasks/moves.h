#pragma once
// Placing a task in the manual order between two neighbours.

#include <string_view>

#include "service/service.h"
#include "service/service_error.h"
#include "service/tasks/position_rule.h"

namespace service::tasks::moves {

// Places task `id` after `after_id` and before `before_id` (either may be empty: no neighbour
// on that side) by giving it one new position from position_between over all tasks. When the
// neighbours leave no room, every task is first renumbered kPositionStep apart above the last
// position, written from the last task to the first, so that the stored order stays the manual
// order after every single write, even when a write fails part-way.
//
// Does nothing when both neighbours are empty or one of them is the task itself. Otherwise holds
// the service's move lock throughout, so moves run one after another. Fails with "not found"
// for a missing task or neighbour (nothing written), the store's error of the listing or of a
// write (positions written before stay), or "move: no room between the neighbours even after
// renumbering" (the renumbered positions stay).
ServiceResult<void> move_task(const Service& service, std::string_view id,
                              std::string_view after_id, std::string_view before_id);

}  // namespace service::tasks::moves
