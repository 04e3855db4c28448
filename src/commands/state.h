#pragma once
// The one value every command receives: where the settings live, the data folder opened at
// start-up, the clock and id generator shared by the whole process, the record store, the domain
// services over it, the attachment store and the lock that keeps data migrations one at a time.
//
// Built once, before the window exists, and never changed afterwards: every field is either
// immutable or guards itself, so command calls on any number of threads share one AppState
// without a lock of its own. Never torn down while commands may run.

#include <expected>
#include <memory>
#include <mutex>
#include <string>

#include "attachments/attachment_store.h"
#include "linkpreview/https_get.h"
#include "service/service.h"
#include "settings/settings_location.h"
#include "store/clock.h"
#include "store/ids.h"
#include "store/store.h"

namespace commands {

struct AppState {
  ::settings::SettingsLocation settings_location;
  std::string data_dir;
  std::shared_ptr<const store::Clock> clock;
  std::shared_ptr<store::Store> record_store;
  service::Service services;
  std::shared_ptr<attachments::AttachmentStore> attachment_store;
  std::shared_ptr<const store::IdGenerator> id_generator;
  // Held by run_migration for its whole run, taken before the settings lock.
  mutable std::mutex migration_lock;
  // How link previews reach their service. create() leaves it empty, as the program uses it;
  // only tests and benchmarks point it at a stand-in, before the state is shared.
  linkpreview::Transport preview_transport{};

  // Opens the record store over `data_dir` (creating it and its kind folders), then the
  // attachment store over the same folder, then the services with the attachment references
  // set. Fails with the display text of the store error that stopped it; folders made before
  // the failure stay. `store_options` go to the record store's opening. REQUIRES: `clock` and
  // `ids` are not null.
  static std::expected<std::unique_ptr<AppState>, std::string> create(
      ::settings::SettingsLocation settings_location, std::string data_dir,
      std::shared_ptr<const store::Clock> clock, std::shared_ptr<const store::IdGenerator> ids,
      store::OpenOptions store_options = {});
};

}  // namespace commands
