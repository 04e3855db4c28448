// The demonstration data and the data reset, offered by the data tab of the settings. Both work
// on the record store directly, never through the services: no service rule or cascade runs for
// what they write or remove.
#include "commands/answer.h"
#include "commands/backups.h"
#include "commands/state.h"
#include "demo/seed.h"
#include "json/os_error.h"
#include "json/text.h"

namespace commands::areas {
namespace {

// The store's text, with an operating-system error shown with its number ("{path}: Operation
// not permitted (os error 1)"), as these commands pass such errors on.
Answer from_store(const store::StoreResult<void>& result) {
  if (result)
    return std::string("null");
  if (const auto* io = result.error().get_if<store::StoreError::Io>())
    return std::unexpected(gocompat::strings::to_valid_utf8(io->path) + ": " +
                           gocompat::strings::os_error_text(io->error));
  return std::unexpected(result.error().display());
}

// Both demo projects with every record they hold, dated from one reading of the clock.
Answer seed_demo_data(const Call& call) {
  return from_store(demo::seed(*call.state.record_store, call.state.clock->now()));
}

// Every task file and every project folder; reminders, statuses, task groups and anything else
// in the data folder stay. Refused, changing nothing, while the backups folder lies where the
// reset would remove its archives (settings kept from before such folders were refused).
Answer purge_all_data(const Call& call) {
  if (auto folder = backups::backups_dir(call.state.settings_location)) {
    const backups::BackupsPlace place = backups::place_of_backups(call.state.data_dir, *folder);
    if (place.kind == backups::BackupsPlace::Kind::record_folder)
      return std::unexpected(
          "cannot reset the data: " + backups::backups_place_refusal(place, *folder) +
          ". Nothing was changed.");
  }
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
