/*
 * Finds the greatest position among sibling wiki pages from an index kept for each wiki folder. A
 * call takes the kind's shared lock, then the mutex over the indexes, has follow_listing update
 * the folder's index and reads the answer from it. While the kind holds writes, it builds a
 * temporary index from a full load instead and leaves the kept one untouched.
 */
#include "store/wiki_file_repository.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "store/fs.h"
#include "store/kind_repository_support.h"

namespace store {
namespace {

constexpr std::string_view kWikiFolder = "wiki";

// The parent and position of each page file of one wiki folder, as of a version of its listing.
class FolderIndex {
 public:
  std::uint64_t version = 0;  // of the listing the pages were taken from; 0: none taken

  void clear() {
    version = 0;
    by_path_.clear();
    by_parent_.clear();
  }
  void put(const std::string& path, const std::shared_ptr<const domain::WikiPage>& record) {
    const domain::WikiPage& page = *record;
    // Takes out the old entry first, so a page moved to another parent stops counting under the
    // former one; emplace would also keep a path already present.
    remove(path);
    by_parent_[page.parent_page_id].insert(page.position);
    by_path_.emplace(path, Page{page.parent_page_id, page.position});
  }
  void remove(const std::string& path) {
    auto found = by_path_.find(path);
    if (found == by_path_.end())
      return;
    auto siblings = by_parent_.find(found->second.parent);
    // Erases through an iterator to drop one entry: with positions {2, 5, 5}, erasing by value
    // would lose both 5s.
    siblings->second.erase(siblings->second.find(found->second.position));
    // No empty set stays in the map, so greatest() can dereference rbegin() unchecked.
    if (siblings->second.empty())
      by_parent_.erase(siblings);
    by_path_.erase(found);
  }
  std::optional<std::int64_t> greatest(const std::optional<std::string>& parent) const {
    auto siblings = by_parent_.find(parent);
    if (siblings == by_parent_.end())
      return std::nullopt;
    return *siblings->second.rbegin();
  }

 private:
  struct Page {
    std::optional<std::string> parent;
    std::int64_t position = 0;
  };
  std::unordered_map<std::string, Page> by_path_;
  // Top-level pages are grouped under the nullopt key.
  std::map<std::optional<std::string>, std::multiset<std::int64_t>> by_parent_;
};

}  // namespace

class WikiFileRepository::Positions {
 public:
  std::mutex mutex;
  std::unordered_map<std::string, FolderIndex> folders;  // by the wiki folder's path
};

WikiFileRepository::WikiFileRepository(const KindStore& kind)
    : NodeFileRepository(kind), positions_(std::make_unique<Positions>()) {}

// Defined here because unique_ptr needs the complete Positions to destroy it.
WikiFileRepository::~WikiFileRepository() = default;

StoreResult<std::optional<std::int64_t>> WikiFileRepository::greatest_sibling_position(
    std::string_view project_id, const std::optional<std::string>& parent_page_id) const {
  const KindStore& kind = this->kind();
  auto found = kinds::project_kind_folder(kind.folder(), project_id, kWikiFolder);
  if (!found)
    return not_found();
  const std::string& folder = *found;
  auto guard = lock::read(kind);
  if (kinds::holds_writes(kind)) {
    // Files held back on this thread are not in the folder yet: only a loading sees them.
    auto pages = kinds::load_folder_shared<domain::WikiPage>(kind, folder,
                                                             kinds::LoadPolicy::kFolderOptional);
    if (!pages)
      return std::unexpected(std::move(pages.error()));
    FolderIndex index;
    for (const kinds::SharedRecord<domain::WikiPage>& one : *pages)
      index.put(one.path, one.record);
    return index.greatest(parent_page_id);
  }

  // The kind's lock is shared, so concurrent callers could otherwise change the same index at
  // once.
  std::lock_guard held(positions_->mutex);
  FolderIndex& index = positions_->folders[folder];
  auto followed = kinds::follow_listing<domain::WikiPage>(kind, folder, index);
  if (!followed)
    return std::unexpected(std::move(followed.error()));
  // No wiki folder: no pages.
  return *followed ? index.greatest(parent_page_id) : std::nullopt;
}

}  // namespace store
