/*
 * Holds the rows that tie each data version to the function producing it, in ascending order. The
 * three kinds of step functions share one signature, so rows from different namespaces fit one
 * table.
 */
#include "migration/step_table.h"

#include "migration/data_version.h"
#include "migration/raw_steps.h"
#include "migration/task_groups_backfill.h"
#include "migration/task_positions.h"

namespace migration {

// The extern declaration in the header gives this constexpr array external linkage. The row count
// is written in both places and must change together.
constexpr std::array<MigrationStep, 9> MIGRATION_STEPS{{
    {"move reminders out of per-project folders into a flat top-level folder",
     steps::step_v5_flat_reminders, 5},
    {"backfill task started_at for the removed active/daily type distinction",
     steps::step_v6_started_at, 6},
    {"convert legacy freeform task group names into TaskGroup entities",
     task_groups_backfill::step_v7_task_groups, 7},
    {"delete stored activity rows for kinds now derived live (task started/completed, "
     "topic/thread created)",
     steps::step_v8_derived_activity, 8},
    {"collapse each task's project set into the single project it belongs to",
     steps::step_v9_single_project, 9},
    {"give every task group a project, cloning any group shared across projects",
     steps::step_v10_group_projects, 10},
    {"write an explicit priority of none onto tasks that predate the field",
     steps::step_v11_explicit_priority, 11},
    {"clear a task's deadline when it belongs to another project",
     steps::step_v12_foreign_deadlines, 12},
    {"give every task a place in the manual order, keeping today's order",
     task_positions::step_v13_task_positions, 13},
}};

// Breaks the build when the latest version and the last row disagree. A row too few leaves a
// default last row with version 0, which also fails here.
static_assert(MIGRATION_STEPS.back().version == LATEST_DATA_VERSION);

}  // namespace migration
