/*
 * Opens the record store, then the attachment store over the same folder, then builds the services
 * over both, returning the error text of whichever store fails first.
 */
#include "commands/state.h"

#include <utility>

#include "attachments/attachment_references.h"

namespace commands {

std::expected<std::unique_ptr<AppState>, std::string> AppState::create(
    ::settings::SettingsLocation settings_location, std::string data_dir,
    std::shared_ptr<const store::Clock> clock, std::shared_ptr<const store::IdGenerator> ids,
    store::OpenOptions store_options) {
  auto record_store = store::Store::open(data_dir, clock, ids, store_options);
  if (!record_store)
    return std::unexpected(record_store.error().display());
  auto attachment_store = attachments::AttachmentStore::create(data_dir, clock, ids);
  if (!attachment_store)
    return std::unexpected(attachment_store.error().display());

  // Clock and ids are passed without std::move up to here because the initializer below still
  // needs them.
  service::Service services(*record_store, clock, ids);
  services = service::Service::with_attachment_references(
      std::move(services), std::make_shared<attachments::AttachmentReferences>(*attachment_store));

  // The state is initialised in place on the heap because its std::mutex makes it neither copyable
  // nor movable. preview_transport is not named and so keeps its empty default.
  return std::unique_ptr<AppState>(new AppState{
      .settings_location = std::move(settings_location),
      .data_dir = std::move(data_dir),
      .clock = std::move(clock),
      .record_store = std::move(*record_store),
      .services = std::move(services),
      .attachment_store = std::move(*attachment_store),
      .id_generator = std::move(ids),
      .migration_lock = {},
  });
}

}  // namespace commands
