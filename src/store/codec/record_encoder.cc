/*
 * Each encoder opens one struct on `out`, hands the resulting Compound from step to step and
 * closes it after the last key. The Compound carries the separator state, so the order of the
 * calls is the order of the keys in the text. ORDELIN_WRITE tests each step's result and returns
 * the first failure straight out of the encoder, so later keys and the closing step are skipped.
 * Fields that may be left out are tested before their step; the others are written whatever they
 * hold.
 */
#include "store/codec/record_encoder.h"

#include "store/codec/field_writer.h"

// Every encoder lists its record's fields in declaration order. A field the table leaves out
// when absent or empty is tested here, before its step, so that skipping it touches neither
// the output nor the separator state.

#define ORDELIN_WRITE(step)                         \
  do {                                              \
    if (WriteResult written_ = (step); !written_) { \
      return written_;                              \
    }                                               \
  } while (false)

namespace store::codec {

namespace ser = gocompat::json::ser;
using namespace field;

namespace project {
// Writes at most eight keys and at least five: `imageDataUrl`, `deadlineId` and `nodes` can drop
// out, the rest cannot.
WriteResult encode(const domain::Project& r, std::string& out) {
  ser::Compound s = ser::begin_struct(out);
  ORDELIN_WRITE(encode_string(s, "id", r.id));
  ORDELIN_WRITE(encode_string(s, "name", r.name));
  // An empty string counts as no image, so the text does not tell the two apart. Reading it back
  // finds no key and leaves the member at its default.
  if (!r.image_data_url.empty()) {
    ORDELIN_WRITE(encode_string(s, "imageDataUrl", r.image_data_url));
  }
  // The test is for presence, not content: an optional that holds an empty string still goes to
  // the step, and only one without a value is skipped.
  if (r.deadline_id.has_value()) {
    ORDELIN_WRITE(encode_opt_string(s, "deadlineId", r.deadline_id));
  }
  // Unlike the optional above, this one is passed on untested. The key is therefore not left out
  // here, and how an absent list looks is up to the step.
  ORDELIN_WRITE(encode_opt_string_list(s, "sections", r.sections));
  if (!r.nodes.empty()) {
    ORDELIN_WRITE(encode_nodes(s, "nodes", r.nodes));
  }
  // Time steps can fail. With a `created_at` in the year 10000 the encoder returns here, and `out`
  // keeps the keys from `id` onwards without `updatedAt` or the closing step.
  ORDELIN_WRITE(encode_time(s, "createdAt", r.created_at));
  ORDELIN_WRITE(encode_time(s, "updatedAt", r.updated_at));
  // Reached only when no step has failed, so a closed object means that all its keys were written.
  ser::end_struct(s);
  return {};
}
}  // namespace project

namespace actor {
// No field is tested, so every actor has the same seven keys.
WriteResult encode(const domain::Actor& r, std::string& out) {
  ser::Compound s = ser::begin_struct(out);
  ORDELIN_WRITE(encode_string(s, "id", r.id));
  ORDELIN_WRITE(encode_string(s, "projectId", r.project_id));
  ORDELIN_WRITE(encode_string(s, "name", r.name));
  ORDELIN_WRITE(encode_string(s, "lastName", r.last_name));
  // An empty map still gets its key here, whereas a Task leaves out an empty `attributes`. The two
  // also use different steps, so neither line can be copied to the other.
  ORDELIN_WRITE(encode_content_map(s, "attributes", r.attributes));
  ORDELIN_WRITE(encode_time(s, "createdAt", r.created_at));
  ORDELIN_WRITE(encode_time(s, "updatedAt", r.updated_at));
  ser::end_struct(s);
  return {};
}
}  // namespace actor

namespace wiki_page {
// `nodes` comes after the two timestamps here, but before them in a Project or a Standup. The
// order belongs to the stored text, so lining the encoders up with each other would change the
// files.
WriteResult encode(const domain::WikiPage& r, std::string& out) {
  ser::Compound s = ser::begin_struct(out);
  ORDELIN_WRITE(encode_string(s, "id", r.id));
  ORDELIN_WRITE(encode_string(s, "projectId", r.project_id));
  if (r.parent_page_id.has_value()) {
    ORDELIN_WRITE(encode_opt_string(s, "parentPageId", r.parent_page_id));
  }
  ORDELIN_WRITE(encode_string(s, "title", r.title));
  // Written by the integer step, so zero is a position like any other and keeps its key. A Task's
  // position goes through the floating-point step instead.
  ORDELIN_WRITE(encode_int(s, "position", r.position));
  ORDELIN_WRITE(encode_time(s, "createdAt", r.created_at));
  ORDELIN_WRITE(encode_time(s, "updatedAt", r.updated_at));
  if (!r.nodes.empty()) {
    ORDELIN_WRITE(encode_nodes(s, "nodes", r.nodes));
  }
  ser::end_struct(s);
  return {};
}
}  // namespace wiki_page

namespace meeting_note {
// The first six keys are written for every note; only `nodes`, at the end, depends on the content.
WriteResult encode(const domain::MeetingNote& r, std::string& out) {
  ser::Compound s = ser::begin_struct(out);
  ORDELIN_WRITE(encode_string(s, "id", r.id));
  ORDELIN_WRITE(encode_string(s, "projectId", r.project_id));
  ORDELIN_WRITE(encode_string(s, "title", r.title));
  // The meeting's date is an instant written by the same step as the timestamps, with the same
  // range limit, and not a bare day as in a Standup.
  ORDELIN_WRITE(encode_time(s, "date", r.date));
  ORDELIN_WRITE(encode_time(s, "createdAt", r.created_at));
  ORDELIN_WRITE(encode_time(s, "updatedAt", r.updated_at));
  if (!r.nodes.empty()) {
    ORDELIN_WRITE(encode_nodes(s, "nodes", r.nodes));
  }
  ser::end_struct(s);
  return {};
}
}  // namespace meeting_note

namespace standup {
WriteResult encode(const domain::Standup& r, std::string& out) {
  ser::Compound s = ser::begin_struct(out);
  ORDELIN_WRITE(encode_string(s, "id", r.id));
  ORDELIN_WRITE(encode_string(s, "projectId", r.project_id));
  // The day has a step of its own, separate from both the time step and the plain string step,
  // although its decoder row reads it as a plain string.
  ORDELIN_WRITE(encode_day(s, "day", r.day));
  if (!r.nodes.empty()) {
    ORDELIN_WRITE(encode_nodes(s, "nodes", r.nodes));
  }
  ORDELIN_WRITE(encode_time(s, "createdAt", r.created_at));
  ORDELIN_WRITE(encode_time(s, "updatedAt", r.updated_at));
  ser::end_struct(s);
  return {};
}
}  // namespace standup

namespace topic {
// Eleven keys at most. Three can drop out: `descriptionNodes`, `nodes` and `links`.
WriteResult encode(const domain::Topic& r, std::string& out) {
  ser::Compound s = ser::begin_struct(out);
  ORDELIN_WRITE(encode_string(s, "id", r.id));
  ORDELIN_WRITE(encode_string(s, "projectId", r.project_id));
  ORDELIN_WRITE(encode_string(s, "name", r.name));
  ORDELIN_WRITE(encode_string(s, "description", r.description));
  // Two cases are left out: no value at all, and a value whose text is empty. The presence test
  // must come first, because `->` on an empty optional is undefined behaviour. Past this test the
  // raw text is written, which is the case that needs the writing scope.
  if (r.description_nodes.has_value() && !r.description_nodes->text.empty()) {
    ORDELIN_WRITE(encode_raw_json(s, "descriptionNodes", r.description_nodes));
  }
  ORDELIN_WRITE(encode_topic_state(s, "state", r.state));
  ORDELIN_WRITE(encode_string(s, "resolution", r.resolution));
  if (!r.nodes.empty()) {
    ORDELIN_WRITE(encode_nodes(s, "nodes", r.nodes));
  }
  ORDELIN_WRITE(encode_time(s, "createdAt", r.created_at));
  ORDELIN_WRITE(encode_time(s, "updatedAt", r.updated_at));
  // The links follow the timestamps, so a topic without links ends with `updatedAt`.
  if (!r.links.empty()) {
    ORDELIN_WRITE(encode_topic_links(s, "links", r.links));
  }
  ser::end_struct(s);
  return {};
}
}  // namespace topic

namespace topic_link {
WriteResult encode(const domain::TopicLink& r, std::string& out) {
  ser::Compound s = ser::begin_struct(out);
  ORDELIN_WRITE(encode_string(s, "id", r.id));
  ORDELIN_WRITE(encode_string(s, "topicId", r.topic_id));
  ORDELIN_WRITE(encode_string(s, "resourceId", r.resource_id));
  // The type has its own step, unlike the plain strings around it, so it can fail or be written by
  // other rules than they are.
  ORDELIN_WRITE(encode_resource_type(s, "resourceType", r.resource_type));
  ORDELIN_WRITE(encode_string(s, "resourceTitle", r.resource_title));
  ser::end_struct(s);
  return {};
}
}  // namespace topic_link

namespace thread {
// All four keys are written for every thread, and `createdAt` is its only time.
WriteResult encode(const domain::Thread& r, std::string& out) {
  ser::Compound s = ser::begin_struct(out);
  ORDELIN_WRITE(encode_string(s, "id", r.id));
  ORDELIN_WRITE(encode_string(s, "topicId", r.topic_id));
  ORDELIN_WRITE(encode_string(s, "name", r.name));
  ORDELIN_WRITE(encode_time(s, "createdAt", r.created_at));
  ser::end_struct(s);
  return {};
}
}  // namespace thread

namespace message {
WriteResult encode(const domain::Message& r, std::string& out) {
  ser::Compound s = ser::begin_struct(out);
  ORDELIN_WRITE(encode_string(s, "id", r.id));
  ORDELIN_WRITE(encode_string(s, "threadId", r.thread_id));
  ORDELIN_WRITE(encode_string(s, "body", r.body));
  // A message without an author has four keys instead of five; `createdAt` then follows `body`
  // directly.
  if (r.author.has_value()) {
    ORDELIN_WRITE(encode_opt_string(s, "author", r.author));
  }
  ORDELIN_WRITE(encode_time(s, "createdAt", r.created_at));
  ser::end_struct(s);
  return {};
}
}  // namespace message

namespace deadline {
WriteResult encode(const domain::Deadline& r, std::string& out) {
  ser::Compound s = ser::begin_struct(out);
  ORDELIN_WRITE(encode_string(s, "id", r.id));
  ORDELIN_WRITE(encode_string(s, "projectId", r.project_id));
  ORDELIN_WRITE(encode_string(s, "name", r.name));
  ORDELIN_WRITE(encode_time(s, "date", r.date));
  ORDELIN_WRITE(encode_string(s, "description", r.description));
  // A false flag is written too, so a reader finds the key in both states.
  ORDELIN_WRITE(encode_bool(s, "done", r.done));
  ORDELIN_WRITE(encode_time(s, "createdAt", r.created_at));
  ser::end_struct(s);
  return {};
}
}  // namespace deadline

namespace reminder {
// The four optional fields are tested one by one, and none implies another. With only `node_id`
// set the keys are `id`, `nodeId`, `message`, `triggerAt`, `dismissed` and `createdAt`: the five
// fixed ones plus one.
WriteResult encode(const domain::Reminder& r, std::string& out) {
  ser::Compound s = ser::begin_struct(out);
  ORDELIN_WRITE(encode_string(s, "id", r.id));
  if (r.project_id.has_value()) {
    ORDELIN_WRITE(encode_opt_string(s, "projectId", r.project_id));
  }
  if (r.node_id.has_value()) {
    ORDELIN_WRITE(encode_opt_string(s, "nodeId", r.node_id));
  }
  if (r.context_id.has_value()) {
    ORDELIN_WRITE(encode_opt_string(s, "contextId", r.context_id));
  }
  // This needs the context type step, while a Task writes the key of the same name with the
  // optional string step.
  if (r.context_type.has_value()) {
    ORDELIN_WRITE(encode_opt_context_type(s, "contextType", r.context_type));
  }
  ORDELIN_WRITE(encode_string(s, "message", r.message));
  ORDELIN_WRITE(encode_time(s, "triggerAt", r.trigger_at));
  ORDELIN_WRITE(encode_bool(s, "dismissed", r.dismissed));
  ORDELIN_WRITE(encode_time(s, "createdAt", r.created_at));
  ser::end_struct(s);
  return {};
}
}  // namespace reminder

namespace task {
// Seven of the nineteen keys are written for every task: `id`, `projectId`, `priority`, `title`,
// `position`, `createdAt` and `updatedAt`. The other twelve depend on a test for presence or
// emptiness.
WriteResult encode(const domain::Task& r, std::string& out) {
  ser::Compound s = ser::begin_struct(out);
  ORDELIN_WRITE(encode_string(s, "id", r.id));
  ORDELIN_WRITE(encode_string(s, "projectId", r.project_id));
  if (r.deadline_id.has_value()) {
    ORDELIN_WRITE(encode_opt_string(s, "deadlineId", r.deadline_id));
  }
  if (r.node_id.has_value()) {
    ORDELIN_WRITE(encode_opt_string(s, "nodeId", r.node_id));
  }
  if (r.context_id.has_value()) {
    ORDELIN_WRITE(encode_opt_string(s, "contextId", r.context_id));
  }
  if (r.context_type.has_value()) {
    ORDELIN_WRITE(encode_opt_string(s, "contextType", r.context_type));
  }
  if (r.group_id.has_value()) {
    ORDELIN_WRITE(encode_opt_string(s, "groupId", r.group_id));
  }
  if (r.status_id.has_value()) {
    ORDELIN_WRITE(encode_opt_string(s, "statusId", r.status_id));
  }
  ORDELIN_WRITE(encode_priority(s, "priority", r.priority));
  // A task that depends on nothing has no key, rather than an empty list.
  if (!r.depends_on.empty()) {
    ORDELIN_WRITE(encode_string_list(s, "dependsOn", r.depends_on));
  }
  ORDELIN_WRITE(encode_string(s, "title", r.title));
  // The position is a floating-point number, so this step can fail: a NaN or an infinity ends the
  // encoding and the task is not written.
  ORDELIN_WRITE(encode_float(s, "position", r.position));
  if (!r.checklist.empty()) {
    ORDELIN_WRITE(encode_checklist(s, "checklist", r.checklist));
  }
  if (r.started_at.has_value()) {
    ORDELIN_WRITE(encode_opt_time(s, "startedAt", r.started_at));
  }
  if (r.done_at.has_value()) {
    ORDELIN_WRITE(encode_opt_time(s, "doneAt", r.done_at));
  }
  // Emptiness is tested on the map itself, so an entry with any value, even a null one, is enough
  // to write the key.
  if (!r.attributes.empty()) {
    ORDELIN_WRITE(encode_attributes(s, "attributes", r.attributes));
  }
  if (!r.nodes.empty()) {
    ORDELIN_WRITE(encode_nodes(s, "nodes", r.nodes));
  }
  ORDELIN_WRITE(encode_time(s, "createdAt", r.created_at));
  ORDELIN_WRITE(encode_time(s, "updatedAt", r.updated_at));
  ser::end_struct(s);
  return {};
}
}  // namespace task

namespace checklist_item {
// An item has no optional part, so its three keys are written each time.
WriteResult encode(const domain::ChecklistItem& r, std::string& out) {
  ser::Compound s = ser::begin_struct(out);
  ORDELIN_WRITE(encode_string(s, "id", r.id));
  ORDELIN_WRITE(encode_string(s, "text", r.text));
  ORDELIN_WRITE(encode_bool(s, "done", r.done));
  ser::end_struct(s);
  return {};
}
}  // namespace checklist_item

namespace status {
WriteResult encode(const domain::Status& r, std::string& out) {
  ser::Compound s = ser::begin_struct(out);
  ORDELIN_WRITE(encode_string(s, "id", r.id));
  ORDELIN_WRITE(encode_string(s, "name", r.name));
  ser::end_struct(s);
  return {};
}
}  // namespace status

namespace task_group {
WriteResult encode(const domain::TaskGroup& r, std::string& out) {
  ser::Compound s = ser::begin_struct(out);
  ORDELIN_WRITE(encode_string(s, "id", r.id));
  ORDELIN_WRITE(encode_string(s, "projectId", r.project_id));
  ORDELIN_WRITE(encode_string(s, "name", r.name));
  ser::end_struct(s);
  return {};
}
}  // namespace task_group

namespace node {
// Eight keys are fixed and three can drop out: `parentId`, `actorId` and `children`.
WriteResult encode(const domain::Node& r, std::string& out) {
  ser::Compound s = ser::begin_struct(out);
  ORDELIN_WRITE(encode_string(s, "id", r.id));
  ORDELIN_WRITE(encode_string(s, "type", r.type));
  if (r.parent_id.has_value()) {
    ORDELIN_WRITE(encode_opt_string(s, "parentId", r.parent_id));
  }
  // The context id and type are plain strings here and are written even when empty, unlike the
  // optional pair in a Task or a Reminder.
  ORDELIN_WRITE(encode_string(s, "contextId", r.context_id));
  ORDELIN_WRITE(encode_string(s, "contextType", r.context_type));
  ORDELIN_WRITE(encode_content_map(s, "content", r.content));
  ORDELIN_WRITE(encode_int(s, "position", r.position));
  if (r.actor_id.has_value()) {
    ORDELIN_WRITE(encode_opt_string(s, "actorId", r.actor_id));
  }
  ORDELIN_WRITE(encode_time(s, "createdAt", r.created_at));
  ORDELIN_WRITE(encode_time(s, "updatedAt", r.updated_at));
  // The subtree is written inside its parent, as the last key. A leaf has no `children` key and
  // ends at `updatedAt`.
  if (!r.children.empty()) {
    ORDELIN_WRITE(encode_nodes(s, "children", r.children));
  }
  ser::end_struct(s);
  return {};
}
}  // namespace node

}  // namespace store::codec
