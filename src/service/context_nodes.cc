/*
 * Loads, changes and saves the node list of whichever record owns it, choosing the repository by
 * context type. Loading turns a stored tree into a flat list whose nesting survives in the parent
 * links, and every change sees the list in that form. Wiki pages and meeting notes are changed
 * through the store's in-place call, while the other owners go through a load, a change of the
 * local copy and a save. A refused change leaves the stored list alone on both paths. None of
 * these functions takes the owner lock itself; lock_owner hands it to the caller, who holds it
 * around the whole sequence.
 */
#include "service/context_nodes.h"

#include <utility>

namespace service::nodes {
namespace {

using gocompat::json::GoTime;

template <class Record>
ServiceResult<domain::NodeList> nodes_of(store::StoreResult<Record> record) {
  // A record that was never created counts as an owner without nodes, while other failures, such
  // as an unreadable file, are passed on so they are not mistaken for an empty list.
  if (!record) {
    if (record.error().template is<store::StoreError::NotFound>())
      return domain::NodeList{};
    return store_failure(std::move(record.error()));
  }
  return std::move(record->nodes);
}

ServiceResult<domain::NodeList> stored_nodes(const store::Repositories& repositories,
                                             std::string_view id, ContextType type) {
  switch (type) {
    case ContextType::Wiki:
      return nodes_of(repositories.wiki().get(id));
    case ContextType::Meeting:
      return nodes_of(repositories.meetings().get(id));
    case ContextType::Task:
      return nodes_of(repositories.tasks().get(id));
    case ContextType::Project:
      return nodes_of(repositories.projects().get(id));
    case ContextType::Topic:
      return nodes_of(repositories.topics().get(id));
    case ContextType::Standup:
      return nodes_of(repositories.standups().get(id));
  }
  // Reached for a value that none of the cases names, which reads as an empty list.
  return domain::NodeList{};
}

// Appends `root` and everything nested below it in depth-first order, each with empty children.
// A work list instead of recursion: stored trees may nest thousands of levels deep.
void flatten_into(domain::Node root, std::vector<domain::Node>& out) {
  // Used as a stack: the node taken next is the one pushed last. For a(b(c), d) it holds a, then d
  // b, then d c, then d, and `out` receives a, b, c, d.
  std::vector<domain::Node> pending;
  pending.push_back(std::move(root));
  while (!pending.empty()) {
    domain::Node node = std::move(pending.back());
    pending.pop_back();
    // The children are taken out first, because the node itself is moved into `out` at the end of
    // the round and must arrive there with an empty list.
    domain::NodeList children = std::move(node.children);
    node.children.clear();
    // Pushed from last to first, so that the first child is popped first and stored order is kept.
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
      if (!child->has_value())
        continue;
      // A link that is already set wins over the nesting. Without this step a child lacking one
      // would become a top-level node once the list is flat.
      if (!(*child)->parent_id)
        (*child)->parent_id = node.id;
      pending.push_back(std::move(**child));
    }
    // Comes after the loop, which still reads `node.id` for the children's links.
    out.push_back(std::move(node));
  }
}

// `stored` as a context list without moving anything out of it: a copy of each node, nested
// children flattened after their parents. REQUIRES: no entry is absent.
domain::NodeList flattened_copy(const domain::NodeList& stored) {
  std::vector<domain::Node> flat;
  // Counts the top-level entries only; the vector grows further when nodes are nested.
  flat.reserve(stored.size());
  for (const auto& entry : stored)
    flatten_into(*entry, flat);
  domain::NodeList out;
  out.reserve(flat.size());
  for (domain::Node& node : flat)
    out.emplace_back(std::move(node));
  return out;
}

// Runs `change` over `stored` as a context list: NullNode for an absent entry, and a stored list
// that nests children changed as its flattened copy, which replaces it only when the change
// succeeds.
ServiceResult<void> change_as_context_list(store::NodeListEdit& edit, const ContextChange& change,
                                           ContextType context_type, std::string_view context_id) {
  // The whole list is scanned before anything is changed, so an absent entry anywhere refuses the
  // change, and the dereference in flattened_copy is valid.
  bool nested = false;
  for (const auto& entry : edit.nodes) {
    if (!entry.has_value())
      return std::unexpected(
          ServiceError(ServiceError::NullNode{context_type, std::string(context_id)}));
    nested = nested || !entry->children.empty();
  }
  // An already flat list is edited directly, which spares the copy; leaving it as it was after a
  // refusal is then up to `change`.
  if (!nested)
    return change(edit);
  // Works on a copy because flattening alone would already alter the stored list, even if `change`
  // then refused.
  domain::NodeList flat = flattened_copy(edit.nodes);
  store::NodeListEdit flat_edit{flat};
  if (auto changed = change(flat_edit); !changed)
    return changed;
  // The result is taken from `flat`, which `flat_edit` edits, and what the change reported about
  // touched nodes and time is carried over too, since the caller looks at the outer `edit`.
  edit.nodes = std::move(flat);
  edit.touched = std::move(flat_edit.touched);
  edit.updated_at = flat_edit.updated_at;
  return {};
}

// save_context_nodes of a list already in the store's form.
ServiceResult<domain::NodeList> save_node_list(const store::Repositories& repositories,
                                               std::string_view context_id,
                                               ContextType context_type, domain::NodeList list,
                                               std::optional<GoTime> updated_at) {
  switch (context_type) {
    case ContextType::Wiki:
      return from_store(repositories.wiki().set_nodes(context_id, std::move(list), updated_at));
    case ContextType::Meeting:
      return from_store(repositories.meetings().set_nodes(context_id, std::move(list), updated_at));
    case ContextType::Project:
      return from_store(repositories.projects().set_nodes(context_id, std::move(list), updated_at));
    case ContextType::Topic:
      return from_store(repositories.topics().set_nodes(context_id, std::move(list), updated_at));
    case ContextType::Standup:
      return from_store(repositories.standups().set_nodes(context_id, std::move(list)));
    case ContextType::Task: {
      // The task is read again and only its nodes are replaced, so its other fields go back as
      // they were just read. `updated_at` plays no part in this branch.
      auto task = repositories.tasks().get(context_id);
      if (!task)
        return store_failure(std::move(task.error()));
      task->nodes = std::move(list);
      auto written = repositories.tasks().update(std::move(*task));
      if (!written)
        return store_failure(std::move(written.error()));
      return std::move(written->nodes);
    }
  }
  // Reached for a value that none of the cases names; nothing has been written then.
  return not_found();
}

// change_context_nodes through a node owner's own change in place.
template <class Record>
ServiceResult<void> change_in_store(const store::NodeRepository<Record>& owners,
                                    std::string_view context_id, ContextType context_type,
                                    const ContextChange& change) {
  // The callback can answer the store only with a bool, so the error of a refused change is kept
  // here until the store call returns.
  std::optional<ServiceError> refused;
  auto written = owners.change_nodes(context_id, [&](store::NodeListEdit& edit) {
    auto changed = change_as_context_list(edit, change, context_type, context_id);
    if (!changed)
      refused = std::move(changed.error());
    return changed.has_value();
  });
  // Checked before `written`, so the caller gets the change's own error whatever the store answers
  // to a refusal.
  if (refused)
    return std::unexpected(std::move(*refused));
  if (!written)
    return store_failure(std::move(written.error()));
  return {};
}

}  // namespace

ServiceResult<void> change_context_nodes(const store::Repositories& repositories,
                                         std::string_view context_id, ContextType context_type,
                                         const ContextChange& change) {
  switch (context_type) {
    case ContextType::Wiki:
      return change_in_store(repositories.wiki(), context_id, context_type, change);
    case ContextType::Meeting:
      return change_in_store(repositories.meetings(), context_id, context_type, change);
    // The remaining types fall through to the load, change and save below.
    default:
      break;
  }
  // A missing owner loads as an empty list, so `change` still runs over it; for a task, the
  // missing record is then reported by the save.
  auto stored = stored_nodes(repositories, context_id, context_type);
  if (!stored)
    return std::unexpected(std::move(stored.error()));
  // The edit works on the local `stored`, so returning early after a refusal leaves the repository
  // unwritten.
  store::NodeListEdit edit{*stored};
  if (auto changed = change_as_context_list(edit, change, context_type, context_id); !changed)
    return changed;
  auto written = save_node_list(repositories, context_id, context_type, std::move(edit.nodes),
                                edit.updated_at);
  if (!written)
    return std::unexpected(std::move(written.error()));
  return {};
}

ServiceError unknown_context_type(std::string_view text) {
  return ServiceError::Invalid{"unknown context type: " + std::string(text)};
}

ServiceResult<std::vector<domain::Node>> reject_null_nodes(domain::NodeList stored,
                                                           ContextType context_type,
                                                           std::string_view context_id) {
  // A separate pass over all entries, so the loop below can dereference each one without a check.
  // Absent entries deeper down are not errors: flatten_into skips them.
  for (const auto& entry : stored) {
    if (!entry.has_value())
      return std::unexpected(
          ServiceError(ServiceError::NullNode{context_type, std::string(context_id)}));
  }
  std::vector<domain::Node> out;
  out.reserve(stored.size());
  for (auto& entry : stored)
    flatten_into(std::move(*entry), out);
  return out;
}

ServiceResult<std::vector<domain::Node>> load_context_nodes(const store::Repositories& repositories,
                                                            std::string_view context_id,
                                                            ContextType context_type) {
  auto stored = stored_nodes(repositories, context_id, context_type);
  if (!stored)
    return std::unexpected(std::move(stored.error()));
  return reject_null_nodes(std::move(*stored), context_type, context_id);
}

ServiceResult<domain::NodeList> save_context_nodes(const store::Repositories& repositories,
                                                   std::string_view context_id,
                                                   ContextType context_type,
                                                   std::vector<domain::Node> nodes,
                                                   std::optional<GoTime> updated_at) {
  domain::NodeList list;
  list.reserve(nodes.size());
  for (domain::Node& node : nodes)
    list.emplace_back(std::move(node));
  return save_node_list(repositories, context_id, context_type, std::move(list), updated_at);
}

ServiceResult<void> ensure_context_record(const store::Repositories& repositories,
                                          std::string_view context_id, ContextType context_type,
                                          std::string_view project_id) {
  // Takes the outcome of a `get` and a function that creates the record, which is called only if
  // the outcome is "not found".
  auto create_when_missing = [](auto found, auto make) -> ServiceResult<void> {
    if (found)
      return {};
    // Any other failure ends here, so a record that exists but cannot be read is not replaced by a
    // blank one.
    if (!found.error().template is<store::StoreError::NotFound>())
      return store_failure(std::move(found.error()));
    auto created = make();
    if (!created)
      return store_failure(std::move(created.error()));
    return {};
  };
  switch (context_type) {
    case ContextType::Wiki:
      return create_when_missing(repositories.wiki().get(context_id), [&] {
        domain::WikiPage page;
        page.id = std::string(context_id);
        page.project_id = std::string(project_id);
        // No title is passed in, so the id stands in for it.
        page.title = std::string(context_id);
        return repositories.wiki().create(std::move(page));
      });
    case ContextType::Meeting:
      return create_when_missing(repositories.meetings().get(context_id), [&] {
        domain::MeetingNote note;
        note.id = std::string(context_id);
        note.project_id = std::string(project_id);
        note.title = std::string(context_id);
        return repositories.meetings().create(std::move(note));
      });
    default:
      return std::unexpected(unknown_context_type(context_type::word(context_type)));
  }
}

RecordLocks::Guard lock_owner(const Service& service, ContextType context_type,
                              std::string_view context_id) {
  // Owners are changed by their own rules too (a task's fields, a page's rename, a topic's
  // close): those take these same keys, so an owner's node edits and its other changes run one
  // after another.
  RecordKind kind;
  switch (context_type) {
    case ContextType::Task:
      kind = RecordKind::Task;
      break;
    case ContextType::Project:
      kind = RecordKind::Project;
      break;
    case ContextType::Wiki:
      kind = RecordKind::WikiPage;
      break;
    case ContextType::Meeting:
      kind = RecordKind::MeetingNote;
      break;
    case ContextType::Topic:
      kind = RecordKind::Topic;
      break;
    case ContextType::Standup:
    // Sharing this branch with `default` gives `kind` a value for any input, so it is never passed
    // on uninitialised.
    default:
      kind = RecordKind::Standup;
      break;
  }
  return service.record_locks().lock(kind, context_id);
}

}  // namespace service::nodes
