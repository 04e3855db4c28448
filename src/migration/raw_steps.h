#pragma once
// The steps that change record files one key at a time, or move and delete whole files. Files
// are handled one at a time in name order; a file that needs no change is not rewritten unless
// the step says so. Rewrites replace the file through a temporary renamed over it.

#include "migration/step.h"

namespace migration::steps {

// To 5: every file of {data}/{folder}/reminders, for every top-level folder other than "tasks"
// and "reminders", is moved into {data}/reminders, replacing a file of the same name; folders
// inside those reminders folders, and the emptied folders, stay.
StepResult step_v5_flat_reminders(const DataPaths& paths, const store::IdGenerator& ids);

// To 6: every task file loses "type"; one without "startedAt" that has "doneAt" (any value) or
// whose "type" was "active" gets "startedAt" copied from "createdAt" (null without one). Every
// task file is rewritten, a null one as null.
StepResult step_v6_started_at(const DataPaths& paths, const store::IdGenerator& ids);

// To 8: deletes the files of {data}/activity whose "kind" is "task-started",
// "task-completed", "topic-created" or "topic-thread-created"; others stay as they are.
StepResult step_v8_derived_activity(const DataPaths& paths, const store::IdGenerator& ids);

// To 9: a task with "projectIds" loses it; without a non-empty text "projectId" it gets the
// first non-empty text of that list, the text itself when it was one, else "".
StepResult step_v9_single_project(const DataPaths& paths, const store::IdGenerator& ids);

// To 11: a task whose "priority" is not one of the five priority words gets "none"; a task file
// holding null fails with "the file holds null".
StepResult step_v11_explicit_priority(const DataPaths& paths, const store::IdGenerator& ids);

// To 12: a task's non-empty text "deadlineId" becomes null unless the first top-level folder
// (by name) holding deadlines/{id}.json names the task's own non-empty "projectId" as its owner.
// An id that is not a plain path element is cleared without any lookup.
StepResult step_v12_foreign_deadlines(const DataPaths& paths, const store::IdGenerator& ids);

}  // namespace migration::steps
