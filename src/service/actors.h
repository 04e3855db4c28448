#pragma once
// The people of a project: listing, reading, creating, changing names and attributes, deleting.
// Safe from any number of threads; of two updates of one actor at once the later wins whole.

#include <string_view>
#include <vector>

#include "json/content_map.h"
#include "service/service.h"
#include "service/service_error.h"
#include "store/records.h"

namespace service::actors {

// The project's actors by name then id.
ServiceResult<std::vector<domain::Actor>> list(const Service& service, std::string_view project_id);

ServiceResult<domain::Actor> get(const Service& service, std::string_view id);

// An actor with the trimmed names and empty (present) attributes; "name cannot be empty" before
// any store access. The last name may be empty; the project is not looked up.
ServiceResult<domain::Actor> create(const Service& service, std::string_view project_id,
                                    std::string_view name, std::string_view last_name);

// Sets the trimmed names and replaces the attributes whole (absent: an empty map), under the
// actor's record lock. "name cannot be empty" before any store access.
ServiceResult<void> update(const Service& service, std::string_view id, std::string_view name,
                           std::string_view last_name, gocompat::json::ContentMap attributes);

ServiceResult<void> remove(const Service& service, std::string_view id);

}  // namespace service::actors
