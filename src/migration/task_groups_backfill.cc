#include "migration/task_groups_backfill.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "json/path.h"
#include "migration/record_files.h"
#include "store/fs.h"

namespace migration {

namespace json = gocompat::json;

namespace {

// A new group id, or the failure reported at `path`. The id becomes a file name, so it is
// checked before it reaches the file system.
std::expected<std::string, MigrationError> new_group_id(const store::IdGenerator& ids,
                                                        const std::string& path) {
  auto id = ids.new_id();
  if (!id)
    return std::unexpected(MigrationError::text(path, id.error().display()));
  if (!gocompat::filepath::is_plain_element(gocompat::filepath::Flavour::Windows, *id))
    return std::unexpected(
        MigrationError::text(path, "new group id " + *id + " cannot name a file"));
  return std::move(*id);
}

JsonObject group_object(const std::string& id, const std::string& name,
                        const std::optional<std::string>& project) {
  JsonObject group;
  group["id"] = json::GoAny(id);
  group["name"] = json::GoAny(name);
  if (project)
    group["projectId"] = json::GoAny(*project);
  return group;
}

}  // namespace

namespace task_groups_backfill {

StepResult step_v7_task_groups(const DataPaths& paths, const store::IdGenerator& ids) {
  auto files = steps::list_json_files(store::fs::join_native(paths.data_dir, "tasks"));
  if (!files)
    return std::unexpected(std::move(files.error()));
  if (!*files)
    return {};

  std::map<std::string, std::string> id_of_name;
  for (const std::string& path : **files) {
    auto task = steps::read_json_object(path);
    if (!task)
      return std::unexpected(std::move(task.error()));
    std::string name = steps::string_field(*task, "group");
    if (name.empty() || id_of_name.contains(name))
      continue;
    auto id = new_group_id(ids, path);
    if (!id)
      return std::unexpected(std::move(id.error()));
    id_of_name.emplace(std::move(name), std::move(*id));
  }

  // The groups first, then the tasks that name them, all in one batch.
  steps::RecordBatch rewrites;
  if (!id_of_name.empty()) {
    std::string folder = store::fs::join_native(paths.data_dir, "task_groups");
    if (auto made = store::fs::create_dir_all(folder); !made)
      return std::unexpected(MigrationError::io(folder, made.error()));
    for (const auto& [name, id] : id_of_name) {
      if (auto put = rewrites.put(store::fs::join_native(folder, id + ".json"),
                                  group_object(id, name, std::nullopt));
          !put)
        return put;
    }
  }

  for (const std::string& path : **files) {
    auto task = steps::read_json_object(path);
    if (!task)
      return std::unexpected(std::move(task.error()));
    if (*task) {
      std::string name = steps::string_field(*task, "group");
      (*task)->erase("group");
      if (!name.empty())
        (**task)["groupId"] = json::GoAny(id_of_name.at(name));
    }
    if (auto put = rewrites.put(path, *task); !put)
      return put;
  }
  return rewrites.write_all();
}

}  // namespace task_groups_backfill

namespace steps {

namespace {

struct KeptTask {
  std::string path;
  std::optional<JsonObject> object;
  std::string project;
  std::optional<std::string> group;
};

// What became of a group that had no project.
struct Handled {
  std::optional<std::string> winner;            // none for a deleted group
  std::map<std::string, std::string> clone_of;  // project -> clone id
};

StepResult set_group(KeptTask& task, std::optional<std::string> group, RecordBatch& rewrites) {
  task.group = std::move(group);
  if (task.group)
    (*task.object)["groupId"] = json::GoAny(*task.group);
  else
    task.object->erase("groupId");
  return rewrites.put(task.path, task.object);
}

// Whether `path` is a name that list_json_files keeps: not hidden, ending in ".json".
bool is_listed_record(const std::string& path) {
  const std::string_view name = std::string_view(path).substr(path.rfind('/') + 1);
  return !name.empty() && name.front() != '.' && name.ends_with(".json");
}

std::optional<std::string> present(const std::optional<JsonObject>& object, std::string_view key) {
  std::string text = string_field(object, key);
  if (text.empty())
    return std::nullopt;
  return text;
}

}  // namespace

StepResult step_v10_group_projects(const DataPaths& paths, const store::IdGenerator& ids) {
  std::string groups_folder = store::fs::join_native(paths.data_dir, "task_groups");
  auto group_files = list_json_files(groups_folder);
  if (!group_files)
    return std::unexpected(std::move(group_files.error()));
  auto task_files = list_json_files(store::fs::join_native(paths.data_dir, "tasks"));
  if (!task_files)
    return std::unexpected(std::move(task_files.error()));
  if (!*group_files || !*task_files)
    return {};

  // Pass A: every task, and how many tasks of each project name each group.
  std::vector<KeptTask> tasks;
  std::map<std::string, std::map<std::string, int>> counts;
  for (const std::string& path : **task_files) {
    auto object = read_json_object(path);
    if (!object)
      return std::unexpected(std::move(object.error()));
    KeptTask task{path, std::move(*object), {}, {}};
    task.project = string_field(task.object, "projectId");
    task.group = present(task.object, "groupId");
    if (task.group)
      ++counts[*task.group][task.project];
    tasks.push_back(std::move(task));
  }

  // Every rewrite of the step goes into one batch, and the groups folder as the step leaves it
  // is kept in memory: its files by path (so in name order), each with the object it will hold.
  RecordBatch rewrites;
  std::map<std::string, std::optional<JsonObject>> groups_after;
  std::vector<std::string> removed_groups;

  // Pass B: give each group without a project its winner and clones, or delete it.
  std::map<std::string, Handled> handled;
  for (const std::string& path : **group_files) {
    auto object = read_json_object(path);
    if (!object)
      return std::unexpected(std::move(object.error()));
    if (present(*object, "projectId")) {
      groups_after[path] = std::move(*object);
      continue;
    }
    std::string id = string_field(*object, "id");
    auto counted = counts.find(id);
    if (counted == counts.end()) {
      removed_groups.push_back(path);
      groups_after.erase(path);
      handled[id] = Handled{};
      continue;
    }
    // Ascending project order with a strict comparison keeps the first of equal counts.
    const std::string* winner = nullptr;
    int best = 0;
    for (const auto& [project, count] : counted->second) {
      if (winner == nullptr || count > best) {
        winner = &project;
        best = count;
      }
    }
    Handled result{*winner, {}};
    for (const auto& [project, count] : counted->second) {
      if (project == *winner || project.empty())
        continue;
      auto clone = new_group_id(ids, path);
      if (!clone)
        return std::unexpected(std::move(clone.error()));
      result.clone_of.emplace(project, std::move(*clone));
    }
    (**object)["projectId"] = json::GoAny(*winner);
    if (auto put = rewrites.put(path, *object); !put)
      return put;
    std::string name = string_field(*object, "name");
    groups_after[path] = std::move(*object);
    for (const auto& [project, clone] : result.clone_of) {
      std::string clone_path = store::fs::join_native(groups_folder, clone + ".json");
      JsonObject group = group_object(clone, name, project);
      if (auto put = rewrites.put(clone_path, group); !put)
        return put;
      std::erase(removed_groups, clone_path);  // a file removed before is written anew
      groups_after[std::move(clone_path)] = std::move(group);
    }
    handled[id] = std::move(result);
  }

  // Pass C: tasks of the handled groups follow their project's clone or lose the group.
  for (KeptTask& task : tasks) {
    if (!task.group)
      continue;
    auto group = handled.find(*task.group);
    if (group == handled.end())
      continue;
    if (auto clone = group->second.clone_of.find(task.project);
        clone != group->second.clone_of.end()) {
      if (auto put = set_group(task, clone->second, rewrites); !put)
        return put;
    } else if (group->second.winner != task.project) {
      if (auto put = set_group(task, std::nullopt, rewrites); !put)
        return put;
    }
  }

  // Second stage: every remaining groupId must name a group of the task's own project, as the
  // groups folder holds them once the step is done.
  std::map<std::string, std::pair<std::string, std::string>> group_of_id;
  std::map<std::pair<std::string, std::string>, std::string> first_id_of;
  for (const auto& [path, object] : groups_after) {
    if (!is_listed_record(path))
      continue;
    std::string id = string_field(object, "id");
    std::pair<std::string, std::string> key{string_field(object, "projectId"),
                                            string_field(object, "name")};
    group_of_id[id] = key;
    auto [slot, inserted] = first_id_of.emplace(key, id);
    if (!inserted && id < slot->second)
      slot->second = id;
  }
  for (KeptTask& task : tasks) {
    if (!task.group)
      continue;
    auto group = group_of_id.find(*task.group);
    if (group == group_of_id.end()) {
      if (auto put = set_group(task, std::nullopt, rewrites); !put)
        return put;
      continue;
    }
    if (group->second.first == task.project)
      continue;
    auto same = first_id_of.find({task.project, group->second.second});
    std::optional<std::string> target;
    if (same != first_id_of.end())
      target = same->second;
    if (auto put = set_group(task, std::move(target), rewrites); !put)
      return put;
  }

  if (auto written = rewrites.write_all(); !written)
    return written;
  for (const std::string& path : removed_groups) {
    if (auto removed = store::fs::remove_file(path); !removed)
      return std::unexpected(MigrationError::io(path, removed.error()));
  }
  return {};
}

}  // namespace steps
}  // namespace migration
