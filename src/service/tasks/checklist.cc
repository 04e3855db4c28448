/*
 * Edits a task's checklist by turning each request into a function from the old list to the new
 * one, which the task repository runs on the stored items. The apply functions build these changes
 * without touching a store. The operations below them check any text, copy what the change needs
 * and send it through one shared helper. A change that fails returns an error in place of a list,
 * so there is nothing to write.
 */
#include "service/tasks/checklist.h"

#include <algorithm>
#include <utility>

#include "json/path.h"
#include "service/codec/task.h"
#include "service/white_space.h"
#include "store/fs.h"

namespace service::tasks::checklist {
namespace {

using Checklist = std::vector<domain::ChecklistItem>;

constexpr std::string_view kTextEmpty = "a checklist item needs some text";

// Gives end() when no item matches. The iterator points into `items` and must be used before the
// list is changed.
Checklist::iterator find_item(Checklist& items, std::string_view item_id) {
  return std::ranges::find_if(
      items, [&](const domain::ChecklistItem& item) { return item.id == item_id; });
}

// Every operation ends here. A missing task and a missing item both arrive as the store's not
// found, so callers cannot tell them apart.
ServiceResult<void> update(const Service& service, std::string_view task_id,
                           const store::ChecklistChange& change) {
  store::StoreResult<void> updated =
      service.repositories().tasks().update_checklist(task_id, change);
  if (!updated)
    return store_failure(std::move(updated.error()));
  return {};
}

}  // namespace

store::ChecklistChange apply_add(domain::ChecklistItem item) {
  // The change owns its item because it runs later, inside the store call. It copies the item into
  // the list instead of moving it, so running the same change again gives the same result.
  return [item = std::move(item)](Checklist items) -> store::StoreResult<Checklist> {
    items.push_back(item);
    return items;
  };
}

store::ChecklistChange apply_rename(std::string item_id, std::string text) {
  return [item_id = std::move(item_id),
          text = std::move(text)](Checklist items) -> store::StoreResult<Checklist> {
    auto found = find_item(items, item_id);
    if (found == items.end())
      return store::not_found();
    found->text = text;
    return items;
  };
}

store::ChecklistChange apply_done(std::string item_id, bool done) {
  return [item_id = std::move(item_id), done](Checklist items) -> store::StoreResult<Checklist> {
    auto found = find_item(items, item_id);
    if (found == items.end())
      return store::not_found();
    found->done = done;
    return items;
  };
}

store::ChecklistChange apply_move(std::string item_id, std::int64_t to_index) {
  return
      [item_id = std::move(item_id), to_index](Checklist items) -> store::StoreResult<Checklist> {
        auto found = find_item(items, item_id);
        if (found == items.end())
          return store::not_found();
        // An item was found, so the list is not empty and `last` is at least 0. The signed type
        // lets negative targets be compared correctly: with three items, -5 becomes 0 and 99
        // becomes 2.
        const std::int64_t last = static_cast<std::int64_t>(items.size()) - 1;
        const std::int64_t target = std::min(std::max<std::int64_t>(to_index, 0), last);
        // The item is moved out before erase destroys its slot. The target then counts positions
        // in the shortened list: moving a to 1 in a, b, c leaves b, c and gives b, a, c. The
        // shortened list has `last` items, so the insert position is at most its end.
        domain::ChecklistItem item = std::move(*found);
        items.erase(found);
        items.insert(items.begin() + target, std::move(item));
        return items;
      };
}

store::ChecklistChange apply_delete(std::string item_id) {
  return [item_id = std::move(item_id)](Checklist items) -> store::StoreResult<Checklist> {
    auto found = find_item(items, item_id);
    if (found == items.end())
      return store::not_found();
    items.erase(found);
    return items;
  };
}

ServiceResult<domain::ChecklistItem> add_item(const Service& service, std::string_view task_id,
                                              std::string_view text) {
  std::string_view trimmed = trim_white_space(text);
  if (trimmed.empty())
    return invalid(std::string(kTextEmpty));
  // The id is drawn only once the text has passed, so refused text uses none up.
  store::StoreResult<std::string> id = service.ids().new_id();
  if (!id)
    return store_failure(std::move(id.error()));
  domain::ChecklistItem item{std::move(*id), std::string(trimmed), false};
  // The change gets a copy, since the item is also returned to the caller without reading the task
  // again.
  ServiceResult<void> added = update(service, task_id, apply_add(item));
  if (!added)
    return std::unexpected(std::move(added.error()));
  return item;
}

ServiceResult<void> rename_item(const Service& service, std::string_view task_id,
                                std::string_view item_id, std::string_view text) {
  std::string_view trimmed = trim_white_space(text);
  if (trimmed.empty())
    return invalid(std::string(kTextEmpty));
  return update(service, task_id, apply_rename(std::string(item_id), std::string(trimmed)));
}

ServiceResult<void> set_item_done(const Service& service, std::string_view task_id,
                                  std::string_view item_id, bool done) {
  return update(service, task_id, apply_done(std::string(item_id), done));
}

ServiceResult<void> move_item(const Service& service, std::string_view task_id,
                              std::string_view item_id, std::int64_t to_index) {
  // The index is not checked here. It is clamped inside the change, against the number of items
  // stored at that moment and not the number the caller last saw.
  return update(service, task_id, apply_move(std::string(item_id), to_index));
}

ServiceResult<void> delete_item(const Service& service, std::string_view task_id,
                                std::string_view item_id) {
  return update(service, task_id, apply_delete(std::string(item_id)));
}

}  // namespace service::tasks::checklist
