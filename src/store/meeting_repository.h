#pragma once
// The repository of a project's meeting notes; every repository keeps the
// contract set out in store/repositories.h.

#include "store/node_repository.h"
#include "store/records.h"

namespace store {

// The operations through which the services reach a project's meeting notes;
// listed newest date first, then id.
using MeetingRepository = NodeRepository<domain::MeetingNote>;

}  // namespace store
