/*
 * Writes one in-memory set through the repositories, each record going from the set into the store
 * by move. The helpers take the set by reference and empty it as they go, so a set serves for one
 * write only. They return at the first error, and write_set passes that error on before the next
 * kind starts. Because create consumes a record, each helper that needs the id afterwards copies
 * it first.
 */
#include "demo/data_set.h"

#include <utility>

#include "demo/content_builders.h"

namespace demo {
namespace {

using store::StoreResult;

// The error of a result, for the early returns below.
template <class T>
std::unexpected<store::StoreError> failure(StoreResult<T>& result) {
  // Moves the error out, so the result is spent afterwards; callers return at once and do not look
  // at it again.
  return std::unexpected(std::move(result.error()));
}

StoreResult<void> write_project(const store::Repositories& store, DataSet& set) {
  // Copied before create takes the project away; set_nodes and get below still need the id.
  const std::string id = set.project.id;
  if (auto created = store.projects().create(std::move(set.project)); !created)
    return failure(created);
  if (auto written = store.projects().set_nodes(id, std::move(set.project_content), std::nullopt);
      !written)
    return failure(written);
  for (domain::Actor& actor : set.actors) {
    if (auto created = store.actors().create(std::move(actor)); !created)
      return failure(created);
  }
  for (domain::Deadline& deadline : set.deadlines) {
    if (auto created = store.deadlines().create(std::move(deadline)); !created)
      return failure(created);
  }
  // A project that cannot be read back merely goes without its deadline link.
  auto stored = store.projects().get(id);
  if (!stored)
    return {};
  // The link goes onto the record read back, since set.project was moved from above. By now the
  // deadlines exist, so the id names a stored record.
  stored->deadline_id = set.project_deadline_id;
  if (auto updated = store.projects().update(std::move(*stored)); !updated)
    return failure(updated);
  return {};
}

StoreResult<void> write_tasks(const store::Repositories& store, DataSet& set) {
  for (DemoTask& demo_task : set.tasks) {
    const std::string id = demo_task.task.id;
    if (auto created = store.tasks().create(std::move(demo_task.task)); !created)
      return failure(created);
    if (!demo_task.content)
      continue;
    // Unlike the project's deadline link, task content is not optional here: a failed read-back
    // ends the set with that error.
    auto stored = store.tasks().get(id);
    if (!stored)
      return failure(stored);
    stored->nodes = std::move(*demo_task.content);
    if (auto updated = store.tasks().update(std::move(*stored)); !updated)
      return failure(updated);
  }
  return {};
}

// Works for any repository with create and set_nodes; wiki pages and meeting notes use it. The
// vector's order is kept, so a parent page is stored before its children.
template <class Repository, class Record>
StoreResult<void> write_with_content(const Repository& repository,
                                     std::vector<WithContent<Record>>& owners) {
  for (WithContent<Record>& owner : owners) {
    const std::string id = owner.record.id;
    if (auto created = repository.create(std::move(owner.record)); !created)
      return failure(created);
    if (auto written = repository.set_nodes(id, std::move(owner.content), std::nullopt); !written)
      return failure(written);
  }
  return {};
}

StoreResult<void> write_topics(const store::Repositories& store, DataSet& set) {
  for (DemoTopic& demo_topic : set.topics) {
    const std::string id = demo_topic.topic.id;
    if (auto created = store.topics().create(std::move(demo_topic.topic)); !created)
      return failure(created);
    // Stays empty when the builder yields no text; set_description_nodes is called either way.
    std::optional<gocompat::json::RawJson> description;
    if (auto text = nodes_to_json_text(std::move(demo_topic.description)))
      description = gocompat::json::RawJson{std::move(*text)};
    if (auto written = store.topics().set_description_nodes(id, std::move(description)); !written)
      return failure(written);
    for (domain::TopicLink& link : demo_topic.links) {
      if (auto added = store.topics().add_link(std::move(link)); !added)
        return failure(added);
    }
  }
  return {};
}

StoreResult<void> write_threads(const store::Repositories& store, DataSet& set) {
  for (DemoThread& demo_thread : set.threads) {
    if (auto created = store.threads().create(std::move(demo_thread.thread)); !created)
      return failure(created);
    for (domain::Message& message : demo_thread.messages) {
      if (auto created = store.messages().create(std::move(message)); !created)
        return failure(created);
    }
  }
  return {};
}

}  // namespace

StoreResult<void> write_set(const store::Repositories& store, DataSet set) {
  if (auto written = write_project(store, set); !written)
    return written;
  if (auto written = write_tasks(store, set); !written)
    return written;
  if (auto written = write_with_content(store.wiki(), set.pages); !written)
    return written;
  if (auto written = write_with_content(store.meetings(), set.meetings); !written)
    return written;
  // Reminders come after the pages and meetings they can name as context, and topics after the
  // records they link to.
  for (domain::Reminder& reminder : set.reminders) {
    if (auto created = store.reminders().create(std::move(reminder)); !created)
      return failure(created);
  }
  if (auto written = write_topics(store, set); !written)
    return written;
  return write_threads(store, set);
}

}  // namespace demo
