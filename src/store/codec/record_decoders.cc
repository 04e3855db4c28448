/*
 * Turns occurrences of the sixteen stored record kinds into typed records by driving one set of
 * generic steps with a constant description per record. In each namespace, kDescription joins the
 * key names to an array of steps, and each step binds a member to the value decoder that reads it.
 * A call to decode goes through decode_record, while decode_on_new_stack enters further in, at
 * decode_record_body. Where a namespace has match_field, it looks a name up in the same key names
 * without decoding. The functions hold no mutable state, so a record's accepted shape is changed
 * in its tables and not in its functions.
 */
#include "store/codec/record_decoders.h"

#include "store/codec/record_decoding.h"

// Each record is described once: its key table and, per field, the value decoder that fills
// its member. The shared steps live in record_decoding.h.

namespace store::codec {

namespace project {
namespace {

using Record = domain::Project;

// A step carries a member and a decoder but no key, so its position is its only tie to
// kFieldNames. All rows share the type FieldStep<Record>, so two swapped rows still compile: with
// rows 0 and 1 exchanged, the value under the id key would land in name. Too many rows for the
// stated size fail to compile, but too few leave value-initialized entries at the end, so a new
// field needs the size raised and a row added together.
constexpr std::array<FieldStep<Record>, 8> kSteps = {
    &field_step<&Record::id, value::decode_string>,
    &field_step<&Record::name, value::decode_string>,
    &field_step<&Record::image_data_url, value::decode_string>,
    &field_step<&Record::deadline_id, value::decode_opt_string>,
    &field_step<&Record::sections, value::decode_opt_section_list>,
    &field_step<&Record::nodes, value::decode_node_list>,
    &field_step<&Record::created_at, value::decode_go_time>,
    &field_step<&Record::updated_at, value::decode_go_time>,
};

// The size is written out again here and has to change together with the size of kSteps and the
// number of names in kFieldNames.
constexpr RecordDescription<Record, 8> kDescription{kFieldNames, kSteps};

}  // namespace

// The full entry point for one project value: the outcome is either a complete record or the first
// error met, so a caller does not receive a half-filled project. The fields argument is handed on
// as given, next to the constant description.
value::Decoded<Record> decode(const History& history, FieldTable fields) {
  return decode_record(kDescription, history, fields);
}

// Enters at decode_record_body with the same description, so whatever decode_record does ahead of
// the body is skipped. The body relies on each non-null occurrence being an object, which the kind
// check in the decode sequence establishes; a caller coming in here must already have that.
value::Decoded<Record> decode_on_new_stack(const History& history, FieldTable fields) {
  return decode_record_body(kDescription, history, fields);
}

// Uses the same kFieldNames that kDescription is built from, so renaming a key in that table
// changes this lookup and the description together.
std::size_t match_field(std::string_view name) {
  return match_field_of(kFieldNames, name);
}

}  // namespace project

namespace actor {
namespace {

using Record = domain::Actor;

// attributes goes through decode_content_map, the decoder that also reads a node's content,
// whereas a task's attributes use decode_go_any_map. The two members share a name but not a
// reading, so a row cannot be copied between the records.
constexpr std::array<FieldStep<Record>, 7> kSteps = {
    &field_step<&Record::id, value::decode_string>,
    &field_step<&Record::project_id, value::decode_string>,
    &field_step<&Record::name, value::decode_string>,
    &field_step<&Record::last_name, value::decode_string>,
    &field_step<&Record::attributes, value::decode_content_map>,
    &field_step<&Record::created_at, value::decode_go_time>,
    &field_step<&Record::updated_at, value::decode_go_time>,
};

constexpr RecordDescription<Record, 7> kDescription{kFieldNames, kSteps};

}  // namespace

// The steps run in the order in which keys first appear in the input, not in table order. If the
// last_name key comes before the id key and both values are bad, the error returned is the one for
// last_name.
value::Decoded<Record> decode(const History& history, FieldTable fields) {
  return decode_record(kDescription, history, fields);
}

value::Decoded<Record> decode_on_new_stack(const History& history, FieldTable fields) {
  return decode_record_body(kDescription, history, fields);
}

std::size_t match_field(std::string_view name) {
  return match_field_of(kFieldNames, name);
}

}  // namespace actor

namespace wiki_page {
namespace {

using Record = domain::WikiPage;

// nodes is the last row here, after both times, while in the standup table it stands before them.
// Row order follows each record's own key table, so a run of rows taken from another record can
// pair keys with the wrong members.
constexpr std::array<FieldStep<Record>, 8> kSteps = {
    &field_step<&Record::id, value::decode_string>,
    &field_step<&Record::project_id, value::decode_string>,
    &field_step<&Record::parent_page_id, value::decode_opt_string>,
    &field_step<&Record::title, value::decode_string>,
    &field_step<&Record::position, value::decode_int>,
    &field_step<&Record::created_at, value::decode_go_time>,
    &field_step<&Record::updated_at, value::decode_go_time>,
    &field_step<&Record::nodes, value::decode_node_list>,
};

constexpr RecordDescription<Record, 8> kDescription{kFieldNames, kSteps};

}  // namespace

// A page without a parent needs no special case: when the parent key does not occur, step 2 is not
// called and parent_page_id keeps the value it has in a zero record.
value::Decoded<Record> decode(const History& history, FieldTable fields) {
  return decode_record(kDescription, history, fields);
}

value::Decoded<Record> decode_on_new_stack(const History& history, FieldTable fields) {
  return decode_record_body(kDescription, history, fields);
}

std::size_t match_field(std::string_view name) {
  return match_field_of(kFieldNames, name);
}

}  // namespace wiki_page

namespace meeting_note {
namespace {

using Record = domain::MeetingNote;

// date is a time in its own right, read by the same decoder as created_at and updated_at. Because
// the three rows are interchangeable to the compiler, only their position keeps the meeting's date
// apart from the bookkeeping times.
constexpr std::array<FieldStep<Record>, 7> kSteps = {
    &field_step<&Record::id, value::decode_string>,
    &field_step<&Record::project_id, value::decode_string>,
    &field_step<&Record::title, value::decode_string>,
    &field_step<&Record::date, value::decode_go_time>,
    &field_step<&Record::created_at, value::decode_go_time>,
    &field_step<&Record::updated_at, value::decode_go_time>,
    &field_step<&Record::nodes, value::decode_node_list>,
};

constexpr RecordDescription<Record, 7> kDescription{kFieldNames, kSteps};

}  // namespace

value::Decoded<Record> decode(const History& history, FieldTable fields) {
  return decode_record(kDescription, history, fields);
}

value::Decoded<Record> decode_on_new_stack(const History& history, FieldTable fields) {
  return decode_record_body(kDescription, history, fields);
}

std::size_t match_field(std::string_view name) {
  return match_field_of(kFieldNames, name);
}

}  // namespace meeting_note

namespace standup {
namespace {

using Record = domain::Standup;

// day is read as plain text, unlike the date of a meeting note or a deadline, which goes through
// decode_go_time. No time parsing is applied to it in this table, so code that uses day gets the
// string from the file.
constexpr std::array<FieldStep<Record>, 6> kSteps = {
    &field_step<&Record::id, value::decode_string>,
    &field_step<&Record::project_id, value::decode_string>,
    &field_step<&Record::day, value::decode_string>,
    &field_step<&Record::nodes, value::decode_node_list>,
    &field_step<&Record::created_at, value::decode_go_time>,
    &field_step<&Record::updated_at, value::decode_go_time>,
};

constexpr RecordDescription<Record, 6> kDescription{kFieldNames, kSteps};

}  // namespace

value::Decoded<Record> decode(const History& history, FieldTable fields) {
  return decode_record(kDescription, history, fields);
}

value::Decoded<Record> decode_on_new_stack(const History& history, FieldTable fields) {
  return decode_record_body(kDescription, history, fields);
}

}  // namespace standup

namespace topic {
namespace {

using Record = domain::Topic;

// Two members hold structured content by different routes: description_nodes is taken as raw JSON,
// while nodes is decoded into a node list. Errors in the shape of a node are therefore a matter
// for the nodes row, not for description_nodes. The plain description is a third, separate member,
// so none of the three fills in for another.
constexpr std::array<FieldStep<Record>, 11> kSteps = {
    &field_step<&Record::id, value::decode_string>,
    &field_step<&Record::project_id, value::decode_string>,
    &field_step<&Record::name, value::decode_string>,
    &field_step<&Record::description, value::decode_string>,
    &field_step<&Record::description_nodes, value::decode_raw_json>,
    &field_step<&Record::state, value::decode_string>,
    &field_step<&Record::resolution, value::decode_string>,
    &field_step<&Record::nodes, value::decode_node_list>,
    &field_step<&Record::created_at, value::decode_go_time>,
    &field_step<&Record::updated_at, value::decode_go_time>,
    &field_step<&Record::links, value::decode_topic_link_list>,
};

constexpr RecordDescription<Record, 11> kDescription{kFieldNames, kSteps};

}  // namespace

value::Decoded<Record> decode(const History& history, FieldTable fields) {
  return decode_record(kDescription, history, fields);
}

value::Decoded<Record> decode_on_new_stack(const History& history, FieldTable fields) {
  return decode_record_body(kDescription, history, fields);
}

std::size_t match_field(std::string_view name) {
  return match_field_of(kFieldNames, name);
}

}  // namespace topic

namespace topic_link {
namespace {

using Record = domain::TopicLink;

// All five rows use decode_string, so neither the compiler nor a decoding error would reveal a
// wrong order. With rows 2 and 3 exchanged, a link would decode without complaint and carry its
// resource type as its resource id.
constexpr std::array<FieldStep<Record>, 5> kSteps = {
    &field_step<&Record::id, value::decode_string>,
    &field_step<&Record::topic_id, value::decode_string>,
    &field_step<&Record::resource_id, value::decode_string>,
    &field_step<&Record::resource_type, value::decode_string>,
    &field_step<&Record::resource_title, value::decode_string>,
};

constexpr RecordDescription<Record, 5> kDescription{kFieldNames, kSteps};

}  // namespace

value::Decoded<Record> decode(const History& history, FieldTable fields) {
  return decode_record(kDescription, history, fields);
}

value::Decoded<Record> decode_on_new_stack(const History& history, FieldTable fields) {
  return decode_record_body(kDescription, history, fields);
}

}  // namespace topic_link

namespace thread {
namespace {

using Record = domain::Thread;

// Only the thread's own data is read here; messages are not a member of this table. The tie runs
// the other way, through the thread_id row of the message table.
constexpr std::array<FieldStep<Record>, 4> kSteps = {
    &field_step<&Record::id, value::decode_string>,
    &field_step<&Record::topic_id, value::decode_string>,
    &field_step<&Record::name, value::decode_string>,
    &field_step<&Record::created_at, value::decode_go_time>,
};

constexpr RecordDescription<Record, 4> kDescription{kFieldNames, kSteps};

}  // namespace

value::Decoded<Record> decode(const History& history, FieldTable fields) {
  return decode_record(kDescription, history, fields);
}

value::Decoded<Record> decode_on_new_stack(const History& history, FieldTable fields) {
  return decode_record_body(kDescription, history, fields);
}

}  // namespace thread

namespace message {
namespace {

using Record = domain::Message;

// author is the one optional member, so a message can be read with no author, while an id or body
// whose key is missing becomes the zero value and raises no error. A check that such members are
// present has to be made by the caller.
constexpr std::array<FieldStep<Record>, 5> kSteps = {
    &field_step<&Record::id, value::decode_string>,
    &field_step<&Record::thread_id, value::decode_string>,
    &field_step<&Record::body, value::decode_string>,
    &field_step<&Record::author, value::decode_opt_string>,
    &field_step<&Record::created_at, value::decode_go_time>,
};

constexpr RecordDescription<Record, 5> kDescription{kFieldNames, kSteps};

}  // namespace

value::Decoded<Record> decode(const History& history, FieldTable fields) {
  return decode_record(kDescription, history, fields);
}

value::Decoded<Record> decode_on_new_stack(const History& history, FieldTable fields) {
  return decode_record_body(kDescription, history, fields);
}

}  // namespace message

namespace deadline {
namespace {

using Record = domain::Deadline;

// A missing done key leaves the flag false, the zero value of a bool, so a deadline that does not
// mention it reads as not done.
constexpr std::array<FieldStep<Record>, 7> kSteps = {
    &field_step<&Record::id, value::decode_string>,
    &field_step<&Record::project_id, value::decode_string>,
    &field_step<&Record::name, value::decode_string>,
    &field_step<&Record::date, value::decode_go_time>,
    &field_step<&Record::description, value::decode_string>,
    &field_step<&Record::done, value::decode_bool>,
    &field_step<&Record::created_at, value::decode_go_time>,
};

constexpr RecordDescription<Record, 7> kDescription{kFieldNames, kSteps};

}  // namespace

value::Decoded<Record> decode(const History& history, FieldTable fields) {
  return decode_record(kDescription, history, fields);
}

value::Decoded<Record> decode_on_new_stack(const History& history, FieldTable fields) {
  return decode_record_body(kDescription, history, fields);
}

std::size_t match_field(std::string_view name) {
  return match_field_of(kFieldNames, name);
}

}  // namespace deadline

namespace reminder {
namespace {

using Record = domain::Reminder;

// context_type has a decoder of its own here, decode_opt_context_type, although a task reads its
// context_type with decode_opt_string and a node with decode_string. The decoder has to suit the
// type of the member it fills, so these three rows are not interchangeable.
constexpr std::array<FieldStep<Record>, 9> kSteps = {
    &field_step<&Record::id, value::decode_string>,
    &field_step<&Record::project_id, value::decode_opt_string>,
    &field_step<&Record::node_id, value::decode_opt_string>,
    &field_step<&Record::context_id, value::decode_opt_string>,
    &field_step<&Record::context_type, value::decode_opt_context_type>,
    &field_step<&Record::message, value::decode_string>,
    &field_step<&Record::trigger_at, value::decode_go_time>,
    &field_step<&Record::dismissed, value::decode_bool>,
    &field_step<&Record::created_at, value::decode_go_time>,
};

constexpr RecordDescription<Record, 9> kDescription{kFieldNames, kSteps};

}  // namespace

// A history made up only of nulls succeeds and yields the all-zero reminder. Success alone
// therefore does not show that the input held an object.
value::Decoded<Record> decode(const History& history, FieldTable fields) {
  return decode_record(kDescription, history, fields);
}

value::Decoded<Record> decode_on_new_stack(const History& history, FieldTable fields) {
  return decode_record_body(kDescription, history, fields);
}

std::size_t match_field(std::string_view name) {
  return match_field_of(kFieldNames, name);
}

}  // namespace reminder

namespace task {
namespace {

using Record = domain::Task;

// The longest table, and the one where counting matters most: priority is row 8 and depends_on row
// 9, directly after six optional strings in rows 2 to 7 that could trade places unnoticed.
// position is read as a float, unlike the integer position of a page or a node, so it can hold
// fractional values. started_at and done_at use the optional time decoder, which lets a task have
// no such time, whereas created_at and updated_at use the plain one.
constexpr std::array<FieldStep<Record>, 19> kSteps = {
    &field_step<&Record::id, value::decode_string>,
    &field_step<&Record::project_id, value::decode_string>,
    &field_step<&Record::deadline_id, value::decode_opt_string>,
    &field_step<&Record::node_id, value::decode_opt_string>,
    &field_step<&Record::context_id, value::decode_opt_string>,
    &field_step<&Record::context_type, value::decode_opt_string>,
    &field_step<&Record::group_id, value::decode_opt_string>,
    &field_step<&Record::status_id, value::decode_opt_string>,
    &field_step<&Record::priority, value::decode_string>,
    &field_step<&Record::depends_on, value::decode_string_list>,
    &field_step<&Record::title, value::decode_string>,
    &field_step<&Record::position, value::decode_float>,
    &field_step<&Record::checklist, value::decode_checklist>,
    &field_step<&Record::started_at, value::decode_opt_time>,
    &field_step<&Record::done_at, value::decode_opt_time>,
    &field_step<&Record::attributes, value::decode_go_any_map>,
    &field_step<&Record::nodes, value::decode_node_list>,
    &field_step<&Record::created_at, value::decode_go_time>,
    &field_step<&Record::updated_at, value::decode_go_time>,
};

constexpr RecordDescription<Record, 19> kDescription{kFieldNames, kSteps};

}  // namespace

value::Decoded<Record> decode(const History& history, FieldTable fields) {
  return decode_record(kDescription, history, fields);
}

value::Decoded<Record> decode_on_new_stack(const History& history, FieldTable fields) {
  return decode_record_body(kDescription, history, fields);
}

std::size_t match_field(std::string_view name) {
  return match_field_of(kFieldNames, name);
}

}  // namespace task

namespace checklist_item {
namespace {

using Record = domain::ChecklistItem;

// These items belong to a task, whose checklist row reads a list of them, so a change to this
// table affects what a stored task can contain.
constexpr std::array<FieldStep<Record>, 3> kSteps = {
    &field_step<&Record::id, value::decode_string>,
    &field_step<&Record::text, value::decode_string>,
    &field_step<&Record::done, value::decode_bool>,
};

constexpr RecordDescription<Record, 3> kDescription{kFieldNames, kSteps};

}  // namespace

value::Decoded<Record> decode(const History& history, FieldTable fields) {
  return decode_record(kDescription, history, fields);
}

value::Decoded<Record> decode_on_new_stack(const History& history, FieldTable fields) {
  return decode_record_body(kDescription, history, fields);
}

}  // namespace checklist_item

namespace status {
namespace {

using Record = domain::Status;

// When an object repeats a key, its values are gathered into one history for that field. Two name
// keys therefore lead to a single call of step 1 with two occurrences, not to two calls that
// overwrite each other.
constexpr std::array<FieldStep<Record>, 2> kSteps = {
    &field_step<&Record::id, value::decode_string>,
    &field_step<&Record::name, value::decode_string>,
};

constexpr RecordDescription<Record, 2> kDescription{kFieldNames, kSteps};

}  // namespace

value::Decoded<Record> decode(const History& history, FieldTable fields) {
  return decode_record(kDescription, history, fields);
}

value::Decoded<Record> decode_on_new_stack(const History& history, FieldTable fields) {
  return decode_record_body(kDescription, history, fields);
}

}  // namespace status

namespace task_group {
namespace {

using Record = domain::TaskGroup;

// A group does not list its tasks; membership is held by the task's optional group_id, so decoding
// a group does not touch any task.
constexpr std::array<FieldStep<Record>, 3> kSteps = {
    &field_step<&Record::id, value::decode_string>,
    &field_step<&Record::project_id, value::decode_string>,
    &field_step<&Record::name, value::decode_string>,
};

constexpr RecordDescription<Record, 3> kDescription{kFieldNames, kSteps};

}  // namespace

value::Decoded<Record> decode(const History& history, FieldTable fields) {
  return decode_record(kDescription, history, fields);
}

value::Decoded<Record> decode_on_new_stack(const History& history, FieldTable fields) {
  return decode_record_body(kDescription, history, fields);
}

}  // namespace task_group

namespace node {
namespace {

using Record = domain::Node;

// children uses the same list decoder as the nodes member of projects, pages and tasks, so this
// record contains itself and the recursion goes as deep as the input nests. parent_id is a
// separate stored value, and nothing in this table compares it with the node in whose children the
// record sits.
constexpr std::array<FieldStep<Record>, 11> kSteps = {
    &field_step<&Record::id, value::decode_string>,
    &field_step<&Record::type, value::decode_string>,
    &field_step<&Record::parent_id, value::decode_opt_string>,
    &field_step<&Record::context_id, value::decode_string>,
    &field_step<&Record::context_type, value::decode_string>,
    &field_step<&Record::content, value::decode_content_map>,
    &field_step<&Record::position, value::decode_int>,
    &field_step<&Record::actor_id, value::decode_opt_string>,
    &field_step<&Record::created_at, value::decode_go_time>,
    &field_step<&Record::updated_at, value::decode_go_time>,
    &field_step<&Record::children, value::decode_node_list>,
};

constexpr RecordDescription<Record, 11> kDescription{kFieldNames, kSteps};

}  // namespace

value::Decoded<Record> decode(const History& history, FieldTable fields) {
  return decode_record(kDescription, history, fields);
}

// Nested children make this the record for which stack use depends most directly on the data. The
// function takes the same arguments as decode and returns the same type, so the body can be
// started separately from the steps before it.
value::Decoded<Record> decode_on_new_stack(const History& history, FieldTable fields) {
  return decode_record_body(kDescription, history, fields);
}

std::size_t match_field(std::string_view name) {
  return match_field_of(kFieldNames, name);
}

}  // namespace node

}  // namespace store::codec
