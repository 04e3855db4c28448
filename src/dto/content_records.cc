/*
 * Turns stored content records into wire records and writes them as JSON appended to a caller's
 * string. Conversion moves scalar fields across and hands node trees to a work list of source and
 * target pointers, so depth costs heap rather than stack. Writing goes through templates that
 * accept stored and wire records alike, with an explicit stack of open child lists for the tree.
 * The shared node writers may stop halfway on an unwritable time, so the public functions that
 * reach them hold a rollback over the string and commit it after the last byte.
 */
#include "dto/content_records.h"

#include <utility>

namespace dto::content {
namespace {

namespace json = gocompat::json;

// Moves every field of `node` but its children.
void take_head(domain::Node& node, NodeDto& into) {
  // The node's children stay untouched here, which lets the callers read or move them after this
  // call.
  into.id = std::move(node.id);
  into.node_type = std::move(node.type);
  into.parent_id = std::move(node.parent_id);
  into.context_id = std::move(node.context_id);
  into.context_type = std::move(node.context_type);
  into.content = std::move(node.content);
  into.position = node.position;
  into.actor_id = std::move(node.actor_id);
  into.created_at = node.created_at;
  into.updated_at = node.updated_at;
}

// Sizes `into` like `from` and queues each present entry's conversion.
void open_list(domain::NodeList& from, NodeDtoList& into,
               std::vector<std::pair<domain::Node*, NodeDto*>>& pending) {
  // The full size is set before an address is taken, because the queued pointers aim into both
  // vectors and a later growth would leave them dangling. Entries that are null in the source stay
  // as the empty optionals that resize creates.
  into.resize(from.size());
  for (std::size_t i = 0; i < from.size(); ++i) {
    if (from[i].has_value()) {
      into[i].emplace();
      pending.emplace_back(&*from[i], &*into[i]);
    }
  }
}

// Works from the back of the list, so later siblings are converted first. That does not disturb
// the order of the result, since each pair already names its own target slot.
void convert_subtrees(std::vector<std::pair<domain::Node*, NodeDto*>>& pending) {
  while (!pending.empty()) {
    // The pair is copied out before the pop, as open_list pushes onto the same vector and could
    // overwrite or move the slot.
    auto [from, into] = pending.back();
    pending.pop_back();
    // The target must have its head and its child slots filled in this same step, because the pair
    // that names it is gone from the list afterwards.
    take_head(*from, *into);
    open_list(from->children, into->children, pending);
  }
}

// The node-type URN, named apart in the wire record and in the stored one.
const std::string& type_of(const NodeDto& node) {
  return node.node_type;
}
const std::string& type_of(const domain::Node& node) {
  return node.type;
}

// Appends `{` and every member before `children`. `Node` is NodeDto or domain::Node: the two
// are written alike, so a stored record can be answered without first becoming a wire one.
template <class Node>
wire::WriteResult write_head(std::string& out, const Node& node) {
  // The object is left open on return, without a call to end(): write_node adds either the closing
  // brace or the children and then the brace.
  wire::ObjectWriter object(out);
  wire::write_text(object, "id", node.id);
  wire::write_text(object, "type", type_of(node));
  // Tests presence, not emptiness, so a parent id that is present but empty is still written as an
  // empty string.
  if (node.parent_id) {
    wire::write_text(object, "parentId", *node.parent_id);
  }
  wire::write_text(object, "contextId", node.context_id);
  wire::write_text(object, "contextType", node.context_type);
  object.key("content");
  wire::write_content_map(out, node.content);
  object.key("position");
  wire::write_i64(out, node.position);
  if (node.actor_id) {
    wire::write_text(object, "actorId", *node.actor_id);
  }
  // A failure here or in the last line leaves half an object in the string. Nothing is cleaned up
  // at this level; the rollback held by the outermost writer removes it.
  if (auto written = wire::write_time_field(object, "createdAt", node.created_at); !written)
    return written;
  object.key("updatedAt");
  return wire::write_time(out, node.updated_at);
}

// Writes the node and its subtree with an explicit stack of open child lists.
template <class Node>
wire::WriteResult write_node(std::string& out, const Node& root) {
  using List = decltype(root.children);
  // One child list whose opening bracket is already written. The index names the next entry to
  // write, so everything before it is finished or, for the entry just before it, still open
  // further up the stack.
  struct OpenList {
    const List* list;
    std::size_t next;
  };
  std::vector<OpenList> open;
  // Starts a node. A leaf is closed at once, while a node with children gets its bracket opened
  // and a frame pushed, and its closing brace follows when that frame is popped.
  auto enter = [&](const Node& node) -> wire::WriteResult {
    if (auto written = write_head(out, node); !written)
      return written;
    // A list that holds just a null entry is not empty, so it yields "children":[null] rather than
    // a missing key.
    if (node.children.empty()) {
      out.push_back('}');
    } else {
      out.append(",\"children\":[");
      open.push_back({&node.children, 0});
    }
    return {};
  };
  if (auto written = enter(root); !written)
    return written;
  // For a root with children A and null, where A is a leaf, the output grows as root head,
  // bracket, A with its brace, comma, null, and then the closing pair.
  while (!open.empty()) {
    OpenList& top = open.back();
    if (top.next == top.list->size()) {
      // Closes two things together: the child array and the node that owns it, whose brace was
      // held back when the list was opened.
      out.append("]}");
      open.pop_back();
      continue;
    }
    // The index has not been advanced yet, so zero means the first entry, which takes no comma.
    if (top.next != 0)
      out.push_back(',');
    // The index moves on before the descent, so the loop resumes at the next sibling once the
    // subtree is done. The reference points into the tree and not into the stack, so it survives
    // growth of the stack.
    const std::optional<Node>& entry = (*top.list)[top.next++];
    if (!entry) {
      out.append("null");
      continue;
    }
    if (auto written = enter(*entry); !written)  // may grow `open`; `top` is not used after
      return written;
  }
  return {};
}

// Appends `[`, each entry (`null` or the node object), `,` between, `]`.
template <class List>
wire::WriteResult write_list(std::string& out, const List& nodes) {
  out.push_back('[');
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (i != 0)
      out.push_back(',');
    const auto& entry = nodes[i];
    if (!entry) {
      out.append("null");
      continue;
    }
    // Every present entry is written with a fresh stack of its own, so the nesting here is one
    // call deep whatever the depth of the tree.
    if (auto written = write_node(out, *entry); !written)
      return written;
  }
  out.push_back(']');
  return {};
}

// Writes the optional "nodes" member. An empty list counts as success and adds neither key nor
// comma, while a list with one null entry is written as [null].
template <class List>
wire::WriteResult write_nodes_field(wire::ObjectWriter& object, const List& nodes) {
  if (nodes.empty())
    return {};
  object.key("nodes");
  return write_list(object.out(), nodes);
}

// The object of a wiki page, a WikiPageDto or the stored domain::WikiPage alike.
template <class Page>
wire::WriteResult write_page(std::string& out, const Page& page) {
  // Taken before anything is appended, so an early return also removes the opening brace. Whatever
  // the caller had in the string before stays.
  wire::Rollback rollback(out);
  wire::ObjectWriter object(out);
  wire::write_text(object, "id", page.id);
  wire::write_text(object, "projectId", page.project_id);
  if (page.parent_page_id) {
    wire::write_text(object, "parentPageId", *page.parent_page_id);
  }
  wire::write_text(object, "title", page.title);
  object.key("position");
  // The value goes straight into the string right after its key; the object writer appends to that
  // same string, so nothing may come between the two.
  wire::write_i64(out, page.position);
  if (auto written = wire::write_time_field(object, "createdAt", page.created_at); !written)
    return written;
  if (auto written = wire::write_time_field(object, "updatedAt", page.updated_at); !written)
    return written;
  if (auto written = write_nodes_field(object, page.nodes); !written)
    return written;
  object.end();
  return rollback.commit();
}

}  // namespace

// The work list has the base vector type on purpose of necessity: a NodeDtoList there would run
// this destructor again for its own work list, without end. For a chain a, b, c held by this list,
// b is moved out of a, then c out of b, and each holder dies with no children left.
NodeDtoList::~NodeDtoList() {
  // Grandchildren move onto a work list before their holder dies, so the destructors that run
  // below this frame only ever meet empty child lists.
  Base pending;
  for (auto& entry : *this) {
    if (entry.has_value()) {
      for (auto& child : entry->children)
        pending.push_back(std::move(child));
      // Destroys the shells left by the moves. Their own child lists were emptied by the move, so
      // this goes one level down and stops.
      entry->children.clear();
    }
  }
  while (!pending.empty()) {
    // The entry is moved into a local before the pop, because pushing its children may reallocate
    // the work list and would invalidate a reference into it.
    std::optional<NodeDto> last = std::move(pending.back());
    pending.pop_back();
    if (last.has_value()) {
      for (auto& child : last->children)
        pending.push_back(std::move(child));
      last->children.clear();
    }
  }
}

// Owns the stored tree for the whole call and drains the pointer list before returning, so no
// pointer outlives the tree it aims into.
NodeDtoList NodeDtoList::from_nodes(domain::NodeList nodes) {
  NodeDtoList result;
  std::vector<std::pair<domain::Node*, NodeDto*>> pending;
  open_list(nodes, result, pending);
  convert_subtrees(pending);
  return result;
}

wire::WriteResult NodeDtoList::serialize(std::string& out) const {
  wire::Rollback rollback(out);
  if (auto written = write_list(out, *this); !written)
    return written;
  return rollback.commit();
}

// Runs the same template as NodeDtoList::serialize, with type_of bridging the one field whose name
// differs. A change to the node format therefore reaches both outputs.
wire::WriteResult write_stored_nodes(std::string& out, const domain::NodeList& nodes) {
  wire::Rollback rollback(out);
  if (auto written = write_list(out, nodes); !written)
    return written;
  return rollback.commit();
}

NodeDto NodeDto::from_node(domain::Node node) {
  NodeDto result;
  take_head(node, result);
  // The child list is still whole at this point, since take_head skips it.
  result.children = NodeDtoList::from_nodes(std::move(node.children));
  return result;
}

wire::WriteResult NodeDto::serialize(std::string& out) const {
  wire::Rollback rollback(out);
  if (auto written = write_node(out, *this); !written)
    return written;
  return rollback.commit();
}

ProjectDto ProjectDto::from_project(domain::Project project) {
  return ProjectDto{
      .id = std::move(project.id),
      .name = std::move(project.name),
      .image_data_url = std::move(project.image_data_url),
      .deadline_id = std::move(project.deadline_id),
      .sections = std::move(project.sections),
      .nodes = NodeDtoList::from_nodes(std::move(project.nodes)),
      .created_at = project.created_at,
      .updated_at = project.updated_at,
  };
}

wire::WriteResult ProjectDto::serialize(std::string& out) const {
  wire::Rollback rollback(out);
  wire::ObjectWriter object(out);
  wire::write_text(object, "id", id);
  wire::write_text(object, "name", name);
  // This field is a plain string, so empty stands for absent. The deadline below is an optional,
  // and there an empty but present value is written.
  if (!image_data_url.empty()) {
    wire::write_text(object, "imageDataUrl", image_data_url);
  }
  if (deadline_id) {
    wire::write_text(object, "deadlineId", *deadline_id);
  }
  object.key("sections");
  // The key is written in both cases: null for absent sections, [] for a present but empty list.
  if (sections) {
    wire::write_string_list(out, *sections);
  } else {
    out.append("null");
  }
  // Nodes come before the two times here, whereas wiki pages and meeting notes put them last.
  if (auto written = write_nodes_field(object, nodes); !written)
    return written;
  if (auto written = wire::write_time_field(object, "createdAt", created_at); !written)
    return written;
  if (auto written = wire::write_time_field(object, "updatedAt", updated_at); !written)
    return written;
  object.end();
  return rollback.commit();
}

WikiPageDto WikiPageDto::from_wiki_page(domain::WikiPage page) {
  return WikiPageDto{
      .id = std::move(page.id),
      .project_id = std::move(page.project_id),
      .parent_page_id = std::move(page.parent_page_id),
      .title = std::move(page.title),
      .position = page.position,
      .created_at = page.created_at,
      .updated_at = page.updated_at,
      .nodes = NodeDtoList::from_nodes(std::move(page.nodes)),
  };
}

wire::WriteResult WikiPageDto::serialize(std::string& out) const {
  // Shares its writer with SharedWikiPage, which keeps the two outputs identical.
  return write_page(out, *this);
}

wire::WriteResult SharedWikiPage::serialize(std::string& out) const {
  // Reads the stored page in place through the shared pointer, which must be set.
  return write_page(out, *page);
}

MeetingNoteDto MeetingNoteDto::from_meeting_note(domain::MeetingNote note) {
  return MeetingNoteDto{
      .id = std::move(note.id),
      .project_id = std::move(note.project_id),
      .title = std::move(note.title),
      .date = note.date,
      .created_at = note.created_at,
      .updated_at = note.updated_at,
      .nodes = NodeDtoList::from_nodes(std::move(note.nodes)),
  };
}

wire::WriteResult MeetingNoteDto::serialize(std::string& out) const {
  wire::Rollback rollback(out);
  wire::ObjectWriter object(out);
  wire::write_text(object, "id", id);
  wire::write_text(object, "projectId", project_id);
  wire::write_text(object, "title", title);
  // The date is a full time with an offset, not a bare calendar day, so it can fail like the other
  // two times.
  if (auto written = wire::write_time_field(object, "date", date); !written)
    return written;
  if (auto written = wire::write_time_field(object, "createdAt", created_at); !written)
    return written;
  if (auto written = wire::write_time_field(object, "updatedAt", updated_at); !written)
    return written;
  if (auto written = write_nodes_field(object, nodes); !written)
    return written;
  object.end();
  return rollback.commit();
}

NodeDefinitionDto NodeDefinitionDto::from_node_definition(
    const service::nodes::NodeDefinition& definition) {
  return NodeDefinitionDto{
      .node_type = definition.type,
      .label = definition.label,
      .icon = definition.icon,
      .context_types = definition.context_types,
      .allowed_children = definition.allowed_children,
      .default_content = definition.default_content,
  };
}

// Needs no rollback, as none of the writers used here reports a failure and there is no early
// return.
wire::WriteResult NodeDefinitionDto::serialize(std::string& out) const {
  wire::ObjectWriter object(out);
  wire::write_text(object, "type", node_type);
  wire::write_text(object, "label", label);
  wire::write_text(object, "icon", icon);
  object.key("contextTypes");
  if (context_types) {
    wire::write_string_list(out, *context_types);
  } else {
    out.append("null");
  }
  object.key("allowedChildren");
  wire::write_string_list(out, allowed_children);
  object.key("defaultContent");
  // The defaults are a plain map without an absent state, so an empty one is written as {} and
  // null cannot occur.
  wire::write_go_any_map(out, default_content);
  object.end();
  return {};
}

ActorDto ActorDto::from_actor(domain::Actor actor) {
  return ActorDto{
      .id = std::move(actor.id),
      .project_id = std::move(actor.project_id),
      .name = std::move(actor.name),
      .last_name = std::move(actor.last_name),
      .attributes = std::move(actor.attributes),
      .created_at = actor.created_at,
      .updated_at = actor.updated_at,
  };
}

wire::WriteResult ActorDto::serialize(std::string& out) const {
  wire::Rollback rollback(out);
  wire::ObjectWriter object(out);
  wire::write_text(object, "id", id);
  wire::write_text(object, "projectId", project_id);
  wire::write_text(object, "name", name);
  wire::write_text(object, "lastName", last_name);
  object.key("attributes");
  // Uses the same writer as node content, so absent attributes become null and an empty map
  // becomes {}.
  wire::write_content_map(out, attributes);
  if (auto written = wire::write_time_field(object, "createdAt", created_at); !written)
    return written;
  if (auto written = wire::write_time_field(object, "updatedAt", updated_at); !written)
    return written;
  object.end();
  return rollback.commit();
}

}  // namespace dto::content
