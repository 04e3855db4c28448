#pragma once
// A project's wiki pages: listing (with or without their nodes), reading, creating after the
// siblings, renaming, and deleting a page with every page below it. The pages' nodes are
// changed only by the node-tree operations. A rename holds the page's record lock (the key the
// node-tree operations take too); a creation holds the lock of its parent's pages while it
// chooses the position and writes. Safe from any number of threads.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "service/service.h"
#include "service/service_error.h"
#include "store/records.h"

namespace service::wiki {

// The project's pages by position then id, without their nodes.
ServiceResult<std::vector<domain::WikiPage>> list(const Service& service,
                                                  std::string_view project_id);

// The same pages, each read in full; the first failed read fails the whole call. The pages are
// shared immutable values (the store's own kept records where it keeps them): read them, copy
// one to change it.
ServiceResult<std::vector<std::shared_ptr<const domain::WikiPage>>> list_with_nodes(
    const Service& service, std::string_view project_id);

ServiceResult<domain::WikiPage> get(const Service& service, std::string_view id);

// A page with the trimmed title after its siblings (one past the greatest sibling position, 0
// when none is at 0 or more); pages created together under one parent take distinct positions.
// "title cannot be empty" before any store access; neither the project nor the parent is looked
// up.
ServiceResult<domain::WikiPage> create(const Service& service, std::string_view project_id,
                                       std::optional<std::string> parent_page_id,
                                       std::string_view title);

// Sets the trimmed title; "title cannot be empty" before any store access.
ServiceResult<void> rename(const Service& service, std::string_view id, std::string_view title);

// Deletes the page, then its descendants in collection order; a page already gone is skipped,
// any other failure stops the deletion (what was deleted stays deleted).
ServiceResult<void> remove(const Service& service, std::string_view id);

// `start_id` followed by the ids of the pages below it, in the order repeated walks over `pages`
// find them; each id once, parent cycles end the walk. Pure.
std::vector<std::string> subtree_ids(std::string_view start_id,
                                     const std::vector<domain::WikiPage>& pages);

}  // namespace service::wiki
