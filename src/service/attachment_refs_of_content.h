#pragma once
// Keeping the attachment store's references in step with the content that embeds attachments:
// the embeds of block content and of message bodies, and the references to add and remove when
// such content changes. Failures of the attachment store never fail the content change: each is
// one line on standard error ("attachments: AddReference {id}: {error}" or
// "attachments: RemoveReference {id}: {error}") and the next id is still tried.

#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json/content_map.h"
#include "json/go_any.h"
#include "service/attachment_references.h"
#include "service/context_type.h"
#include "store/records.h"

namespace service::nodes {

// True for the four block types whose content may embed attachments (wiki, meeting, task and
// project content groups; not the stand-up's). Pure.
bool is_content_group(std::string_view node_type);

// The attachment id of one embed object: its "attrs" object's non-empty text "attachmentId".
// Pure.
std::optional<std::string> attachment_id_of(const gocompat::json::GoAnyMap& object);

// The ids embedded below `start`: objects whose "type" is `wanted_type`, found depth first in
// document order, descending only through arrays under `child_key` (also below an embed).
// Repeats kept. Non-recursive. Pure.
std::vector<std::string> embed_walk(const gocompat::json::GoAnyArray& start,
                                    std::string_view child_key, std::string_view wanted_type);

// The attachment ids embedded in a block content's "nodes" (children under "children"). Pure.
std::set<std::string, std::less<>> content_embeds(const gocompat::json::ContentMap& content);

// The ids embedded in `second` and not in `first`, in ascending byte order. Pure.
std::vector<std::string> content_embed_ids(const gocompat::json::ContentMap& first,
                                           const gocompat::json::ContentMap& second);

// The ids embedded in any content-group node of `nodes` other than the one with index `except`:
// what the owner still shows when one block changes. Absent entries embed nothing. Pure.
std::set<std::string, std::less<>> embeds_of_other_blocks(const domain::NodeList& nodes,
                                                          std::size_t except);

// After one block's content went from `old_content` to `new_content`: adds a reference for each
// id newly embedded, then removes the reference of each id no longer embedded by this block,
// except the ids in `still_embedded` (other blocks of the same owner still show them: the
// reference is per owner, and its removal could delete their file). Ascending order each; no
// call for an id embedded in both. Never fails.
void sync_embed_refs(AttachmentReferences& references,
                     const gocompat::json::ContentMap& old_content,
                     const gocompat::json::ContentMap& new_content, ContextType context_type,
                     std::string_view context_id,
                     const std::set<std::string, std::less<>>& still_embedded = {});

}  // namespace service::nodes

namespace service::threads {

// The attachment ids a message body embeds, in document order with repeats: the body must be a
// JSON object with a "content" array of elements ("type" "attachmentEmbed", children under
// "content"). Anything else, plain text included, embeds nothing. Pure.
std::vector<std::string> message_embed_ids(std::string_view body);

// Adds, respectively removes, one reference per id in the order given. Never fail.
void add_embed_refs(AttachmentReferences& references, std::span<const std::string> ids,
                    ContextType context_type, std::string_view context_id);
void remove_embed_refs(AttachmentReferences& references, std::span<const std::string> ids,
                       ContextType context_type, std::string_view context_id);

}  // namespace service::threads
