#pragma once
// Deadlines of a project and reminders: listing, creating, changing and deleting them.
// Names, descriptions and messages are stored as given. A deadline's changes hold its record lock.
// All operations are safe from any number of threads.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/go_time.h"
#include "service/service.h"
#include "service/service_error.h"
#include "store/records.h"

namespace service::deadlines {

// The instant of a deadline's date text: RFC 3339 with its own offset kept, else a plain day
// "YYYY-MM-DD" at 00:00:00 UTC. When neither reads, Invalid with the day reader's message.
ServiceResult<gocompat::json::GoTime> parse_date(std::string_view date_iso);

// The project's deadlines, by date then id.
ServiceResult<std::vector<domain::Deadline>> list(const Service& service,
                                                  std::string_view project_id);

// Every project's deadlines, by date then id.
ServiceResult<std::vector<domain::Deadline>> list_all(const Service& service);

// The deadline's project id.
ServiceResult<std::string> project_of(const Service& service, std::string_view id);

// Creates an open deadline in the project (not looked up); a bad date writes nothing.
ServiceResult<domain::Deadline> create(const Service& service, std::string_view project_id,
                                       std::string_view name, std::string_view date_iso,
                                       std::string_view description);

// Sets name, date and description; a missing deadline is reported before a bad date. The
// stored done flag and creation instant stay.
ServiceResult<domain::Deadline> update(const Service& service, std::string_view id,
                                       std::string_view name, std::string_view date_iso,
                                       std::string_view description);

ServiceResult<domain::Deadline> set_done(const Service& service, std::string_view id, bool done);

// Deletes the deadline (its error returned, nothing else touched), then clears it from every
// task and from every project whose headline deadline it is, so nothing points at it.
ServiceResult<void> remove(const Service& service, std::string_view id);

}  // namespace service::deadlines

namespace service::reminders {

// Every reminder, by trigger instant then id.
ServiceResult<std::vector<domain::Reminder>> list(const Service& service);

ServiceResult<domain::Reminder> get(const Service& service, std::string_view id);

// Creates an active reminder with a new id; nothing is checked or looked up.
ServiceResult<domain::Reminder> create(const Service& service,
                                       std::optional<std::string> project_id,
                                       std::optional<std::string> node_id,
                                       std::optional<std::string> context_id,
                                       std::optional<std::string> context_type, std::string message,
                                       gocompat::json::GoTime trigger_at);

// Sets message and instant; ids, dismissed flag and creation instant stay.
ServiceResult<void> update(const Service& service, std::string_view id, std::string message,
                           gocompat::json::GoTime trigger_at);

ServiceResult<void> dismiss(const Service& service, std::string_view id);
ServiceResult<void> undismiss(const Service& service, std::string_view id);
ServiceResult<void> remove(const Service& service, std::string_view id);

}  // namespace service::reminders
