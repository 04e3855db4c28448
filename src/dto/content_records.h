#pragma once
// The wire records of the content area: projects, nodes with their subtrees, wiki pages, meeting
// notes, node-type definitions and actors, each converted from its stored record by moving every
// field over unchanged (absent stays absent, an empty map stays empty, a null node entry stays
// null) and written as one compact JSON object with the keys in declared order. Plain values;
// conversions and writers touch only what they are handed.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dto/wire_writer.h"
#include "json/content_map.h"
#include "json/go_any.h"
#include "json/go_time.h"
#include "service/node_types.h"
#include "store/records.h"

namespace dto::content {

struct NodeDto;

// A list of node entries in which an entry may be null; written with `null` in its place. Its
// destructor takes deep trees apart with a work list, so no depth exhausts the stack.
class NodeDtoList : public std::vector<std::optional<NodeDto>> {
 public:
  using Base = std::vector<std::optional<NodeDto>>;
  using Base::Base;
  NodeDtoList() = default;
  NodeDtoList(const NodeDtoList&) = default;
  NodeDtoList(NodeDtoList&&) noexcept = default;
  NodeDtoList& operator=(const NodeDtoList&) = default;
  NodeDtoList& operator=(NodeDtoList&&) noexcept = default;
  ~NodeDtoList();

  // Converts a stored node list entry by entry, in order, at every depth, without recursion.
  static NodeDtoList from_nodes(domain::NodeList nodes);

  // Appends `[`, each entry (`null` or the node object), `,` between, `]`. Fails only on a time
  // of some node that has no RFC 3339 text; nothing of the list stays in `out` then.
  wire::WriteResult serialize(std::string& out) const;
};

// Keys: id, type, parentId (left out when absent), contextId, contextType, content (null when
// absent), position, actorId (left out when absent), createdAt, updatedAt, children (left out
// when empty).
struct NodeDto {
  std::string id{};
  std::string node_type{};
  std::optional<std::string> parent_id{};
  std::string context_id{};
  std::string context_type{};
  gocompat::json::ContentMap content{};
  std::int64_t position = 0;
  std::optional<std::string> actor_id{};
  gocompat::json::GoTime created_at{};
  gocompat::json::GoTime updated_at{};
  NodeDtoList children{};

  // Takes the node and its whole subtree over. Iterative.
  static NodeDto from_node(domain::Node node);
  // Appends the node's object with its subtree. Iterative. Fails only on a time without RFC 3339
  // text (in this node or below), leaving nothing of the node in `out`.
  wire::WriteResult serialize(std::string& out) const;

  friend bool operator==(const NodeDto&, const NodeDto&) = default;
};

// Appends a stored node list as NodeDtoList::serialize appends the same list converted, byte for
// byte, without converting it; fails alike, leaving nothing of the list in `out`.
wire::WriteResult write_stored_nodes(std::string& out, const domain::NodeList& nodes);

// Keys: id, name, imageDataUrl (left out when empty), deadlineId (left out when absent),
// sections (null when absent), nodes (left out when empty), createdAt, updatedAt.
struct ProjectDto {
  std::string id{};
  std::string name{};
  std::string image_data_url{};
  std::optional<std::string> deadline_id{};
  std::optional<std::vector<std::string>> sections{};
  NodeDtoList nodes{};
  gocompat::json::GoTime created_at{};
  gocompat::json::GoTime updated_at{};

  static ProjectDto from_project(domain::Project project);
  wire::WriteResult serialize(std::string& out) const;
};

// Keys: id, projectId, parentPageId (left out when absent), title, position, createdAt,
// updatedAt, nodes (left out when empty).
struct WikiPageDto {
  std::string id{};
  std::string project_id{};
  std::optional<std::string> parent_page_id{};
  std::string title{};
  std::int64_t position = 0;
  gocompat::json::GoTime created_at{};
  gocompat::json::GoTime updated_at{};
  NodeDtoList nodes{};

  static WikiPageDto from_wiki_page(domain::WikiPage page);
  wire::WriteResult serialize(std::string& out) const;
};

// A stored page answered as WikiPageDto is, byte for byte, without being converted or copied:
// for lists of whole pages, whose node trees are the bulk of the answer. `page` is never null.
struct SharedWikiPage {
  std::shared_ptr<const domain::WikiPage> page;

  wire::WriteResult serialize(std::string& out) const;
};

// Keys: id, projectId, title, date, createdAt, updatedAt, nodes (left out when empty).
struct MeetingNoteDto {
  std::string id{};
  std::string project_id{};
  std::string title{};
  gocompat::json::GoTime date{};
  gocompat::json::GoTime created_at{};
  gocompat::json::GoTime updated_at{};
  NodeDtoList nodes{};

  static MeetingNoteDto from_meeting_note(domain::MeetingNote note);
  wire::WriteResult serialize(std::string& out) const;
};

// Keys: type, label, icon, contextTypes (null when absent), allowedChildren, defaultContent.
struct NodeDefinitionDto {
  std::string node_type{};
  std::string label{};
  std::string icon{};
  std::optional<std::vector<std::string>> context_types{};
  std::vector<std::string> allowed_children{};
  gocompat::json::GoAnyMap default_content{};

  // Copies the entry: the table is shared and lives until the program ends.
  static NodeDefinitionDto from_node_definition(const service::nodes::NodeDefinition& definition);
  // Never fails (no times, every text writable).
  wire::WriteResult serialize(std::string& out) const;
};

// Keys: id, projectId, name, lastName, attributes (null when absent), createdAt, updatedAt.
struct ActorDto {
  std::string id{};
  std::string project_id{};
  std::string name{};
  std::string last_name{};
  gocompat::json::ContentMap attributes{};
  gocompat::json::GoTime created_at{};
  gocompat::json::GoTime updated_at{};

  static ActorDto from_actor(domain::Actor actor);
  wire::WriteResult serialize(std::string& out) const;
};

}  // namespace dto::content
