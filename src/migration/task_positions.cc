/*
 * Gives a position to each task file that lacks one, in two phases. The first reads all files,
 * finds the highest position in use and sets the keyless tasks aside; the second sorts those,
 * numbers them and writes them as one batch. Each file is decoded twice: as a typed task for
 * sorting, and as a raw object so that unknown members survive the rewrite.
 */
#include "migration/task_positions.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "migration/record_files.h"
#include "store/fs.h"
#include "store/list_order.h"

namespace migration::task_positions {

namespace {

struct KeylessFile {
  std::string path;
  JsonObject object;
};

}  // namespace

StepResult step_v13_task_positions(const DataPaths& paths, const store::IdGenerator&) {
  auto files = steps::list_json_files(store::fs::join_native(paths.data_dir, "tasks"));
  if (!files)
    return std::unexpected(std::move(files.error()));
  if (!*files)
    return {};

  // Starting at zero means negative positions never pull the new ones below 1024.
  double highest = 0.0;
  std::vector<domain::Task> keyless;
  std::map<std::string, KeylessFile> file_of_id;
  for (const std::string& path : **files) {
    auto text = store::fs::read_file(path);
    if (!text)
      return std::unexpected(MigrationError::io(path, text.error()));
    auto object = codec::read_object(*text);
    if (!object)
      return std::unexpected(MigrationError::decode(path, std::move(object.error())));
    if (!*object)
      return std::unexpected(steps::null_file_error(path));
    auto task = codec::read_task(*text);
    if (!task)
      return std::unexpected(MigrationError::decode(path, std::move(task.error())));
    // Asks the raw object, because a key holding null must count as present.
    if ((*object)->contains("position")) {
      if (task->position > highest)
        highest = task->position;
      continue;
    }
    file_of_id.insert_or_assign(task->id, KeylessFile{path, std::move(**object)});
    keyless.push_back(std::move(*task));
  }

  store::tasks::sort_in_task_order(keyless);
  steps::RecordBatch rewrites;
  // Counting from 1 keeps the first task above the highest: 5000.5 gives 6024.5, then 7048.5.
  for (std::size_t k = 1; k <= keyless.size(); ++k) {
    auto entry = file_of_id.find(keyless[k - 1].id);
    if (entry == file_of_id.end()) {
      std::fputs("every keyless task has a record\n", stderr);
      std::abort();
    }
    entry->second.object["position"] =
        gocompat::json::GoAny(highest + static_cast<double>(k) * 1024.0);
    if (auto put = rewrites.put(entry->second.path, entry->second.object); !put)
      return put;
  }
  return rewrites.write_all();
}

}  // namespace migration::task_positions
