#pragma once
// The fixed order of every list the record store hands out, so that callers
// see records in the same order whatever order their files come off the disk.
//
// Keys compare as follows: instants by seconds then nanoseconds (the UTC
// offset takes no part); texts by their unsigned bytes, a prefix first, with
// no case folding or locale; numbers numerically. Every sort is stable and in
// place: records equal on every key keep the order the list held them in.
// All functions are pure and thread-safe on distinct lists.

#include <algorithm>
#include <compare>
#include <span>
#include <string_view>
#include <vector>

#include "json/go_time.h"
#include "store/records.h"

namespace store {

// Instants by the instant itself: seconds, then nanoseconds; never the offset.
std::strong_ordering compare_instants(const gocompat::json::GoTime& a,
                                      const gocompat::json::GoTime& b);

// Texts by their bytes, each as an unsigned number; a prefix sorts first.
std::strong_ordering compare_bytes(std::string_view a, std::string_view b);

// Task order: position ascending, then createdAt, then id. Positions that are
// equal (0.0 and -0.0 included) decide nothing; NaN positions are equal to
// each other and sort after every number, so the order stays a strict weak
// order even when a caller brings a NaN.
bool task_order_less(const domain::Task& a, const domain::Task& b);

// Each list's order:
//   tasks          task order (above)
//   wiki pages     position ascending, then id
//   meeting notes  date descending (newest first), then id ascending
//   standups       day descending; same day keeps the loaded order
//   projects, topics, threads, messages   createdAt, then id
//   deadlines      date, then id
//   reminders      triggerAt, then id
//   statuses, task groups, actors         name (lastName takes no part), then id
void sort_in_list_order(std::span<domain::Task> tasks);
void sort_in_list_order(std::span<domain::WikiPage> pages);
void sort_in_list_order(std::span<domain::MeetingNote> notes);
void sort_in_list_order(std::span<domain::Standup> standups);
void sort_in_list_order(std::span<domain::Project> projects);
void sort_in_list_order(std::span<domain::Topic> topics);
void sort_in_list_order(std::span<domain::Thread> threads);
void sort_in_list_order(std::span<domain::Message> messages);
void sort_in_list_order(std::span<domain::Deadline> deadlines);
void sort_in_list_order(std::span<domain::Reminder> reminders);
void sort_in_list_order(std::span<domain::Status> statuses);
void sort_in_list_order(std::span<domain::TaskGroup> groups);
void sort_in_list_order(std::span<domain::Actor> actors);

// Any records with `created_at` and `id` (attachment records, for one) in
// createdAt order, then id.
template <class Record>
void sort_by_created_then_id(std::span<Record> records) {
  std::stable_sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
    if (auto c = compare_instants(a.created_at, b.created_at); c != 0)
      return c < 0;
    return compare_bytes(a.id, b.id) < 0;
  });
}
template <class Record>
void sort_by_created_then_id(std::vector<Record>& records) {
  sort_by_created_then_id(std::span<Record>(records));
}

namespace tasks {

// Tasks held by a caller, in exactly the order TaskRepository::list_all gives.
inline void sort_in_task_order(std::span<domain::Task> tasks) {
  sort_in_list_order(tasks);
}

}  // namespace tasks

}  // namespace store
