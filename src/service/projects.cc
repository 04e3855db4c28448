#include "service/projects.h"

#include <utility>

#include "json/path.h"
#include "json/text.h"
#include "service/image_file.h"
#include "service/media_type.h"
#include "service/task_groups.h"
#include "service/tasks/tasks.h"
#include "service/white_space.h"
#include "store/project_section.h"

namespace service::projects {
namespace {

constexpr std::string_view kNameEmpty = "project name cannot be empty";

// Reads project `id`, lets `edit` change it and writes it back under the project's record lock.
// `edit` (domain::Project&) returns false to leave the stored project alone; the result is then
// the project as read.
// GCC 12 at -O2 and above takes the optional texts of a Project held in a StoreResult for maybe
// uninitialised once the project is moved out (a false positive: they are read only after the
// result was tested); the warning is silenced for this one helper.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
template <class EditFn>
ServiceResult<domain::Project> change_project(const Service& service, std::string_view id,
                                              EditFn&& edit) {
  RecordLocks::Guard guard = service.record_locks().lock(RecordKind::Project, id);
  const store::ProjectRepository& repository = service.repositories().projects();
  store::StoreResult<domain::Project> project = repository.get(id);
  if (!project)
    return store_failure(std::move(project.error()));
  if (!edit(*project))
    return std::move(*project);
  return from_store(repository.update(std::move(*project)));
}
#pragma GCC diagnostic pop

bool names(const std::optional<std::string>& reference, std::string_view id) {
  return reference.has_value() && *reference == id;
}

ServiceResult<void> drop(ServiceResult<domain::Project> result) {
  if (!result)
    return std::unexpected(std::move(result.error()));
  return {};
}

// Deletes every reminder of the project, reporting a reminder that cannot be removed.
ServiceResult<void> remove_reminders(const Service& service, std::string_view project_id) {
  const store::ReminderRepository& reminders = service.repositories().reminders();
  store::StoreResult<std::vector<domain::Reminder>> listed = reminders.list_all();
  if (!listed)
    return store_failure(std::move(listed.error()));
  for (const domain::Reminder& reminder : *listed) {
    if (reminder.project_id != project_id)
      continue;
    store::StoreResult<void> removed = reminders.remove(reminder.id);
    if (!removed && !removed.error().is<store::StoreError::NotFound>())
      return store_failure(std::move(removed.error()));
  }
  return {};
}

}  // namespace

ServiceResult<std::vector<domain::Project>> list(const Service& service) {
  return from_store(service.repositories().projects().list());
}

ServiceResult<domain::Project> create(const Service& service, std::string_view name) {
  std::string_view trimmed = trim_white_space(name);
  if (trimmed.empty())
    return invalid(std::string(kNameEmpty));
  store::StoreResult<std::string> id = service.ids().new_id();
  if (!id)
    return store_failure(std::move(id.error()));
  domain::Project project;
  project.id = std::move(*id);
  project.name = std::string(trimmed);
  project.sections =
      std::vector<std::string>{std::string(domain::section::word(domain::ProjectSection::Wiki))};
  return from_store(service.repositories().projects().create(std::move(project)));
}

ServiceResult<void> rename(const Service& service, std::string_view id, std::string_view name) {
  std::string_view trimmed = trim_white_space(name);
  if (trimmed.empty())
    return invalid(std::string(kNameEmpty));
  return drop(change_project(service, id, [&](domain::Project& project) {
    project.name = std::string(trimmed);
    return true;
  }));
}

ServiceResult<RecordLocks::Guard> hold_standing(const Service& service, std::string_view id) {
  RecordLocks::Guard guard = service.record_locks().lock(RecordKind::Project, id);
  if (store::StoreResult<void> stands = service.repositories().projects().exists(id); !stands)
    return store_failure(std::move(stands.error()));
  return guard;
}

ServiceResult<void> remove(const Service& service, std::string_view id) {
  // Held to the end: a task moved or created into the project, or a group made for it, waits
  // for the deletion and then finds the project gone, or was written before the look at its
  // tasks and groups below.
  RecordLocks::Guard guard = service.record_locks().lock(RecordKind::Project, id);
  // Nothing may change for a project that does not exist.
  store::StoreResult<domain::Project> existing = service.repositories().projects().get(id);
  if (!existing)
    return store_failure(std::move(existing.error()));
  ServiceResult<void> detached = tasks::detach_project_tasks(service, id);
  if (!detached)
    return detached;
  ServiceResult<void> removed = from_store(service.repositories().projects().remove(id));
  if (!removed)
    return removed;
  ServiceResult<void> reminders = remove_reminders(service, id);
  if (!reminders)
    return reminders;
  return task_groups::delete_for_project(service, id);
}

ServiceResult<void> clear_image(const Service& service, std::string_view id) {
  return drop(change_project(service, id, [](domain::Project& project) {
    project.image_data_url.clear();
    return true;
  }));
}

ServiceResult<void> set_deadline(const Service& service, std::string_view id,
                                 std::optional<std::string> deadline_id) {
  return drop(change_project(service, id, [&](domain::Project& project) {
    project.deadline_id = std::move(deadline_id);
    return true;
  }));
}

ServiceResult<domain::Project> set_sections(const Service& service, std::string_view id,
                                            const std::vector<std::string>& sections) {
  std::vector<std::string> words;
  for (domain::ProjectSection section : domain::section::normalize_list(sections))
    words.emplace_back(domain::section::word(section));
  return change_project(service, id, [&](domain::Project& project) {
    project.sections = std::move(words);
    return true;
  });
}

ServiceResult<domain::Project> set_image_from_file(const Service& service, std::string_view id,
                                                   const std::string& path) {
  ServiceResult<std::string> bytes = read_image_file(path);
  if (!bytes)
    return std::unexpected(std::move(bytes.error()));
  std::string media_type = attachments::mime_type_for(gocompat::filepath::ext_windows(path));
  std::string url = gocompat::strings::data_url(media_type, *bytes);
  bytes->clear();
  bytes->shrink_to_fit();
  return change_project(service, id, [&](domain::Project& project) {
    project.image_data_url = std::move(url);
    return true;
  });
}

ServiceResult<void> clear_deadline_refs(const Service& service, std::string_view deadline_id) {
  store::StoreResult<std::vector<domain::Project>> listed =
      service.repositories().projects().list();
  if (!listed)
    return store_failure(std::move(listed.error()));
  for (const domain::Project& project : *listed) {
    if (!names(project.deadline_id, deadline_id))
      continue;
    ServiceResult<domain::Project> cleared =
        change_project(service, project.id, [&](domain::Project& current) {
          if (!names(current.deadline_id, deadline_id))
            return false;
          current.deadline_id.reset();
          return true;
        });
    if (!cleared && !cleared.error().is_not_found())  // a project deleted meanwhile is skipped
      return std::unexpected(std::move(cleared.error()));
  }
  return {};
}

}  // namespace service::projects
