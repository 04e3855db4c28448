// The field tables of the sixteen stored records, from which both their decoders
// (record_decoders.h) and their encoders (record_encoder.h) run. Each table lists the record's
// fields in declaration order, which is the key order of its files; a field that files leave out
// when absent or empty says so in its row.

#include "store/codec/field_writer.h"
#include "store/codec/record_codec.h"
#include "store/codec/record_decoders.h"
#include "store/codec/record_encoder.h"

namespace store::codec {

using namespace value;
using namespace field;

// The rows that many records share.
template <class R>
using Id = Field<"id", &R::id, decode_string, encode_string>;
// Fits a record whose `project_id` is a plain string that is written even when empty. A Reminder,
// whose project is optional, has its own row with the optional steps and Omit::when_absent.
template <class R>
using ProjectId = Field<"projectId", &R::project_id, decode_string, encode_string>;
// There is no omission rule, so an empty name keeps its key. Records that use `title` instead
// spell out that row themselves.
template <class R>
using Name = Field<"name", &R::name, decode_string, encode_string>;
// An empty list is left out on writing, and a missing key leaves the member at its default on
// reading. The row fixes how the field is handled but not where it stands: each table places it in
// its own key order.
template <class R>
using Nodes = Field<"nodes", &R::nodes, decode_node_list, encode_nodes, Omit::when_empty>;
// One row pairs the reading and the writing step for the same member, so a change of the member's
// type must suit both.
template <class R>
using CreatedAt = Field<"createdAt", &R::created_at, decode_go_time, encode_time>;
// Kept apart from CreatedAt because Thread, Message, Deadline and Reminder list a creation time
// but no update time.
template <class R>
using UpdatedAt = Field<"updatedAt", &R::updated_at, decode_go_time, encode_time>;

// One row a line, in key order.
// clang-format off

namespace project {
namespace {
using R = domain::Project;
using Codec = RecordCodec<R,
    Id<R>,
    Name<R>,
    Field<"imageDataUrl", &R::image_data_url, decode_string, encode_string, Omit::when_empty>,
    Field<"deadlineId", &R::deadline_id, decode_opt_string, encode_opt_string, Omit::when_absent>,
    Field<"sections", &R::sections, decode_opt_section_list, encode_opt_string_list>,
    Nodes<R>,
    CreatedAt<R>,
    UpdatedAt<R>>;
}  // namespace
// `Codec` means the alias in the enclosing namespace, so bodies that look alike in each namespace
// run different tables.
Decoded<R> decode(const History& history) {
  return Codec::decode(history);
}
// The rows decide what is left out: `deadlineId` goes when absent and `imageDataUrl` and `nodes`
// when empty, but `sections` has no omission rule and keeps its key.
WriteResult encode(const R& record, std::string& out) {
  return Codec::encode(record, out);
}
}  // namespace project

namespace actor {
namespace {
using R = domain::Actor;
using Codec = RecordCodec<R,
    Id<R>,
    ProjectId<R>,
    Name<R>,
    Field<"lastName", &R::last_name, decode_string, encode_string>,
    Field<"attributes", &R::attributes, decode_content_map, encode_content_map>,
    CreatedAt<R>,
    UpdatedAt<R>>;
}  // namespace
// `attributes` is read by the content map decoder, the one that a Node's `content` uses, and not
// by the decoder of a Task's `attributes`.
Decoded<R> decode(const History& history) {
  return Codec::decode(history);
}
WriteResult encode(const R& record, std::string& out) {
  return Codec::encode(record, out);
}
}  // namespace actor

namespace wiki_page {
namespace {
using R = domain::WikiPage;
using Codec = RecordCodec<R,
    Id<R>,
    ProjectId<R>,
    Field<"parentPageId", &R::parent_page_id, decode_opt_string, encode_opt_string,
          Omit::when_absent>,
    Field<"title", &R::title, decode_string, encode_string>,
    Field<"position", &R::position, decode_int, encode_int>,
    CreatedAt<R>,
    UpdatedAt<R>,
    Nodes<R>>;
}  // namespace
// The order of the rows does not bind the reader. Fields are decoded in the order in which their
// keys first appear in the text, so when two are bad the error is that of the earlier key.
Decoded<R> decode(const History& history) {
  return Codec::decode(history);
}
// Here the order of the rows does matter: moving `Nodes` ahead of the timestamps would move the
// key in each page written from then on.
WriteResult encode(const R& record, std::string& out) {
  return Codec::encode(record, out);
}
}  // namespace wiki_page

namespace meeting_note {
namespace {
using R = domain::MeetingNote;
using Codec = RecordCodec<R,
    Id<R>,
    ProjectId<R>,
    Field<"title", &R::title, decode_string, encode_string>,
    Field<"date", &R::date, decode_go_time, encode_time>,
    CreatedAt<R>,
    UpdatedAt<R>,
    Nodes<R>>;
}  // namespace
// A `date` that cannot be decoded fails the whole note; the fields already filled are dropped with
// the record.
Decoded<R> decode(const History& history) {
  return Codec::decode(history);
}
WriteResult encode(const R& record, std::string& out) {
  return Codec::encode(record, out);
}
}  // namespace meeting_note

namespace standup {
namespace {
using R = domain::Standup;
using Codec = RecordCodec<R,
    Id<R>,
    ProjectId<R>,
    Field<"day", &R::day, decode_string, encode_day>,
    Nodes<R>,
    CreatedAt<R>,
    UpdatedAt<R>>;
}  // namespace
// `day` is taken in by the plain string decoder, so reading applies no rule for days. The row's
// other half, encode_day, comes into play only on writing.
Decoded<R> decode(const History& history) {
  return Codec::decode(history);
}
WriteResult encode(const R& record, std::string& out) {
  return Codec::encode(record, out);
}
}  // namespace standup

namespace topic {
namespace {
using R = domain::Topic;
using Codec = RecordCodec<R,
    Id<R>,
    ProjectId<R>,
    Name<R>,
    Field<"description", &R::description, decode_string, encode_string>,
    Field<"descriptionNodes", &R::description_nodes, decode_raw_json, encode_raw_json,
          Omit::when_empty>,
    Field<"state", &R::state, decode_string, encode_topic_state>,
    Field<"resolution", &R::resolution, decode_string, encode_string>,
    Nodes<R>,
    CreatedAt<R>,
    UpdatedAt<R>,
    Field<"links", &R::links, decode_topic_link_list, encode_topic_links, Omit::when_empty>>;
}  // namespace
// `state` is read as a plain string and written by a step of its own, so the two directions need
// not accept the same values. `descriptionNodes` is read by the raw JSON decoder, not as a node
// list like `nodes`.
Decoded<R> decode(const History& history) {
  return Codec::decode(history);
}
// `descriptionNodes` is optional yet uses when_empty, so that a value with empty text is left out
// as well as an absent one. When it is written, the caller must have entered a writing scope.
WriteResult encode(const R& record, std::string& out) {
  return Codec::encode(record, out);
}
}  // namespace topic

namespace topic_link {
namespace {
using R = domain::TopicLink;
using Codec = RecordCodec<R,
    Id<R>,
    Field<"topicId", &R::topic_id, decode_string, encode_string>,
    Field<"resourceId", &R::resource_id, decode_string, encode_string>,
    Field<"resourceType", &R::resource_type, decode_string, encode_resource_type>,
    Field<"resourceTitle", &R::resource_title, decode_string, encode_string>>;
}  // namespace
// Like `state` in a Topic, `resourceType` is read as any string; its special step is on the
// writing side only.
Decoded<R> decode(const History& history) {
  return Codec::decode(history);
}
WriteResult encode(const R& record, std::string& out) {
  return Codec::encode(record, out);
}
}  // namespace topic_link

namespace thread {
namespace {
using R = domain::Thread;
using Codec = RecordCodec<R,
    Id<R>,
    Field<"topicId", &R::topic_id, decode_string, encode_string>,
    Name<R>,
    CreatedAt<R>>;
}  // namespace
// A key that appears twice does not run its step twice. Both values are gathered, in text order,
// into one history, and the field's decoder gets them together.
Decoded<R> decode(const History& history) {
  return Codec::decode(history);
}
WriteResult encode(const R& record, std::string& out) {
  return Codec::encode(record, out);
}
}  // namespace thread

namespace message {
namespace {
using R = domain::Message;
using Codec = RecordCodec<R,
    Id<R>,
    Field<"threadId", &R::thread_id, decode_string, encode_string>,
    Field<"body", &R::body, decode_string, encode_string>,
    Field<"author", &R::author, decode_opt_string, encode_opt_string, Omit::when_absent>,
    CreatedAt<R>>;
}  // namespace
// Without an `author` key no step runs for that member, so it stays as the default record has it.
Decoded<R> decode(const History& history) {
  return Codec::decode(history);
}
// `author` is dropped only when absent; an author that is present but empty still reaches its
// step.
WriteResult encode(const R& record, std::string& out) {
  return Codec::encode(record, out);
}
}  // namespace message

namespace deadline {
namespace {
using R = domain::Deadline;
using Codec = RecordCodec<R,
    Id<R>,
    ProjectId<R>,
    Name<R>,
    Field<"date", &R::date, decode_go_time, encode_time>,
    Field<"description", &R::description, decode_string, encode_string>,
    Field<"done", &R::done, decode_bool, encode_bool>,
    CreatedAt<R>>;
}  // namespace
// A missing `done` is not an error: the member keeps the value of a default record.
Decoded<R> decode(const History& history) {
  return Codec::decode(history);
}
WriteResult encode(const R& record, std::string& out) {
  return Codec::encode(record, out);
}
}  // namespace deadline

namespace reminder {
namespace {
using R = domain::Reminder;
using Codec = RecordCodec<R,
    Id<R>,
    Field<"projectId", &R::project_id, decode_opt_string, encode_opt_string, Omit::when_absent>,
    Field<"nodeId", &R::node_id, decode_opt_string, encode_opt_string, Omit::when_absent>,
    Field<"contextId", &R::context_id, decode_opt_string, encode_opt_string, Omit::when_absent>,
    Field<"contextType", &R::context_type, decode_opt_context_type, encode_opt_context_type,
          Omit::when_absent>,
    Field<"message", &R::message, decode_string, encode_string>,
    Field<"triggerAt", &R::trigger_at, decode_go_time, encode_time>,
    Field<"dismissed", &R::dismissed, decode_bool, encode_bool>,
    CreatedAt<R>>;
}  // namespace
// The four optional rows are independent, so any mix of them can be read; nothing here checks that
// a context id comes with a context type.
Decoded<R> decode(const History& history) {
  return Codec::decode(history);
}
// `contextType` must keep its own pair of steps, since a Task's row of the same name uses the
// optional string steps.
WriteResult encode(const R& record, std::string& out) {
  return Codec::encode(record, out);
}
}  // namespace reminder

namespace task {
namespace {
using R = domain::Task;
using Codec = RecordCodec<R,
    Id<R>,
    ProjectId<R>,
    Field<"deadlineId", &R::deadline_id, decode_opt_string, encode_opt_string, Omit::when_absent>,
    Field<"nodeId", &R::node_id, decode_opt_string, encode_opt_string, Omit::when_absent>,
    Field<"contextId", &R::context_id, decode_opt_string, encode_opt_string, Omit::when_absent>,
    Field<"contextType", &R::context_type, decode_opt_string, encode_opt_string, Omit::when_absent>,
    Field<"groupId", &R::group_id, decode_opt_string, encode_opt_string, Omit::when_absent>,
    Field<"statusId", &R::status_id, decode_opt_string, encode_opt_string, Omit::when_absent>,
    Field<"priority", &R::priority, decode_string, encode_priority>,
    Field<"dependsOn", &R::depends_on, decode_string_list, encode_string_list, Omit::when_empty>,
    Field<"title", &R::title, decode_string, encode_string>,
    Field<"position", &R::position, decode_float, encode_float>,
    Field<"checklist", &R::checklist, decode_checklist, encode_checklist, Omit::when_empty>,
    Field<"startedAt", &R::started_at, decode_opt_time, encode_opt_time, Omit::when_absent>,
    Field<"doneAt", &R::done_at, decode_opt_time, encode_opt_time, Omit::when_absent>,
    Field<"attributes", &R::attributes, decode_go_any_map, encode_attributes, Omit::when_empty>,
    Nodes<R>,
    CreatedAt<R>,
    UpdatedAt<R>>;
}  // namespace
// `position` is read as a floating-point number, unlike the integer in WikiPage and Node.
// `startedAt` and `doneAt` use the optional time decoder, so a task without them differs from one
// that has a time.
Decoded<R> decode(const History& history) {
  return Codec::decode(history);
}
// Twelve of the nineteen rows carry an omission rule: eight when_absent for the optionals and four
// when_empty for the collections other than `nodes`, plus `nodes` itself.
WriteResult encode(const R& record, std::string& out) {
  return Codec::encode(record, out);
}
}  // namespace task

namespace checklist_item {
namespace {
using R = domain::ChecklistItem;
using Codec = RecordCodec<R,
    Id<R>,
    Field<"text", &R::text, decode_string, encode_string>,
    Field<"done", &R::done, decode_bool, encode_bool>>;
}  // namespace
// An item that is null in the text is skipped by the shared decoding steps, which leaves a default
// record instead of an error.
Decoded<R> decode(const History& history) {
  return Codec::decode(history);
}
WriteResult encode(const R& record, std::string& out) {
  return Codec::encode(record, out);
}
}  // namespace checklist_item

namespace status {
namespace {
using R = domain::Status;
using Codec = RecordCodec<R,
    Id<R>,
    Name<R>>;
}  // namespace
// Keys that match no row are ignored. From `{"id":"a","color":"x","name":"b"}` only `id` and
// `name` are decoded.
Decoded<R> decode(const History& history) {
  return Codec::decode(history);
}
WriteResult encode(const R& record, std::string& out) {
  return Codec::encode(record, out);
}
}  // namespace status

namespace task_group {
namespace {
using R = domain::TaskGroup;
using Codec = RecordCodec<R,
    Id<R>,
    ProjectId<R>,
    Name<R>>;
}  // namespace
// None of the three fields is required on reading: an empty object gives a default record.
Decoded<R> decode(const History& history) {
  return Codec::decode(history);
}
WriteResult encode(const R& record, std::string& out) {
  return Codec::encode(record, out);
}
}  // namespace task_group

namespace node {
namespace {
using R = domain::Node;
using Codec = RecordCodec<R,
    Id<R>,
    Field<"type", &R::type, decode_string, encode_string>,
    Field<"parentId", &R::parent_id, decode_opt_string, encode_opt_string, Omit::when_absent>,
    Field<"contextId", &R::context_id, decode_string, encode_string>,
    Field<"contextType", &R::context_type, decode_string, encode_string>,
    Field<"content", &R::content, decode_content_map, encode_content_map>,
    Field<"position", &R::position, decode_int, encode_int>,
    Field<"actorId", &R::actor_id, decode_opt_string, encode_opt_string, Omit::when_absent>,
    CreatedAt<R>,
    UpdatedAt<R>,
    Field<"children", &R::children, decode_node_list, encode_nodes, Omit::when_empty>>;
}  // namespace
// `children` uses the same list decoder as `nodes` in other records, so a tree is read level by
// level; the shared steps run each record body under the stack guard because of such nesting.
Decoded<R> decode(const History& history) {
  return Codec::decode(history);
}
// `children` has the same writing step and omission rule as the shared `Nodes` row, but needs its
// own row because both the key and the member differ.
WriteResult encode(const R& record, std::string& out) {
  return Codec::encode(record, out);
}
}  // namespace node

// clang-format on

}  // namespace store::codec
