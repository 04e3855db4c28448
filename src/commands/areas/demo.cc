// The demonstration data and the data reset, offered by the data tab of the settings. Both work
// on the record store directly, never through the services: no service rule or cascade runs for
// what they write or remove.
#include "commands/answer.h"
#include "commands/state.h"
#include "demo/seed.h"

namespace commands::areas {
namespace {

Answer from_store(const store::StoreResult<void>& result) {
  if (!result)
    return std::unexpected(result.error().display());
  return std::string("null");
}

// Both demo projects with every record they hold, dated from one reading of the clock.
Answer seed_demo_data(const Call& call) {
  return from_store(demo::seed(*call.state.record_store, call.state.clock->now()));
}

// Every task file and every project folder; reminders, statuses, task groups and anything else
// in the data folder stay.
Answer purge_all_data(const Call& call) {
  return from_store(call.state.record_store->purge_projects_and_tasks());
}

constexpr CommandEntry kRows[] = {
    {"seed_demo_data", seed_demo_data},
    {"purge_all_data", purge_all_data},
};

}  // namespace

std::span<const CommandEntry> demo_commands() {
  return kRows;
}

}  // namespace commands::areas
