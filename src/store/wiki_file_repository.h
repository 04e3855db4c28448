#pragma once
// A project's wiki pages: "{id}.json" in the "wiki" folder of the project's
// folder, listed without their nodes by position then id; the steps are
// NodeFileRepository's (store/node_file_repository.h).

#include "store/node_file_repository.h"
#include "store/records.h"

namespace store {

using WikiFileRepository = NodeFileRepository<domain::WikiPage>;

}  // namespace store
