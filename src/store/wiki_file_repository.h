#pragma once
// A project's wiki pages: "{id}.json" in the "wiki" folder of the project's
// folder, listed without their nodes by position then id; the steps are
// NodeFileRepository's (store/node_file_repository.h).
//
// The greatest sibling position, which every new page needs, comes from an
// index of each project's pages (parent and position) kept between calls and
// brought up to date from the files the kind's listings report changed
// (store/watched_listing.h), so it costs the same whatever the number of
// pages. Safe from any number of threads.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "store/kind_store.h"
#include "store/node_file_repository.h"
#include "store/records.h"
#include "store/store_error.h"

namespace store {

class WikiFileRepository final : public NodeFileRepository<domain::WikiPage> {
 public:
  // REQUIRES: `kind` (folder: the data folder; with a clock) outlives this.
  explicit WikiFileRepository(const KindStore& kind);
  ~WikiFileRepository() override;

  // The answer `list(project_id)` would give now, with its errors: NotFound
  // for a project id that is not plain, nothing for a project without a wiki
  // folder, Io with the folder's path when it cannot be listed, the error of
  // the first file (in name order) that cannot be read or decoded. Holds the
  // kind's lock shared.
  StoreResult<std::optional<std::int64_t>> greatest_sibling_position(
      std::string_view project_id, const std::optional<std::string>& parent_page_id) const override;

 private:
  class Positions;  // the kept index of every wiki folder asked about, with its own mutex

  std::unique_ptr<Positions> positions_;
};

}  // namespace store
