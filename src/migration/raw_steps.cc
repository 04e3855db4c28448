/*
 * Migration steps that edit data files as plain JSON objects, so that keys the steps do not know
 * survive. Steps that change records go through for_each_record, which reads the files one by one,
 * collects the rewrites in a batch and writes them at the end. Moving reminders and deleting
 * activity files act on the disk at once instead. The steps build on each other: the deadline step
 * compares the single `projectId` that the project step settles.
 */
#include "migration/raw_steps.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>
#include <utility>

#include "json/path.h"
#include "migration/record_files.h"
#include "store/fs.h"

namespace migration::steps {

namespace json = gocompat::json;

namespace {

// Must be called before anything else can change errno, or the cause of the failure is lost.
std::error_code last_error() {
  return {errno, std::system_category()};
}

// Runs `each` over the record files of {data}/{folder}, then writes the rewrites it put into the
// batch, all together; a missing folder is nothing to do. The first error ends the step before
// any file is written.
template <class Each>
StepResult for_each_record(const DataPaths& paths, std::string_view folder, Each&& each) {
  auto files = list_json_files(store::fs::join_native(paths.data_dir, folder));
  if (!files)
    return std::unexpected(std::move(files.error()));
  // Two layers again: an error from the listing was handled above, and an empty optional here
  // stands for a folder that does not exist.
  if (!*files)
    return {};
  RecordBatch rewrites;
  for (const std::string& path : **files) {
    // A callback that returns success without putting anything leaves its file as it is.
    if (auto done = each(path, rewrites); !done)
      return done;
  }
  return rewrites.write_all();
}

// Gives null both for a missing key and for a value that is not text, so callers treat the two
// alike. The pointer leads into `object` and is stale once that entry is erased or replaced.
const std::string* text_value(const JsonObject& object, std::string_view key) {
  auto found = object.find(key);
  return found == object.end() ? nullptr : found->second.as_string();
}

// Letter case counts: "High" is not a priority word, and step 11 would replace it by "none".
bool is_priority_word(std::string_view word) {
  return word == "urgent" || word == "high" || word == "normal" || word == "low" || word == "none";
}

}  // namespace

// Moves the files of {data}/{folder}/reminders into the one folder {data}/reminders. Files move
// one at a time, so a failure leaves the earlier ones moved; a second run picks up the rest,
// because moved files are no longer in their source folder.
StepResult step_v5_flat_reminders(const DataPaths& paths, const store::IdGenerator&) {
  std::string target = store::fs::join_native(paths.data_dir, "reminders");
  // The target must exist before the first rename, and it is made even when there is nothing to
  // move.
  if (auto made = store::fs::create_dir_all(target); !made)
    return std::unexpected(MigrationError::io(target, made.error()));
  auto top = store::fs::read_dir_sorted(paths.data_dir);
  if (!top)
    return std::unexpected(MigrationError::io(paths.data_dir, top.error()));
  for (const store::fs::FolderEntry& folder : *top) {
    // "reminders" is the target itself, and neither of these two top-level folders is searched as
    // a source.
    if (!folder.is_folder || folder.name == "tasks" || folder.name == "reminders")
      continue;
    std::string source_dir =
        store::fs::join_native(store::fs::join_native(paths.data_dir, folder.name), "reminders");
    auto reminders = store::fs::read_dir_sorted(source_dir);
    if (!reminders) {
      // A top-level folder without reminders is normal; any other listing failure ends the step.
      if (store::fs::is_not_found(reminders.error()))
        continue;
      return std::unexpected(MigrationError::io(source_dir, reminders.error()));
    }
    for (const store::fs::FolderEntry& file : *reminders) {
      if (file.is_folder)
        continue;
      std::string from = store::fs::join_native(source_dir, file.name);
      std::string to = store::fs::join_native(target, file.name);
      if (std::rename(from.c_str(), to.c_str()) != 0)
        return std::unexpected(MigrationError::io(from, last_error()));
    }
  }
  return {};
}

// Drops `type` and gives tasks that were active or done a start time. For example,
// {"type":"active","createdAt":"t"} becomes {"createdAt":"t","startedAt":"t"}.
StepResult step_v6_started_at(const DataPaths& paths, const store::IdGenerator&) {
  return for_each_record(
      paths, "tasks", [](const std::string& path, RecordBatch& rewrites) -> StepResult {
        auto object = read_json_object(path);
        if (!object)
          return std::unexpected(std::move(object.error()));
        if (*object) {
          JsonObject& task = **object;
          const std::string* type = text_value(task, "type");
          bool active = type != nullptr && *type == "active";
          // Worked out before `type` is erased, because the pointer above leads into that entry. A
          // `startedAt` that is present but null also counts as set and is kept.
          bool needs_start = !task.contains("startedAt") && (task.contains("doneAt") || active);
          task.erase("type");
          if (needs_start) {
            auto created = task.find("createdAt");
            // Without a `createdAt` the key is still added, as null.
            task["startedAt"] = created == task.end() ? json::GoAny() : created->second;
          }
        }
        // Tasks are put into the batch even when nothing changed. A file holding null skips the
        // edits but is still passed on, and the result of put decides what happens to it.
        return rewrites.put(path, *object);
      });
}

// Deletes the activity records of four kinds and keeps the others. The files go during the pass,
// not in the batch, which stays empty; if a later file fails, the earlier deletions stand. The
// list of paths is complete before the first deletion, so removing files does not disturb the
// loop.
StepResult step_v8_derived_activity(const DataPaths& paths, const store::IdGenerator&) {
  return for_each_record(paths, "activity",
                         [](const std::string& path, RecordBatch&) -> StepResult {
                           auto object = read_json_object(path);
                           if (!object)
                             return std::unexpected(std::move(object.error()));
                           if (!*object)
                             return {};
                           const std::string* kind = text_value(**object, "kind");
                           if (kind == nullptr)
                             return {};
                           if (*kind == "task-started" || *kind == "task-completed" ||
                               *kind == "topic-created" || *kind == "topic-thread-created") {
                             if (auto removed = store::fs::remove_file(path); !removed)
                               return std::unexpected(MigrationError::io(path, removed.error()));
                           }
                           return {};
                         });
}

// Replaces the list `projectIds` by a single `projectId`. A task without the old key is left
// alone, so running the step again changes nothing.
StepResult step_v9_single_project(const DataPaths& paths, const store::IdGenerator&) {
  return for_each_record(paths, "tasks",
                         [](const std::string& path, RecordBatch& rewrites) -> StepResult {
                           auto object = read_json_object(path);
                           if (!object)
                             return std::unexpected(std::move(object.error()));
                           if (!*object)
                             return {};
                           JsonObject& task = **object;
                           auto found = task.find("projectIds");
                           if (found == task.end())
                             return {};
                           // The value is moved out first, since erasing the entry ends the life
                           // of `found`.
                           json::GoAny removed = std::move(found->second);
                           task.erase(found);
                           const std::string* current = text_value(task, "projectId");
                           // A `projectId` that already holds text wins, and the old list is then
                           // simply dropped.
                           if (current == nullptr || current->empty()) {
                             std::string chosen;
                             if (const json::GoAnyArray* list = removed.as_array()) {
                               // Takes the first element that is a non-empty text:
                               // ["",7,"p2","p3"] gives "p2". If there is none, `projectId`
                               // becomes the empty text.
                               for (const json::GoAny& element : *list) {
                                 if (const std::string* text = element.as_string();
                                     text != nullptr && !text->empty()) {
                                   chosen = *text;
                                   break;
                                 }
                               }
                             } else if (const std::string* text = removed.as_string()) {
                               chosen = *text;
                             }
                             task["projectId"] = json::GoAny(std::move(chosen));
                           }
                           return rewrites.put(path, *object);
                         });
}

// Gives tasks a priority from the fixed set of words. A missing, non-standard or differently
// spelled priority becomes "none"; a task with a known word is not rewritten.
StepResult step_v11_explicit_priority(const DataPaths& paths, const store::IdGenerator&) {
  return for_each_record(paths, "tasks",
                         [](const std::string& path, RecordBatch& rewrites) -> StepResult {
                           auto object = read_json_object(path);
                           if (!object)
                             return std::unexpected(std::move(object.error()));
                           if (is_priority_word(string_field(*object, "priority")))
                             return {};
                           // A file holding null fails the whole step here, while steps 9 and 12
                           // pass over such a file.
                           if (!*object)
                             return std::unexpected(null_file_error(path));
                           (**object)["priority"] = json::GoAny("none");
                           return rewrites.put(path, *object);
                         });
}

namespace {

// Whether the first top-level folder holding deadlines/{deadline}.json says it belongs to
// `project`. A deadline file that does not decode has no owner.
std::expected<bool, MigrationError> deadline_belongs_to(const DataPaths& paths,
                                                        const std::string& deadline,
                                                        const std::string& project) {
  auto top = store::fs::read_dir_sorted(paths.data_dir);
  if (!top)
    return std::unexpected(MigrationError::io(paths.data_dir, top.error()));
  for (const store::fs::FolderEntry& folder : *top) {
    if (!folder.is_folder)
      continue;
    std::string file = store::fs::join_native(
        store::fs::join_native(store::fs::join_native(paths.data_dir, folder.name), "deadlines"),
        deadline + ".json");
    auto text = store::fs::read_file(file);
    // A folder without this deadline sends the search on to the next one; any other read failure
    // ends the step, so a deadline is not cleared just because its file could not be read.
    if (!text) {
      if (store::fs::is_not_found(text.error()))
        continue;
      return std::unexpected(MigrationError::io(file, text.error()));
    }
    auto owner = codec::read_owner(*text);
    // The first file found settles the answer, even when a later folder holds a deadline of the
    // same name. An undecodable file, a top-level null or another project all give false.
    return owner && *owner && (*owner)->project_id == project;
  }
  return false;
}

}  // namespace

// Sets `deadlineId` to null unless the deadline is found to belong to the task's own project. It
// only reads deadline files; the tasks alone are rewritten.
StepResult step_v12_foreign_deadlines(const DataPaths& paths, const store::IdGenerator&) {
  return for_each_record(
      paths, "tasks", [&](const std::string& path, RecordBatch& rewrites) -> StepResult {
        auto object = read_json_object(path);
        if (!object)
          return std::unexpected(std::move(object.error()));
        if (!*object)
          return {};
        JsonObject& task = **object;
        const std::string* deadline = text_value(task, "deadlineId");
        if (deadline == nullptr || deadline->empty())
          return {};
        // The id becomes part of a file path, so only a single plain name is looked up. A task
        // without a project, or with an id that is no plain name, skips the search and goes
        // straight to clearing.
        const std::string* project = text_value(task, "projectId");
        if (project != nullptr && !project->empty() &&
            gocompat::filepath::is_plain_element(gocompat::filepath::Flavour::Windows, *deadline)) {
          auto belongs = deadline_belongs_to(paths, *deadline, *project);
          if (!belongs)
            return std::unexpected(std::move(belongs.error()));
          if (*belongs)
            return {};
        }
        // The key stays in the task with a null value rather than being erased.
        task["deadlineId"] = json::GoAny();
        return rewrites.put(path, *object);
      });
}

}  // namespace migration::steps
