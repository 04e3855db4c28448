/*
 * Creates, edits, moves and deletes nodes in an owner's flat list and builds the nested tree from
 * it. Changes take the owner lock, then run a callback through change_context_nodes, which hands
 * it the list to edit in memory. insert_node and change_node wrap this for adding one node and for
 * changing one found by id; a callback refuses by returning an error, and makes its checks before
 * it alters the list. Parents are linked by id only, so subtree_ids_of and get_tree work the
 * structure out anew on each call. get_tree itself takes no owner lock.
 */
#include "service/node_tree.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <numeric>
#include <queue>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "service/attachment_refs_of_content.h"
#include "service/context_nodes.h"
#include "service/node_types.h"

namespace service::nodes {
namespace {

using gocompat::json::ContentMap;

std::string word_of(ContextType type) {
  return std::string(context_type::word(type));
}

ServiceError root_refused(std::string_view type, ContextType context) {
  return ServiceError::Invalid{"node type " + std::string(type) +
                               " is not allowed as root in context " + word_of(context)};
}

// The first entry of a context list carrying `id`, or the list's end.
domain::NodeList::iterator find_node(domain::NodeList& nodes, std::string_view id) {
  // Entries are dereferenced unchecked, so the list must hold no empty optionals.
  return std::ranges::find_if(nodes,
                              [&](const std::optional<domain::Node>& n) { return n->id == id; });
}

// Builds the node without adding it to a list; insert_node appends it once the callback has
// returned it. The one failure is that of drawing an id, which comes before anything else is done.
ServiceResult<domain::Node> place_new_node(const Service& service, std::string_view type,
                                           std::optional<std::string> parent_id,
                                           std::string_view context_id, ContextType context_type,
                                           ContentMap content, std::int64_t position) {
  auto id = service.ids().new_id();
  if (!id)
    return store_failure(std::move(id.error()));
  domain::Node node;
  node.id = std::move(*id);
  node.type = std::string(type);
  node.parent_id = std::move(parent_id);
  node.context_id = std::string(context_id);
  node.context_type = word_of(context_type);
  node.content = std::move(content);
  node.position = position;
  node.created_at = service.clock().now();
  node.updated_at = service.clock().now();
  return node;
}

// Runs `place` over the owner's list: it checks the list and makes the new node (moving other
// nodes only once the node is made), or refuses. The node goes at the end of the list, which is
// written with the node's updatedAt as the owner's; the answer is the node as written.
ServiceResult<domain::Node> insert_node(
    const Service& service, std::string_view context_id, ContextType context_type,
    const std::function<ServiceResult<domain::Node>(domain::NodeList&)>& place) {
  // Carries the node out of the callback. It is filled once `place` has succeeded, so it may be
  // dereferenced only after the change is known to have gone through.
  std::optional<domain::Node> made;
  auto changed = change_context_nodes(service.repositories(), context_id, context_type,
                                      [&](store::NodeListEdit& edit) -> ServiceResult<void> {
                                        auto node = place(edit.nodes);
                                        if (!node)
                                          return std::unexpected(std::move(node.error()));
                                        // The caller gets a copy because the node itself is moved
                                        // into the list below; its updated_at has to be read
                                        // before that move.
                                        made = *node;
                                        edit.updated_at = node->updated_at;
                                        edit.nodes.emplace_back(std::move(*node));
                                        // Touched entries are indexes into edit.nodes, so this is
                                        // taken after the append, when the new node is the last
                                        // one.
                                        edit.touched.push_back(edit.nodes.size() - 1);
                                        return {};
                                      });
  if (!changed)
    return std::unexpected(std::move(changed.error()));
  return std::move(*made);
}

// Runs `change` over the owner's list with the index of its first node carrying `node_id`:
// "not found" when none does.
ServiceResult<void> change_node(
    const Service& service, std::string_view context_id, ContextType context_type,
    std::string_view node_id,
    const std::function<ServiceResult<void>(store::NodeListEdit&, std::size_t)>& change) {
  return change_context_nodes(service.repositories(), context_id, context_type,
                              [&](store::NodeListEdit& edit) -> ServiceResult<void> {
                                auto node = find_node(edit.nodes, node_id);
                                if (node == edit.nodes.end())
                                  return not_found();
                                // The position is passed as an index because edit.touched records
                                // nodes that way.
                                return change(edit,
                                              static_cast<std::size_t>(node - edit.nodes.begin()));
                              });
}

// The node of a list's entry: context lists hold nodes, stored lists present optional ones.
const domain::Node& node_of(const domain::Node& node) {
  return node;
}
// The entry must hold a node. The two overloads let subtree_ids_of use one body for both forms of
// list.
const domain::Node& node_of(const std::optional<domain::Node>& entry) {
  return *entry;
}

// subtree_ids over either form of list. The passes over the list are not repeated: a node is
// found in the pass in which its parent's id was collected when it stands after the node that
// collected that id, else in the next, so the ids are taken in the order of (pass, place) as
// the passes would take them, each id at the first node that would collect it.
template <class List>
std::vector<std::string> subtree_ids_of(std::string_view node_id, const List& nodes) {
  // The keys are views into the nodes' parent_id strings, so the list must stay unchanged while
  // this map is in use.
  std::unordered_multimap<std::string_view, std::size_t> children;
  children.reserve(nodes.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (const std::optional<std::string>& parent = node_of(nodes[i]).parent_id)
      children.emplace(*parent, i);
  }
  // (pass, place) of a node's collection; the given id counts as collected before the first.
  using Found = std::pair<std::size_t, std::ptrdiff_t>;
  // std::greater makes this a min-heap: the smallest pass comes out first and, within a pass, the
  // smallest place.
  std::priority_queue<Found, std::vector<Found>, std::greater<>> pending;
  // Starting with the given id keeps a parent loop from listing it a second time.
  std::unordered_set<std::string_view> collected{node_id};
  // The given id heads the answer even when no node in the list carries it.
  std::vector<std::string> out{std::string(node_id)};
  const auto push_children = [&](std::string_view id, Found at) {
    auto [first, last] = children.equal_range(id);
    for (auto it = first; it != last; ++it) {
      const auto place = static_cast<std::ptrdiff_t>(it->second);
      // A child standing after its parent is found in the same pass, otherwise in the next. For a
      // parent found at (1, 2), a child at place 5 is queued as (1, 5) and one at place 0 as (2,
      // 0).
      pending.push({place > at.second ? at.first : at.first + 1, place});
    }
  };
  // Place -1 lies before every index, so all direct children fall into pass 1.
  push_children(node_id, {1, -1});
  while (!pending.empty()) {
    const Found at = pending.top();
    pending.pop();
    const domain::Node& node = node_of(nodes[static_cast<std::size_t>(at.second)]);
    // A repeated id is skipped because its children were queued by id the first time. This is also
    // what ends the walk when parents form a loop.
    if (!collected.insert(node.id).second)
      continue;
    out.push_back(node.id);
    push_children(node.id, at);
  }
  return out;
}

bool child_allowed(std::string_view parent_type, std::string_view type) {
  return std::ranges::any_of(allowed_children_of(parent_type),
                             [&](const std::string& child) { return child == type; });
}

}  // namespace

ServiceResult<domain::Node> create(const Service& service, const CreateNodeRequest& request) {
  const NodeDefinition* definition = find_definition(request.type);
  if (definition == nullptr)
    return invalid("unknown node type: " + request.type);
  // The root rule depends on the request alone, so it is settled before the lock is taken; the
  // child rule needs the parent's type and has to wait for the list.
  if (!request.parent_id && !allowed_in_context(*definition, request.context_type))
    return std::unexpected(root_refused(request.type, request.context_type));

  // The guard must outlive insert_node, so that the list read there is still current when it is
  // written back.
  RecordLocks::Guard guard = lock_owner(service, request.context_type, request.context_id);
  return insert_node(
      service, request.context_id, request.context_type,
      [&](domain::NodeList& list) -> ServiceResult<domain::Node> {
        if (request.parent_id) {
          auto parent = find_node(list, *request.parent_id);
          if (parent == list.end())
            return invalid("parent node not found: " + *request.parent_id);
          if (!child_allowed((*parent)->type, request.type))
            return invalid("node type " + request.type + " is not allowed as child of " +
                           (*parent)->type);
        }

        std::int64_t position = request.position;
        if (position < 0) {
          // Starting at -1 gives the first sibling position 0. Gaps are not filled: siblings at 0,
          // 3 and 7 put the new node at 8.
          std::int64_t greatest = -1;
          for (const std::optional<domain::Node>& node : list) {
            // Two absent parents compare equal, so the siblings of a new root are the other roots.
            if (node->parent_id == request.parent_id)
              greatest = std::max(greatest, node->position);
          }
          // At the top of the range one more would overflow, so the new node shares the greatest
          // position. It still sorts last, because it is appended to the list and get_tree sorts
          // stably.
          position = greatest == std::numeric_limits<std::int64_t>::max() ? greatest : greatest + 1;
        }
        ContentMap content =
            request.content ? request.content : ContentMap(definition->default_content);
        return place_new_node(service, request.type, request.parent_id, request.context_id,
                              request.context_type, std::move(content), position);
      });
}

ServiceResult<domain::Node> create_after(const Service& service, std::string_view context_id,
                                         ContextType context_type, std::string_view after_id,
                                         std::string_view node_type) {
  const NodeDefinition* definition = find_definition(node_type);
  if (definition == nullptr)
    return invalid("unknown node type: " + std::string(node_type));

  RecordLocks::Guard guard = lock_owner(service, context_type, context_id);
  return insert_node(
      service, context_id, context_type,
      [&](domain::NodeList& list) -> ServiceResult<domain::Node> {
        auto anchor = find_node(list, after_id);
        if (anchor == list.end())
          return invalid("node not found: " + std::string(after_id));

        std::optional<std::string> parent = (*anchor)->parent_id;
        // Positions come from files and may sit at the top of the range; the steps
        // stop there instead of overflowing.
        constexpr std::int64_t kTop = std::numeric_limits<std::int64_t>::max();
        // With siblings at 0, 2, 3 and 5 and the anchor at 2, the new node takes 3 and the last
        // two become 4 and 6.
        std::int64_t place = (*anchor)->position == kTop ? kTop : (*anchor)->position + 1;
        // Whether the new node is a root follows from the anchor, so this rule cannot be checked
        // before the list is read.
        if (!parent && !allowed_in_context(*definition, context_type))
          return std::unexpected(root_refused(node_type, context_type));
        auto node = place_new_node(service, node_type, parent, context_id, context_type,
                                   ContentMap(definition->default_content), place);
        // Leaving here, before the siblings are shifted, keeps the list as it was when no id could
        // be drawn.
        if (!node)
          return node;
        // The new node is not in the list yet and so is not shifted itself. If the anchor sits at
        // kTop, no sibling meets both bounds; nothing moves, and the new node follows the anchor
        // by list order.
        for (std::optional<domain::Node>& sibling : list) {
          if (sibling->parent_id == parent && sibling->position >= place &&
              sibling->position < kTop)
            ++sibling->position;
        }
        return node;
      });
}

ServiceResult<void> update_content(const Service& service, std::string_view context_id,
                                   ContextType context_type, std::string_view node_id,
                                   ContentMap content) {
  // Held until the function returns, so the write and the reference sync after it are one step to
  // others that take this lock.
  RecordLocks::Guard guard = lock_owner(service, context_type, context_id);
  AttachmentReferences* references = service.attachment_references();
  // These outlive the callback because the sync runs after the write, when the edited list is no
  // longer at hand.
  bool tracks_embeds = false;
  ContentMap old_content;
  ContentMap new_content;
  std::set<std::string, std::less<>> other_embeds;
  auto changed =
      change_node(service, context_id, context_type, node_id,
                  [&](store::NodeListEdit& edit, std::size_t index) -> ServiceResult<void> {
                    domain::NodeList& list = edit.nodes;
                    auto node = list.begin() + static_cast<std::ptrdiff_t>(index);
                    // The node's type is known only here. Without a reference service, or for a
                    // type outside the content group, the copies below are not made and the sync
                    // is left out.
                    tracks_embeds = references != nullptr && is_content_group((*node)->type);
                    if (tracks_embeds) {
                      // The old content has to be taken before it is overwritten below, and the
                      // new one copied before `content` is moved into the node.
                      old_content = (*node)->content;
                      other_embeds = embeds_of_other_blocks(list, index);
                      new_content = content;
                    }

                    // One clock reading serves both the node and its owner, so their stamps agree.
                    gocompat::json::GoTime now = service.clock().now();
                    (*node)->content = std::move(content);
                    (*node)->updated_at = now;
                    edit.touched.push_back(index);
                    edit.updated_at = now;
                    return {};
                  });
  if (!changed)
    return std::unexpected(std::move(changed.error()));
  // Only now that the content is stored may references (and files whose last reference goes)
  // follow it.
  if (tracks_embeds)
    sync_embed_refs(*references, old_content, new_content, context_type, context_id, other_embeds);
  return {};
}

ServiceResult<void> move_node(const Service& service, std::string_view context_id,
                              ContextType context_type, std::string_view node_id,
                              std::optional<std::string> new_parent_id, std::int64_t position) {
  RecordLocks::Guard guard = lock_owner(service, context_type, context_id);
  return change_node(service, context_id, context_type, node_id,
                     [&](store::NodeListEdit& edit, std::size_t index) -> ServiceResult<void> {
                       domain::NodeList& list = edit.nodes;
                       auto node = list.begin() + static_cast<std::ptrdiff_t>(index);
                       // Becoming a root cannot close a loop, so the check is needed only when a
                       // parent is given.
                       if (new_parent_id) {
                         // A parent inside the node's own subtree would cut the subtree off every
                         // root.
                         std::vector<std::string> below = subtree_ids_of((*node)->id, list);
                         // The subtree's ids include the node's own, so this one search also
                         // refuses a node as its own parent.
                         if (std::ranges::find(below, *new_parent_id) != below.end())
                           return invalid("a node cannot be moved under itself or its descendants");
                       }

                       // No sibling is shifted to make room. If the given position is already
                       // taken, get_tree orders the two by their places in the stored list.
                       gocompat::json::GoTime now = service.clock().now();
                       (*node)->parent_id = std::move(new_parent_id);
                       (*node)->position = position;
                       (*node)->updated_at = now;
                       edit.touched.push_back(index);
                       edit.updated_at = now;
                       return {};
                     });
}

std::vector<std::string> subtree_ids(std::string_view node_id,
                                     const std::vector<domain::Node>& nodes) {
  return subtree_ids_of(node_id, nodes);
}

ServiceResult<void> remove(const Service& service, std::string_view context_id,
                           ContextType context_type, std::string_view node_id) {
  RecordLocks::Guard guard = lock_owner(service, context_type, context_id);
  return change_context_nodes(
      service.repositories(), context_id, context_type,
      [&](store::NodeListEdit& edit) -> ServiceResult<void> {
        // The ids are copied strings, which matters here: erasing moves nodes about, and views
        // into the nodes' own ids could go stale halfway through.
        std::vector<std::string> ids = subtree_ids_of(node_id, edit.nodes);
        // Every node carrying one of these ids goes, duplicates included. For an id that no node
        // has and no node names as parent, the set holds just that id and nothing is erased.
        std::unordered_set<std::string_view> gone(ids.begin(), ids.end());
        std::erase_if(edit.nodes,
                      [&](const std::optional<domain::Node>& n) { return gone.contains(n->id); });
        return {};
      });
}

ServiceResult<std::vector<domain::Node>> get_tree(const Service& service,
                                                  std::string_view context_id,
                                                  ContextType context_type) {
  auto loaded = load_context_nodes(service.repositories(), context_id, context_type);
  if (!loaded)
    return std::unexpected(std::move(loaded.error()));
  std::vector<domain::Node>& list = *loaded;
  const std::size_t n = list.size();

  // The keys view the ids inside `list`, so lookups must be finished before nodes are moved out of
  // it further down.
  std::unordered_map<std::string_view, std::size_t> index;
  index.reserve(n);
  for (std::size_t i = 0; i < n; ++i)
    index.insert_or_assign(std::string_view(list[i].id), i);

  std::vector<std::size_t> roots;
  // The structure is held as indexes first, so the nodes stay in place until the order is known.
  std::vector<std::vector<std::size_t>> children(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (!list[i].parent_id) {
      roots.push_back(i);
      continue;
    }
    auto parent = index.find(*list[i].parent_id);
    // A node whose parent is not found enters neither `roots` nor `children`, so the walk below
    // cannot reach it.
    if (parent != index.end())
      children[parent->second].push_back(i);
  }
  // Sorts indexes by the positions of the nodes they name; nodes with equal positions keep their
  // stored order.
  auto by_position = [&](std::vector<std::size_t>& v) {
    std::ranges::stable_sort(
        v, [&](std::size_t a, std::size_t b) { return list[a].position < list[b].position; });
  };

  // Depth-first from the roots: only what is reached is answered, so orphans and parent loops
  // drop out. Pre-order puts every parent before its children.
  std::vector<std::size_t> order;
  std::vector<bool> reached(n, false);
  // Filled in reverse because the stack is popped from the back. The roots are still in stored
  // order here, which does no harm, as they are sorted before they are returned.
  std::vector<std::size_t> pending(roots.rbegin(), roots.rend());
  while (!pending.empty()) {
    std::size_t i = pending.back();
    pending.pop_back();
    if (reached[i])
      continue;
    reached[i] = true;
    order.push_back(i);
    // The sorted order is used twice: for the walk here and for the nesting loop below.
    by_position(children[i]);
    // Pushed last to first, so the child with the smallest position is popped next.
    for (auto it = children[i].rbegin(); it != children[i].rend(); ++it)
      pending.push_back(*it);
  }

  // Children are finished before their parents when walking the pre-order backwards.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    // If 0 is the root, 1 its child and 2 the child of 1, `order` is 0, 1, 2. Walking back, 1
    // takes 2, then 0 takes 1 with 2 already inside; in the other direction 1 would be moved away
    // before it had its child.
    domain::Node& parent = list[*it];
    parent.children.reserve(children[*it].size());
    for (std::size_t child : children[*it])
      parent.children.emplace_back(std::move(list[child]));
  }
  // The sort reads the roots' positions, so it comes before they are moved into `out`.
  by_position(roots);
  std::vector<domain::Node> out;
  out.reserve(roots.size());
  for (std::size_t i : roots)
    out.push_back(std::move(list[i]));
  return out;
}

ServiceResult<void> ensure_context(const Service& service, std::string_view context_id,
                                   ContextType context_type, std::string_view project_id) {
  RecordLocks::Guard guard = lock_owner(service, context_type, context_id);
  return ensure_context_record(service.repositories(), context_id, context_type, project_id);
}

}  // namespace service::nodes
