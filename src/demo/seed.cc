/*
 * Builds the demonstration sets and hands them to the record store, each as one batch, after
 * making sure that no destination folder is a symbolic link. Seeding both sets checks all their
 * folders first and then writes one set after the other. The single-set functions go straight to
 * the shared step that checks and writes one set.
 */
#include "demo/seed.h"

#include <string>
#include <utility>

#include "demo/data_set.h"
#include "json/path.h"
#include "json/text.h"
#include "store/fs.h"

namespace demo {
namespace {

using store::Kind;

// The kinds whose records a set writes inside its project folder, and those it writes at the
// top of the data folder.
constexpr Kind kProjectKinds[] = {Kind::actors, Kind::deadlines, Kind::wiki,    Kind::meetings,
                                  Kind::topics, Kind::threads,   Kind::messages};
constexpr Kind kTopLevelKinds[] = {Kind::tasks, Kind::reminders};

// Only an entry known to be a link is refused. A plain file in a folder's place passes, as does a
// path whose status cannot be read; the store then reports its own error, as seed_test shows with
// a file standing at the second project's folder.
store::StoreResult<void> refuse_link(const std::string& folder) {
  auto status = store::fs::entry_status(folder);
  if (!status || status->type != store::fs::EntryStatus::Type::link)
    return {};
  return std::unexpected(store::StoreError::Other{domain::DomainError{
      gocompat::strings::to_valid_utf8(folder) +
      ": is a symbolic link, and the demo data is written only inside the data folder; nothing "
      "was written"}});
}

// Refuses the set when a folder it writes into is a link, which the store would write through.
store::StoreResult<void> check_folders(const store::Store& store, const DataSet& set) {
  for (Kind kind : kTopLevelKinds) {
    if (auto refused = refuse_link(store.kind(kind).folder()); !refused)
      return refused;
  }
  const std::string project = gocompat::filepath::join_slash({store.data_folder(), set.project.id});
  if (auto refused = refuse_link(project); !refused)
    return refused;
  // The kind folders are looked at one by one because the project folder can be real while a
  // folder inside it, such as wiki, is a link.
  for (Kind kind : kProjectKinds) {
    if (auto refused =
            refuse_link(gocompat::filepath::join_slash({project, store::kind_folder_name(kind)}));
        !refused)
      return refused;
  }
  return {};
}

store::StoreResult<void> write_checked(const store::Store& store, DataSet set) {
  if (auto refused = check_folders(store, set); !refused)
    return refused;
  // The lambda moves the set away, so its work can be done only once.
  return store.write_in_one_batch([&] { return write_set(store, std::move(set)); });
}

}  // namespace

store::StoreResult<void> seed(const store::Store& store, const gocompat::json::GoTime& now) {
  DataSet first = first_set(now);
  DataSet second = second_set(now);
  // Without this loop the second set's folders would be checked only after the first set had been
  // written.
  for (const DataSet* set : {&first, &second}) {
    if (auto refused = check_folders(store, *set); !refused)
      return refused;
  }
  if (auto written = write_checked(store, std::move(first)); !written)
    return written;
  return write_checked(store, std::move(second));
}

store::StoreResult<void> seed_first_set(const store::Store& store,
                                        const gocompat::json::GoTime& now) {
  return write_checked(store, first_set(now));
}

store::StoreResult<void> seed_second_set(const store::Store& store,
                                         const gocompat::json::GoTime& now) {
  return write_checked(store, second_set(now));
}

}  // namespace demo
