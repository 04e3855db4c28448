#pragma once
// The step to 13: tasks written before the manual order existed get a place after every task
// that already has one, keeping the order the store gives them today (creation time, then id).

#include "migration/step.h"

namespace migration::task_positions {

// Every task file without a "position" key (a null value counts as present) gets the highest
// existing position (at least 0) plus 1024, 2048, ... in the store's task order. Tasks with the
// key are not rewritten. All files are read before the first write; a file that cannot be read
// or decoded, or that holds null, fails the step before anything is written.
StepResult step_v13_task_positions(const DataPaths& paths, const store::IdGenerator& ids);

}  // namespace migration::task_positions
