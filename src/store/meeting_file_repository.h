#pragma once
// A project's meeting notes: "{id}.json" in the "meetings" folder of the
// project's folder, listed without their nodes newest date first, equal dates
// by id; the steps are NodeFileRepository's (store/node_file_repository.h).

#include "store/node_file_repository.h"
#include "store/records.h"

namespace store {

using MeetingFileRepository = NodeFileRepository<domain::MeetingNote>;

}  // namespace store
