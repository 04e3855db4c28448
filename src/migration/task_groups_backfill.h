#pragma once
// The two steps that reshape task groups: free-text group names become group records (to 7),
// and every group gets a project, a group shared across projects being cloned (to 10). A
// member counts as present only when it holds non-empty text; a task without a project belongs
// to the empty project. Members the steps do not know survive every rewrite.

#include "migration/step.h"

namespace migration::task_groups_backfill {

// To 7: one group file {id, name} per distinct "group" text of the task files (names compared
// byte for byte; ids asked for in the order the names first appear; files written in byte order
// of the names), then every task file rewritten without "group", pointing "groupId" at its
// name's group when it had one. "task_groups" is created only when some task names a group.
StepResult step_v7_task_groups(const DataPaths& paths, const store::IdGenerator& ids);

}  // namespace migration::task_groups_backfill

namespace migration::steps {

// To 10: a group without a project takes the project most of its tasks have (ties to the
// first project id in byte order, the empty project first of all); every other non-empty
// project of its tasks gets a same-named clone; groups without a project that no task names
// are deleted. Then every task's "groupId" is made to name a group of its own project (a
// same-named one when it named another project's group) or is removed.
StepResult step_v10_group_projects(const DataPaths& paths, const store::IdGenerator& ids);

}  // namespace migration::steps
