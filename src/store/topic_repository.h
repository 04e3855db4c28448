#pragma once
// The operations through which the services reach a project's topics.
// Every operation returns its result or a StoreError; reads take the kind's
// lock shared and changes take it exclusively, for that one operation only.
// Ids and project ids that are not one plain path element name nothing on
// disk: the answer is StoreError::NotFound and no file is touched.
// Implementations are safe to call from any number of threads at once.

#include <optional>
#include <string_view>
#include <vector>

#include "store/records.h"
#include "store/store_error.h"

namespace store {

class TopicRepository {
 public:
  virtual ~TopicRepository() = default;

  // The project's topics without nodes and links, by createdAt then id.
  virtual StoreResult<std::vector<domain::Topic>> list(std::string_view project_id) const = 0;
  virtual StoreResult<domain::Topic> get(std::string_view id) const = 0;
  virtual StoreResult<domain::Topic> create(domain::Topic topic) const = 0;
  // Keeps the stored createdAt, nodes, links and descriptionNodes.
  virtual StoreResult<domain::Topic> update(domain::Topic topic) const = 0;
  virtual StoreResult<domain::NodeList> set_nodes(
      std::string_view id, domain::NodeList nodes,
      std::optional<gocompat::json::GoTime> updated_at) const = 0;
  // Appends the link to the topic named by its topicId.
  virtual StoreResult<void> add_link(domain::TopicLink link) const = 0;
  virtual StoreResult<void> remove_link(std::string_view topic_id,
                                        std::string_view link_id) const = 0;
  virtual StoreResult<void> set_description_nodes(
      std::string_view id, std::optional<gocompat::json::RawJson> description_nodes) const = 0;
  virtual StoreResult<void> remove(std::string_view id) const = 0;
};

}  // namespace store
