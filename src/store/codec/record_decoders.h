#pragma once
// Record decoders of the sixteen stored records. Each turns a history of occurrences of one
// record value into the record, in the same steps for every record:
//   1. every non-null occurrence must be an object, else "cannot read {kind} into struct";
//   2. the rest runs on a fresh stack segment when less than 128 KiB of stack remain;
//   3. the keys of all object occurrences are unquoted and matched against the field table
//      (exactly, else by the field-name fold, in table order); unmatched keys are dropped
//      unseen; the values of every key that matches one field form that field's history;
//   4. fields are decoded in the order in which their first key appears in the file, each by
//      its value decoder in the history's pass; the first error is the result, unchanged;
//   5. a field whose key never occurs keeps its zero value (the record's default value).
// A null occurrence adds nothing, so a history of nulls gives the all-zero record.
// `fields` is the table the keys are matched against; a field's canonical name from it is then
// mapped to the record's own field. Callers pass the record's own table (the default).
// decode_on_new_stack is steps 3 to 5, which the guard runs on either stack with the same
// result. REQUIRES: the scanned tree outlives the history; for decode_on_new_stack, step 1
// passed. Pure; safe from any number of threads.

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "store/codec/history.h"
#include "store/codec/value_decoders.h"
#include "store/records.h"

namespace store::codec {

// A record's JSON keys in declaration order; a field's index is its position.
using FieldTable = std::span<const std::string_view>;
namespace project {
inline constexpr std::array<std::string_view, 8> kFieldNames = {
    "id", "name", "imageDataUrl", "deadlineId", "sections", "nodes", "createdAt", "updatedAt"};
value::Decoded<domain::Project> decode(const History& history, FieldTable fields = kFieldNames);
value::Decoded<domain::Project> decode_on_new_stack(const History& history,
                                                    FieldTable fields = kFieldNames);
// The index of `name` in kFieldNames by exact bytes; 8 for any other text. Never fails.
std::size_t match_field(std::string_view name);
}  // namespace project

namespace actor {
inline constexpr std::array<std::string_view, 7> kFieldNames = {
    "id", "projectId", "name", "lastName", "attributes", "createdAt", "updatedAt"};
value::Decoded<domain::Actor> decode(const History& history, FieldTable fields = kFieldNames);
value::Decoded<domain::Actor> decode_on_new_stack(const History& history,
                                                  FieldTable fields = kFieldNames);
// The index of `name` in kFieldNames by exact bytes; 7 for any other text. Never fails.
std::size_t match_field(std::string_view name);
}  // namespace actor

namespace wiki_page {
inline constexpr std::array<std::string_view, 8> kFieldNames = {
    "id", "projectId", "parentPageId", "title", "position", "createdAt", "updatedAt", "nodes"};
value::Decoded<domain::WikiPage> decode(const History& history, FieldTable fields = kFieldNames);
value::Decoded<domain::WikiPage> decode_on_new_stack(const History& history,
                                                     FieldTable fields = kFieldNames);
// The index of `name` in kFieldNames by exact bytes; 8 for any other text. Never fails.
std::size_t match_field(std::string_view name);
}  // namespace wiki_page

namespace meeting_note {
inline constexpr std::array<std::string_view, 7> kFieldNames = {
    "id", "projectId", "title", "date", "createdAt", "updatedAt", "nodes"};
value::Decoded<domain::MeetingNote> decode(const History& history, FieldTable fields = kFieldNames);
value::Decoded<domain::MeetingNote> decode_on_new_stack(const History& history,
                                                        FieldTable fields = kFieldNames);
// The index of `name` in kFieldNames by exact bytes; 7 for any other text. Never fails.
std::size_t match_field(std::string_view name);
}  // namespace meeting_note

namespace standup {
inline constexpr std::array<std::string_view, 6> kFieldNames = {"id",    "projectId", "day",
                                                                "nodes", "createdAt", "updatedAt"};
value::Decoded<domain::Standup> decode(const History& history, FieldTable fields = kFieldNames);
value::Decoded<domain::Standup> decode_on_new_stack(const History& history,
                                                    FieldTable fields = kFieldNames);
}  // namespace standup

namespace topic {
inline constexpr std::array<std::string_view, 11> kFieldNames = {
    "id",    "projectId", "name",      "description", "descriptionNodes", "state", "resolution",
    "nodes", "createdAt", "updatedAt", "links"};
value::Decoded<domain::Topic> decode(const History& history, FieldTable fields = kFieldNames);
value::Decoded<domain::Topic> decode_on_new_stack(const History& history,
                                                  FieldTable fields = kFieldNames);
// The index of `name` in kFieldNames by exact bytes; 11 for any other text. Never fails.
std::size_t match_field(std::string_view name);
}  // namespace topic

namespace topic_link {
inline constexpr std::array<std::string_view, 5> kFieldNames = {"id", "topicId", "resourceId",
                                                                "resourceType", "resourceTitle"};
value::Decoded<domain::TopicLink> decode(const History& history, FieldTable fields = kFieldNames);
value::Decoded<domain::TopicLink> decode_on_new_stack(const History& history,
                                                      FieldTable fields = kFieldNames);
}  // namespace topic_link

namespace thread {
inline constexpr std::array<std::string_view, 4> kFieldNames = {"id", "topicId", "name",
                                                                "createdAt"};
value::Decoded<domain::Thread> decode(const History& history, FieldTable fields = kFieldNames);
value::Decoded<domain::Thread> decode_on_new_stack(const History& history,
                                                   FieldTable fields = kFieldNames);
}  // namespace thread

namespace message {
inline constexpr std::array<std::string_view, 5> kFieldNames = {"id", "threadId", "body", "author",
                                                                "createdAt"};
value::Decoded<domain::Message> decode(const History& history, FieldTable fields = kFieldNames);
value::Decoded<domain::Message> decode_on_new_stack(const History& history,
                                                    FieldTable fields = kFieldNames);
}  // namespace message

namespace deadline {
inline constexpr std::array<std::string_view, 7> kFieldNames = {
    "id", "projectId", "name", "date", "description", "done", "createdAt"};
value::Decoded<domain::Deadline> decode(const History& history, FieldTable fields = kFieldNames);
value::Decoded<domain::Deadline> decode_on_new_stack(const History& history,
                                                     FieldTable fields = kFieldNames);
// The index of `name` in kFieldNames by exact bytes; 7 for any other text. Never fails.
std::size_t match_field(std::string_view name);
}  // namespace deadline

namespace reminder {
inline constexpr std::array<std::string_view, 9> kFieldNames = {
    "id",      "projectId", "nodeId",    "contextId", "contextType",
    "message", "triggerAt", "dismissed", "createdAt"};
value::Decoded<domain::Reminder> decode(const History& history, FieldTable fields = kFieldNames);
value::Decoded<domain::Reminder> decode_on_new_stack(const History& history,
                                                     FieldTable fields = kFieldNames);
// The index of `name` in kFieldNames by exact bytes; 9 for any other text. Never fails.
std::size_t match_field(std::string_view name);
}  // namespace reminder

namespace task {
inline constexpr std::array<std::string_view, 19> kFieldNames = {
    "id",       "projectId",  "deadlineId", "nodeId",    "contextId", "contextType", "groupId",
    "statusId", "priority",   "dependsOn",  "title",     "position",  "checklist",   "startedAt",
    "doneAt",   "attributes", "nodes",      "createdAt", "updatedAt"};
value::Decoded<domain::Task> decode(const History& history, FieldTable fields = kFieldNames);
value::Decoded<domain::Task> decode_on_new_stack(const History& history,
                                                 FieldTable fields = kFieldNames);
// The index of `name` in kFieldNames by exact bytes; 19 for any other text. Never fails.
std::size_t match_field(std::string_view name);
}  // namespace task

namespace checklist_item {
inline constexpr std::array<std::string_view, 3> kFieldNames = {"id", "text", "done"};
value::Decoded<domain::ChecklistItem> decode(const History& history,
                                             FieldTable fields = kFieldNames);
value::Decoded<domain::ChecklistItem> decode_on_new_stack(const History& history,
                                                          FieldTable fields = kFieldNames);
}  // namespace checklist_item

namespace status {
inline constexpr std::array<std::string_view, 2> kFieldNames = {"id", "name"};
value::Decoded<domain::Status> decode(const History& history, FieldTable fields = kFieldNames);
value::Decoded<domain::Status> decode_on_new_stack(const History& history,
                                                   FieldTable fields = kFieldNames);
}  // namespace status

namespace task_group {
inline constexpr std::array<std::string_view, 3> kFieldNames = {"id", "projectId", "name"};
value::Decoded<domain::TaskGroup> decode(const History& history, FieldTable fields = kFieldNames);
value::Decoded<domain::TaskGroup> decode_on_new_stack(const History& history,
                                                      FieldTable fields = kFieldNames);
}  // namespace task_group

namespace node {
inline constexpr std::array<std::string_view, 11> kFieldNames = {
    "id",       "type",    "parentId",  "contextId", "contextType", "content",
    "position", "actorId", "createdAt", "updatedAt", "children"};
value::Decoded<domain::Node> decode(const History& history, FieldTable fields = kFieldNames);
value::Decoded<domain::Node> decode_on_new_stack(const History& history,
                                                 FieldTable fields = kFieldNames);
// The index of `name` in kFieldNames by exact bytes; 11 for any other text. Never fails.
std::size_t match_field(std::string_view name);
}  // namespace node

}  // namespace store::codec
