#pragma once
// A task's checklist: adding, renaming, ticking, moving and deleting items.
//
// Every edit is handed to the store as a change of the stored checklist, which the store
// applies inside one hold of the tasks' write lock (read, change, write), so two edits of one
// checklist never lose each other and no other field of the task is rewritten from a stale
// copy: an edit changes only `checklist` and `updatedAt`. Where two items share an id, an edit
// acts on the first. All operations are safe from any number of threads.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "service/service.h"
#include "service/service_error.h"
#include "store/kind_store.h"
#include "store/records.h"
#include "store/task_repository.h"

namespace service::tasks::checklist {

// The five changes. Each takes the stored checklist and gives the new one; every change but
// apply_add fails with StoreError::NotFound when no item has the id, and then nothing is written.
// apply_move puts the item at min(max(to_index, 0), n - 1), n being the count before the move.
store::ChecklistChange apply_add(domain::ChecklistItem item);
store::ChecklistChange apply_rename(std::string item_id, std::string text);
store::ChecklistChange apply_done(std::string item_id, bool done);
store::ChecklistChange apply_move(std::string item_id, std::int64_t to_index);
store::ChecklistChange apply_delete(std::string item_id);

// Appends an item with a new id, the trimmed text and done false, and returns it. Fails with
// "a checklist item needs some text" before anything is read, or "not found" for a missing task.
ServiceResult<domain::ChecklistItem> add_item(const Service& service, std::string_view task_id,
                                              std::string_view text);

// Sets the first matching item's text (trimmed; empty fails as for add_item, before any read).
ServiceResult<void> rename_item(const Service& service, std::string_view task_id,
                                std::string_view item_id, std::string_view text);

ServiceResult<void> set_item_done(const Service& service, std::string_view task_id,
                                  std::string_view item_id, bool done);

ServiceResult<void> move_item(const Service& service, std::string_view task_id,
                              std::string_view item_id, std::int64_t to_index);

ServiceResult<void> delete_item(const Service& service, std::string_view task_id,
                                std::string_view item_id);

}  // namespace service::tasks::checklist
