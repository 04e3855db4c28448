#pragma once
// The repository of a project's wiki pages; every repository keeps the
// contract set out in store/repositories.h.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "store/node_repository.h"
#include "store/records.h"

namespace store {

// The operations through which the services reach a project's wiki pages;
// listed by position then id.
class WikiRepository : public NodeRepository<domain::WikiPage> {
 public:
  // The greatest position among the project's pages whose parentPageId equals
  // `parent_page_id` (absent: the top-level pages), or nothing when there are
  // none; fails as `list(project_id)` does. This default takes it from the
  // listing; the file repository keeps what it needs between calls.
  virtual StoreResult<std::optional<std::int64_t>> greatest_sibling_position(
      std::string_view project_id, const std::optional<std::string>& parent_page_id) const {
    auto listed = list(project_id);
    if (!listed)
      return std::unexpected(std::move(listed.error()));
    std::optional<std::int64_t> greatest;
    for (const domain::WikiPage& page : *listed) {
      if (page.parent_page_id == parent_page_id && (!greatest || page.position > *greatest))
        greatest = page.position;
    }
    return greatest;
  }
};

}  // namespace store
