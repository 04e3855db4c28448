#pragma once
// A project's topics: "{id}.json" in the "topics" folder of the project's
// folder. A topic's links live only inside its file. Listed without nodes and
// links (descriptionNodes stay), by createdAt then id; update changes only
// name, description, state and resolution (and updatedAt).
//
// Reads hold the kind's lock shared, changes hold it exclusively. A topic
// found by id alone is looked for in the project folders (sub-folders holding
// "project.json") in byte order. Ids and project ids that are not plain path
// elements give NotFound with no file-system call. Safe from any number of
// threads.

#include <optional>
#include <string_view>
#include <vector>

#include "json/go_time.h"
#include "json/raw_json.h"
#include "store/kind_store.h"
#include "store/records.h"
#include "store/store_error.h"
#include "store/topic_repository.h"

namespace store {

class TopicFileRepository final : public TopicRepository {
 public:
  // REQUIRES: `kind` (folder: the data folder; with a clock) outlives this.
  explicit TopicFileRepository(const KindStore& kind) : kind_(kind) {}
  TopicFileRepository(const TopicFileRepository&) = delete;
  TopicFileRepository& operator=(const TopicFileRepository&) = delete;

  // An empty list when the project has no "topics" folder; Io when it cannot
  // be listed; the first file that cannot be read or decoded fails the list.
  StoreResult<std::vector<domain::Topic>> list(std::string_view project_id) const override;
  StoreResult<domain::Topic> get(std::string_view id) const override;
  // As `list`, each topic whole (nodes and links too) as its listed file holds it.
  StoreResult<std::vector<domain::Topic>> list_whole(std::string_view project_id) const override;
  // Fills an empty id, stamps createdAt = updatedAt, writes into the topics
  // folder of its projectId (made when missing).
  StoreResult<domain::Topic> create(domain::Topic topic) const override;
  // Keeps the stored createdAt, nodes, links and descriptionNodes; NotFound
  // when the file is not in the project the topic names.
  StoreResult<domain::Topic> update(domain::Topic topic) const override;
  StoreResult<domain::NodeList> set_nodes(
      std::string_view id, domain::NodeList nodes,
      std::optional<gocompat::json::GoTime> updated_at) const override;
  // Appends the link (an empty link id drawn from the generator) to the topic
  // named by its topicId and stamps updatedAt. No duplicate test.
  StoreResult<void> add_link(domain::TopicLink link) const override;
  // Drops every link of that id (none matching is no error) and stamps
  // updatedAt.
  StoreResult<void> remove_link(std::string_view topic_id, std::string_view link_id) const override;
  // Replaces descriptionNodes (absent clears them) and stamps updatedAt; a
  // text the writer refuses fails with Encode and leaves the file.
  StoreResult<void> set_description_nodes(
      std::string_view id, std::optional<gocompat::json::RawJson> description_nodes) const override;
  // Removes only the topic's own file: NotFound when no project holds it or
  // the file is gone, Io with the path for any other failure.
  StoreResult<void> remove(std::string_view id) const override;

 private:
  const KindStore& kind_;
};

}  // namespace store
