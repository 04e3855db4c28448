#pragma once
// The repository of a project's topics; every repository keeps the contract
// set out in store/repositories.h.

#include <optional>
#include <string_view>

#include "json/raw_json.h"
#include "store/node_repository.h"
#include "store/records.h"
#include "store/store_error.h"

namespace store {

// The operations through which the services reach a project's topics. Listed
// by createdAt then id, without nodes and links; update keeps the stored
// createdAt, nodes, links and descriptionNodes.
class TopicRepository : public NodeRepository<domain::Topic> {
 public:
  // Appends the link to the topic named by its topicId.
  virtual StoreResult<void> add_link(domain::TopicLink link) const = 0;
  virtual StoreResult<void> remove_link(std::string_view topic_id,
                                        std::string_view link_id) const = 0;
  virtual StoreResult<void> set_description_nodes(
      std::string_view id, std::optional<gocompat::json::RawJson> description_nodes) const = 0;
};

}  // namespace store
