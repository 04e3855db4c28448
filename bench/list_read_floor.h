#pragma once
// The floor of a list command: listing the folders that hold the records it answers and reading
// every record file whole, as plainly as the file system allows (store::fs, no decoding). The
// benchmarks time it beside the command (bench/side_by_side.h).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "store/fs.h"

namespace bench {

// What one floor run read.
struct FloorRead {
  std::size_t files = 0;
  std::size_t bytes = 0;
};

// Lists the record files of `folder` (store::fs::list_json_names) and reads each of them into
// `read`. False when the folder is missing or cannot be listed, or a file cannot be read.
inline bool list_and_read(std::string_view folder, FloorRead& read) {
  auto names = store::fs::list_json_names(folder);
  if (!names || !*names)
    return false;
  for (const std::string& path : **names) {
    auto text = store::fs::read_file(path);
    if (!text)
      return false;
    ++read.files;
    read.bytes += text->size();
  }
  return true;
}

// Lists `data_folder` and reads the project.json of every folder in it that holds one, into
// `read`. False when the data folder cannot be listed or a project file cannot be read.
inline bool list_and_read_projects(std::string_view data_folder, FloorRead& read) {
  auto entries = store::fs::read_dir_sorted(data_folder);
  if (!entries)
    return false;
  for (const store::fs::FolderEntry& entry : *entries) {
    if (!entry.is_folder)
      continue;
    auto text = store::fs::read_file(
        store::fs::join_native(store::fs::join_native(data_folder, entry.name), "project.json"));
    if (!text) {
      if (store::fs::is_not_found(text.error()))
        continue;
      return false;
    }
    ++read.files;
    read.bytes += text->size();
  }
  return true;
}

}  // namespace bench
