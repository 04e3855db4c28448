#pragma once
// Projects over the data folder: each project is a folder named by its id
// directly inside the data folder, holding its record in "project.json" and
// the folders of its per-project records. A sub-folder without
// "project.json" is no project and is never acted on.
//
// Reads hold the projects lock shared, changes hold it exclusively. Removing
// a project folder takes no lock of the per-project kinds. Safe from any
// number of threads.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/go_time.h"
#include "store/kind_store.h"
#include "store/project_repository.h"
#include "store/records.h"
#include "store/store_error.h"

namespace store {

// The projects kind over its KindStore, whose folder is the data folder.
class ProjectFileRepository final : public ProjectRepository {
 public:
  // REQUIRES: `kind` has a clock and outlives this object.
  explicit ProjectFileRepository(const KindStore& kind) : kind_(kind) {}
  ProjectFileRepository(const ProjectFileRepository&) = delete;
  ProjectFileRepository& operator=(const ProjectFileRepository&) = delete;

  // Every project, node lists emptied, by createdAt then id. Io with the
  // data folder's path when it cannot be listed; the first project file that
  // cannot be read or decoded fails the whole list with its error.
  StoreResult<std::vector<domain::Project>> list() const override;

  // The project with its nodes: NotFound when its project.json is missing or
  // the id is not a plain path element; Io or Decode with the file's path.
  StoreResult<domain::Project> get(std::string_view id) const override;

  // NotFound when the project's folder holds no project.json or the id is not
  // a plain path element; project.json is not read.
  StoreResult<void> exists(std::string_view id) const override;

  // Fills an empty id, stamps createdAt = updatedAt from one clock reading,
  // makes the project folder (Io with its path) and writes project.json. An
  // existing project of that id is replaced; its records stay.
  StoreResult<domain::Project> create(domain::Project project) const override;

  // Rewrites the stored project with the caller's fields but the stored
  // createdAt and nodes, and updatedAt from the clock. The read's error
  // (NotFound for a missing project) is returned and nothing is written.
  StoreResult<domain::Project> update(domain::Project project) const override;

  // Replaces the stored nodes; updatedAt becomes `updated_at` when given and
  // stays otherwise. Returns the nodes written.
  StoreResult<domain::NodeList> set_nodes(
      std::string_view id, domain::NodeList nodes,
      std::optional<gocompat::json::GoTime> updated_at) const override;

  // Removes the project folder with everything in it: NotFound when it holds
  // no project.json; Io with the folder's path when the removal fails (what
  // was already removed stays removed).
  StoreResult<void> remove(std::string_view id) const override;

  // The data reset's step: removes every project folder of the data folder
  // with all its contents, trying each one: every folder (never a link) that
  // holds an entry named project.json that can be queried (links followed),
  // whatever it holds, as the listing counts projects; links inside are
  // removed, never followed. Files of the data folder and folders without
  // project.json stay. A missing data folder is success; an unlistable one is
  // Io with its path; otherwise the first folder that could not be removed is
  // answered as Io with its path once all were tried (what was removed of it
  // stays removed). Once all are removed, the data folder is flushed once (Io
  // with its path on failure). `removed`, when given, receives the names of
  // the folders no longer listed as projects afterwards, in name order.
  StoreResult<void> remove_all_projects(std::vector<std::string>* removed = nullptr) const;

  // The folder of project `id`: the data folder, "/" and the id, as text.
  // Nothing when the id is not a plain path element.
  std::optional<std::string> project_folder(std::string_view id) const;

 private:
  std::optional<std::string> project_file(std::string_view id) const;

  const KindStore& kind_;
};

}  // namespace store
