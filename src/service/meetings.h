#pragma once
// A project's meeting notes: listing, reading, creating, retitling and redating, deleting. Their
// nodes are changed only by the node-tree operations. An update holds the note's record lock (the
// key the node-tree operations take too). Safe from any number of threads.

#include <string_view>
#include <vector>

#include "json/go_time.h"
#include "service/service.h"
#include "service/service_error.h"
#include "store/records.h"

namespace service::meetings {

// The project's notes, newest date first then id, without their nodes.
ServiceResult<std::vector<domain::MeetingNote>> list(const Service& service,
                                                     std::string_view project_id);

ServiceResult<domain::MeetingNote> get(const Service& service, std::string_view id);

// A note with the trimmed title and the given date; the store names it. "title cannot be empty"
// before any store access; the project is not looked up.
ServiceResult<domain::MeetingNote> create(const Service& service, std::string_view project_id,
                                          std::string_view title, gocompat::json::GoTime date);

// Sets the trimmed title and the date; nodes and createdAt stay.
ServiceResult<void> update(const Service& service, std::string_view id, std::string_view title,
                           gocompat::json::GoTime date);

ServiceResult<void> remove(const Service& service, std::string_view id);

}  // namespace service::meetings
