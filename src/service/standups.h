#pragma once
// A project's stand-ups, one per calendar day up to today: listing, finding the one of a day,
// creating and deleting. Their nodes are changed only by the node-tree operations. Safe from any
// number of threads.

#include <optional>
#include <string_view>
#include <vector>

#include "service/service.h"
#include "service/service_error.h"
#include "store/day.h"
#include "store/records.h"

namespace service::standups {

// The project's stand-ups, newest day first, without their nodes.
ServiceResult<std::vector<domain::Standup>> list(const Service& service,
                                                 std::string_view project_id);

// The project's stand-up of `day` with its nodes, or nullopt when there is none.
// "a standup belongs to a project" for an empty project id, before any store access.
ServiceResult<std::optional<domain::Standup>> get_day(const Service& service,
                                                      std::string_view project_id,
                                                      const domain::Day& day);

// Creates the project's stand-up of `day`. Refusals, in this order: "a standup belongs to a
// project", "{day} is not a day a standup can be written for" (before 1000-01-01),
// "{day} has not happened yet" (after today, the day of one clock reading in its own offset);
// a second one of the same day is the store's "already exists".
ServiceResult<domain::Standup> create(const Service& service, std::string_view project_id,
                                      const domain::Day& day);

ServiceResult<void> remove(const Service& service, std::string_view id);

}  // namespace service::standups
