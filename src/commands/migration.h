#pragma once
// The bodies of the data-migration commands: telling whether the data folder
// must be brought up to the data version this build writes, and doing so under
// the migration lock, with a safety backup first and a restore of it when a
// step fails. A run reports everything it does as events on the caller's
// channel; its own answer is an error only when the safety backup, the rollback
// or the recording of the version reached failed.

#include <expected>
#include <span>
#include <string>

#include "commands/call.h"
#include "commands/command_result.h"
#include "commands/state.h"
#include "migration/step_table.h"

namespace commands::migration {

// False only when the settings can be read and the data is current; true
// otherwise (settings unreadable, a version no build writes, an unreadable data
// folder, fresh or outdated data). Takes no lock, writes and sends nothing.
// Safe from any thread, also during a run.
bool needs_migration(const AppState& state);

// One run over the data folder `state` opened at start-up, holding
// state.migration_lock from the first event to the last (a second call waits,
// then runs in full from what the first left). Sends "migration:start", then by
// case: "migration:refused" (settings unreadable, a negative version, an
// unreadable data folder); "migration:done" (fresh: version 13 recorded;
// current: the stored version); for outdated data "migration:backed-up" with
// the safety archive's path, one "migration:progress" per step, and
// "migration:done" with the version reached, or "migration:rolled-back" after a
// failed step whose backup was restored, or "migration:error". Ends the channel
// after the last event. Answers an error (equal to the error event's text) when
// the safety backup fails, when the rollback fails, or when the version reached
// cannot be recorded after the steps ran. `steps` is the step table to apply.
CommandResult<void> run_migration(
    const AppState& state, Channel& events,
    std::span<const ::migration::MigrationStep> steps = ::migration::MIGRATION_STEPS);

}  // namespace commands::migration
