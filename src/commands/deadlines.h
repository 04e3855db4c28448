#pragma once
// The bodies of the deadline commands, and the search for the written content that mentions a
// deadline. The six thin bodies pass their arguments unchanged to one deadline rule and answer
// the wire record, or the display text of the service's error. Safe from any thread.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_result.h"
#include "commands/state.h"
#include "dto/task_records.h"
#include "store/records.h"
#include "store/repositories.h"

namespace commands::deadlines {

using dto::tasks::DeadlineDto;
using dto::tasks::ReferenceDto;

// The project's deadlines, by date then id.
CommandResult<std::vector<DeadlineDto>> list_deadlines(const AppState& state,
                                                       std::string_view project_id);

CommandResult<std::vector<DeadlineDto>> list_all_deadlines(const AppState& state);

// `date_iso` is an RFC 3339 instant or a day "YYYY-MM-DD" (00:00 UTC); else the day reader's
// message. Name, description and project are stored as received.
CommandResult<DeadlineDto> create_deadline(const AppState& state, std::string_view project_id,
                                           std::string_view name, std::string_view date_iso,
                                           std::string_view description);

// A missing deadline is "not found" before the date is read.
CommandResult<DeadlineDto> update_deadline(const AppState& state, std::string_view id,
                                           std::string_view name, std::string_view date_iso,
                                           std::string_view description);

CommandResult<DeadlineDto> set_deadline_done(const AppState& state, std::string_view id, bool done);

// Removes the deadline, then clears it from the tasks (and headlines) that name it.
CommandResult<void> delete_deadline(const AppState& state, std::string_view id);

// What a walk over a node list met first.
enum class MentionOutcome { Nothing, Found, NullEntry };

// Walks `nodes` depth first in list order (a node's own content before its children) and stops
// at the first node whose content's "nodes" mention the deadline `id`, or at the first null
// entry, whichever comes first. Does not recurse, so any depth of nesting is safe. Pure.
MentionOutcome find_deadline_mentions(const domain::NodeList& nodes, std::string_view id);

// One record's part of the search: appends {kind, record_id, title} to `found` when its nodes
// mention the deadline, and fails with the null-entry text of that kind and record when a null
// entry comes before any mention. `kind` is "wiki", "meeting" or "topic".
CommandResult<void> scan_owner_nodes(std::string_view kind, std::string_view record_id,
                                     std::string_view title, const domain::NodeList& nodes,
                                     std::string_view id, std::vector<ReferenceDto>& found);

// Every wiki page, meeting note and topic that mentions the deadline `id` (the id need not name
// a deadline): project by project in list order, and in each its wiki pages, then its meeting
// notes, then its topics, each in list order; at most one reference per record. Only a failing
// project listing fails (with the store's text) besides a null node entry (see scan_owner_nodes);
// a project whose records cannot be listed, or a record that cannot be read, is passed over.
// Each listing and read takes its kind's lock for itself alone.
CommandResult<std::vector<ReferenceDto>> find_deadline_references(
    const store::Repositories& records, std::string_view id);

CommandResult<std::vector<ReferenceDto>> find_deadline_references(const AppState& state,
                                                                  std::string_view id);

}  // namespace commands::deadlines
