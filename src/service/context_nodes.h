#pragma once
// Where each owner of written content keeps its blocks: loading an owner's node list, writing a
// changed list back, making sure a wiki page or meeting note exists before nodes go into it, and
// the lock that makes one owner's load-change-save a single step.

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "json/go_time.h"
#include "service/context_type.h"
#include "service/record_locks.h"
#include "service/service.h"
#include "service/service_error.h"
#include "store/records.h"
#include "store/repositories.h"

namespace service::nodes {

// The owner's nodes as one flat list in stored order, every node with empty `children`; the
// tree lives only in the `parentId` links. An owner record that does not exist reads as an empty
// list. A null entry at the top of the stored list fails with ServiceError::NullNode (context
// word, id); other store errors are passed on. Nested stored children are not lost: they follow
// their parent, depth first, with `parentId` set to the enclosing node where they have none
// (null entries among them are dropped). Thread-safe.
ServiceResult<std::vector<domain::Node>> load_context_nodes(const store::Repositories& repositories,
                                                            std::string_view context_id,
                                                            ContextType context_type);

// Writes `nodes` as the owner's node list and returns the list as the store wrote it. Wiki pages,
// meeting notes, projects and topics take `updated_at` as their updatedAt when given (else keep
// theirs); stand-ups and tasks take the store's clock. A task is read and updated whole, so the
// caller must hold the owner lock (lock_owner) to keep other task changes. A missing owner is
// the store's "not found". Thread-safe.
ServiceResult<domain::NodeList> save_context_nodes(
    const store::Repositories& repositories, std::string_view context_id, ContextType context_type,
    std::vector<domain::Node> nodes, std::optional<gocompat::json::GoTime> updated_at);

// One change of an owner's node list, over the list as loading gives it (every entry present,
// with empty `children`, in stored order) and telling the store what it set
// (store::NodeListEdit). It either changes the list and succeeds, or answers its error having
// left the list exactly as it was.
using ContextChange = std::function<ServiceResult<void>(store::NodeListEdit&)>;

// Loads the owner's node list, runs `change` over it and saves what it leaves, with
// `edit.updated_at` as the time given to the save (see save_context_nodes): the answers of
// load_context_nodes, then of `change` (nothing written after a refusal), then of the save.
// Wiki pages and meeting notes are changed in the record the store keeps, without a copy of
// their list (store::NodeRepository::change_nodes). The caller holds the owner lock.
ServiceResult<void> change_context_nodes(const store::Repositories& repositories,
                                         std::string_view context_id, ContextType context_type,
                                         const ContextChange& change);

// Creates a missing wiki page (titled with its id, top level, position 0) or meeting note (dated
// the zero instant) in `project_id`; an existing one is left untouched. Every other context type
// answers "unknown context type: {word}" without any store access. Thread-safe, but two calls
// for the same missing record race unless the caller holds the owner lock.
ServiceResult<void> ensure_context_record(const store::Repositories& repositories,
                                          std::string_view context_id, ContextType context_type,
                                          std::string_view project_id);

// ServiceError::Invalid "unknown context type: {text}".
ServiceError unknown_context_type(std::string_view text);

// The stored list as a context list (see load_context_nodes), or NullNode at the first absent
// top-level entry. Pure.
ServiceResult<std::vector<domain::Node>> reject_null_nodes(domain::NodeList stored,
                                                           ContextType context_type,
                                                           std::string_view context_id);

// Holds the owner's record lock: every change of an owner's node list runs its load, change and
// save under it, so overlapping changes of one owner follow each other instead of one undoing
// the other. Every owner shares the lock its own rules take for the same record (a task's
// changes, a page's rename, a meeting note's update, a topic's changes).
// REQUIRES: the calling thread holds no other record lock.
[[nodiscard]] RecordLocks::Guard lock_owner(const Service& service, ContextType context_type,
                                            std::string_view context_id);

}  // namespace service::nodes
