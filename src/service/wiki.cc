#include "service/wiki.h"

#include <limits>
#include <unordered_set>

#include "service/white_space.h"

namespace service::wiki {
namespace {

// The lock key of the pages directly under `parent_page_id` in the project (no parent: at its
// top). Ids are plain path elements, so a line feed never occurs in one; two keys that did
// collide would only make their creations wait for each other.
std::string children_key(std::string_view project_id,
                         const std::optional<std::string>& parent_page_id) {
  std::string key(project_id);
  key.push_back('\n');
  if (parent_page_id) {
    key.push_back('/');
    key.append(*parent_page_id);
  }
  return key;
}

}  // namespace

ServiceResult<std::vector<domain::WikiPage>> list(const Service& service,
                                                  std::string_view project_id) {
  return from_store(service.repositories().wiki().list(project_id));
}

ServiceResult<std::vector<std::shared_ptr<const domain::WikiPage>>> list_with_nodes(
    const Service& service, std::string_view project_id) {
  auto listed = service.repositories().wiki().list(project_id);
  if (!listed)
    return store_failure(std::move(listed.error()));
  std::vector<std::string> ids;
  ids.reserve(listed->size());
  for (domain::WikiPage& page : *listed)
    ids.push_back(std::move(page.id));
  // Each page got again by its id, as one read.
  return from_store(service.repositories().wiki().get_each_shared(ids));
}

ServiceResult<domain::WikiPage> get(const Service& service, std::string_view id) {
  return from_store(service.repositories().wiki().get(id));
}

ServiceResult<domain::WikiPage> create(const Service& service, std::string_view project_id,
                                       std::optional<std::string> parent_page_id,
                                       std::string_view title) {
  std::string_view trimmed = trim_white_space(title);
  if (trimmed.empty())
    return invalid("title cannot be empty");
  // The position is one past the siblings read here, so no other page may join them before this
  // one is written.
  RecordLocks::Guard guard = service.record_locks().lock(RecordKind::WikiChildren,
                                                         children_key(project_id, parent_page_id));
  auto greatest =
      service.repositories().wiki().greatest_sibling_position(project_id, parent_page_id);
  if (!greatest)
    return store_failure(std::move(greatest.error()));
  // One past the greatest, never below 0, and the greatest itself at the top of the range.
  std::int64_t position = 0;
  if (*greatest && **greatest >= 0)
    position = **greatest == std::numeric_limits<std::int64_t>::max() ? **greatest : **greatest + 1;
  auto id = service.ids().new_id();
  if (!id)
    return store_failure(std::move(id.error()));
  domain::WikiPage page;
  page.id = std::move(*id);
  page.project_id = std::string(project_id);
  page.parent_page_id = std::move(parent_page_id);
  page.title = std::string(trimmed);
  page.position = position;
  return from_store(service.repositories().wiki().create(std::move(page)));
}

ServiceResult<void> rename(const Service& service, std::string_view id, std::string_view title) {
  std::string_view trimmed = trim_white_space(title);
  if (trimmed.empty())
    return invalid("title cannot be empty");
  RecordLocks::Guard guard = service.record_locks().lock(RecordKind::WikiPage, id);
  auto page = service.repositories().wiki().get(id);
  if (!page)
    return store_failure(std::move(page.error()));
  page->title = std::string(trimmed);
  page->updated_at = service.clock().now();
  auto written = service.repositories().wiki().update(std::move(*page));
  if (!written)
    return store_failure(std::move(written.error()));
  return {};
}

std::vector<std::string> subtree_ids(std::string_view start_id,
                                     const std::vector<domain::WikiPage>& pages) {
  std::vector<std::string> out{std::string(start_id)};
  std::unordered_set<std::string> collected{out.front()};
  bool added = true;
  while (added) {
    added = false;
    for (const domain::WikiPage& page : pages) {
      if (page.parent_page_id && collected.contains(*page.parent_page_id) &&
          !collected.contains(page.id)) {
        collected.insert(page.id);
        out.push_back(page.id);
        added = true;
      }
    }
  }
  return out;
}

ServiceResult<void> remove(const Service& service, std::string_view id) {
  const store::WikiRepository& wiki = service.repositories().wiki();
  auto page = wiki.get(id);
  if (!page)
    return store_failure(std::move(page.error()));
  auto listed = wiki.list(page->project_id);
  if (!listed)
    return store_failure(std::move(listed.error()));
  for (const std::string& doomed : subtree_ids(id, *listed)) {
    auto removed = wiki.remove(doomed);
    if (!removed && !removed.error().is<store::StoreError::NotFound>())
      return store_failure(std::move(removed.error()));
  }
  return {};
}

}  // namespace service::wiki
