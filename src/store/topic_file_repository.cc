/*
 * Stores topics as whole files through the per-project helpers: a list or a create starts from a
 * project id, while the other calls except update search by topic id alone. Links, nodes and
 * description nodes live inside the topic's file, so changing one of them is a read, edit and
 * rewrite of the whole record. Such edits run as callbacks inside the helper, and a failure the
 * callback returns becomes the caller's error.
 */
#include "store/topic_file_repository.h"

#include <utility>

#include "store/per_project_file_repository.h"

namespace store {
namespace {

constexpr std::string_view kFolder = "topics";

// The topic as lists show it: every field but the nodes and the links, which are not copied.
domain::Topic without_nodes_and_links(const domain::Topic& topic) {
  // Fields are named one by one so that nodes and links are never copied. A field added to the
  // topic must be added here too, or lists will show its default value.
  return {.id = topic.id,
          .project_id = topic.project_id,
          .name = topic.name,
          .description = topic.description,
          .description_nodes = topic.description_nodes,
          .state = topic.state,
          .resolution = topic.resolution,
          .nodes = {},
          .created_at = topic.created_at,
          .updated_at = topic.updated_at,
          .links = {}};
}

}  // namespace

StoreResult<std::vector<domain::Topic>> TopicFileRepository::list(
    std::string_view project_id) const {
  // The optional folder policy turns a missing topics folder into an empty list instead of an
  // error.
  return kinds::list_in_project<domain::Topic>(
      kind_, kFolder, project_id, kinds::LoadPolicy::kFolderOptional, without_nodes_and_links);
}

StoreResult<std::vector<domain::Topic>> TopicFileRepository::list_whole(
    std::string_view project_id) const {
  // Shares the folder policy of `list` and differs only in the projection, which here keeps the
  // record whole.
  return kinds::list_in_project<domain::Topic>(kind_, kFolder, project_id,
                                               kinds::LoadPolicy::kFolderOptional,
                                               kinds::whole_record<domain::Topic>);
}

StoreResult<domain::Topic> TopicFileRepository::get(std::string_view id) const {
  return kinds::get_by_id<domain::Topic>(kind_, kFolder, id);
}

StoreResult<domain::Topic> TopicFileRepository::create(domain::Topic topic) const {
  return kinds::create_in_project(kind_, kFolder, std::move(topic));
}

StoreResult<domain::Topic> TopicFileRepository::update(domain::Topic topic) const {
  // The caller's topic is the base of the new record, and the callback overwrites in it what
  // callers may not change. A field not restored here therefore takes the caller's value, even a
  // default one. `stored` is passed by value, so its large parts can be moved out.
  return kinds::update_in_project(kind_, kFolder, std::move(topic),
                                  [](domain::Topic stored, domain::Topic& into) {
                                    into.created_at = stored.created_at;
                                    into.nodes = std::move(stored.nodes);
                                    into.links = std::move(stored.links);
                                    into.description_nodes = std::move(stored.description_nodes);
                                  });
}

StoreResult<domain::NodeList> TopicFileRepository::set_nodes(
    std::string_view id, domain::NodeList nodes,
    std::optional<gocompat::json::GoTime> updated_at) const {
  return kinds::set_nodes_by_id<domain::Topic>(kind_, kFolder, id, std::move(nodes), updated_at);
}

StoreResult<void> TopicFileRepository::add_link(domain::TopicLink link) const {
  // The search key is copied because the callback moves the link, its topic_id included, into the
  // topic.
  const std::string topic_id = link.topic_id;
  auto written =
      kinds::change_by_id<domain::Topic>(kind_, kFolder, topic_id, [&](domain::Topic& topic) {
        // Runs inside the change, so an id is drawn only once the topic has been found, and a
        // generator failure returns before the topic is edited.
        if (auto filled = kinds::fill_id(kind_, link); !filled)
          return filled;
        topic.links.push_back(std::move(link));
        topic.updated_at = kind_.clock()->now();
        return StoreResult<void>();
      });
  if (!written)
    return std::unexpected(std::move(written.error()));
  return {};
}

StoreResult<void> TopicFileRepository::remove_link(std::string_view topic_id,
                                                   std::string_view link_id) const {
  auto written =
      kinds::change_by_id<domain::Topic>(kind_, kFolder, topic_id, [&](domain::Topic& topic) {
        // Erases every match, since add_link may have stored the same id twice. With no match the
        // topic is still stamped and the change still succeeds.
        std::erase_if(topic.links,
                      [&](const domain::TopicLink& link) { return link.id == link_id; });
        topic.updated_at = kind_.clock()->now();
        return StoreResult<void>();
      });
  if (!written)
    return std::unexpected(std::move(written.error()));
  return {};
}

StoreResult<void> TopicFileRepository::set_description_nodes(
    std::string_view id, std::optional<gocompat::json::RawJson> description_nodes) const {
  auto written = kinds::change_by_id<domain::Topic>(kind_, kFolder, id, [&](domain::Topic& topic) {
    // The text is not checked here; malformed JSON is refused only when the topic is encoded for
    // writing.
    topic.description_nodes = std::move(description_nodes);
    topic.updated_at = kind_.clock()->now();
    return StoreResult<void>();
  });
  if (!written)
    return std::unexpected(std::move(written.error()));
  return {};
}

StoreResult<void> TopicFileRepository::remove(std::string_view id) const {
  return kinds::remove_by_id(kind_, kFolder, id);
}

}  // namespace store
