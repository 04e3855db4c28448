#pragma once
// The bodies of the actor commands: the people and teams of a project. Each passes its
// arguments to the actor operations unchanged (they trim the names) and answers the wire record
// or the display text of the service's error. Safe from any thread.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_result.h"
#include "dto/content_records.h"
#include "json/content_map.h"
#include "service/service.h"

namespace commands::actors {

using dto::content::ActorDto;

// The project's actors by name, then id.
CommandResult<std::vector<ActorDto>> list_actors(const service::Service& services,
                                                 std::string_view project_id);

CommandResult<ActorDto> get_actor(const service::Service& services, std::string_view id);

// The new actor, its attributes an empty map; "name cannot be empty" writes nothing.
CommandResult<ActorDto> create_actor(const service::Service& services, std::string_view project_id,
                                     std::string_view name, std::string_view last_name);

// Replaces the names and the whole attribute map (absent: an empty map).
CommandResult<void> update_actor(const service::Service& services, std::string_view id,
                                 std::string_view name, std::string_view last_name,
                                 gocompat::json::ContentMap attributes);

CommandResult<void> delete_actor(const service::Service& services, std::string_view id);

}  // namespace commands::actors
