#pragma once
// The repository of a project's wiki pages; every repository keeps the
// contract set out in store/repositories.h.

#include "store/node_repository.h"
#include "store/records.h"

namespace store {

// The operations through which the services reach a project's wiki pages;
// listed by position then id.
using WikiRepository = NodeRepository<domain::WikiPage>;

}  // namespace store
