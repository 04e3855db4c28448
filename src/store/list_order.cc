/*
 * Sorts lists of records in place by chaining key comparisons: a comparator tries its first key,
 * returns if that decides, and otherwise goes on to the next. Small three-way helpers compare
 * instants, byte strings and task positions, and the comparators reduce their results to the
 * less-than answer that std::stable_sort needs. No state is kept between calls, so a result
 * depends only on the keys and, for records tied on all of them, on the input order.
 */
#include "store/list_order.h"

#include <cmath>

namespace store {
namespace {

using gocompat::json::GoTime;

// NaN is placed after every number and equal to itself, so that the key is a
// total preorder; the built-in < would make NaN "equal" to every number and
// break transitivity.
std::partial_ordering position_order(double a, double b) {
  const bool a_nan = std::isnan(a);
  const bool b_nan = std::isnan(b);
  if (a_nan || b_nan) {
    if (a_nan && b_nan)
      return std::partial_ordering::equivalent;
    // Exactly one side is NaN here. With a = NaN and b = 3 the answer is greater, and with the two
    // swapped it is less, so both directions agree.
    return a_nan ? std::partial_ordering::greater : std::partial_ordering::less;
  }
  return a <=> b;  // 0.0 and -0.0 are equivalent
}

// less must return false for equal records: std::stable_sort requires a strict weak ordering, and
// a less-or-equal test would break that.
template <class Record, class Less>
void stable(std::span<Record> records, Less less) {
  std::stable_sort(records.begin(), records.end(), less);
}

template <class Record>
bool name_then_id(const Record& a, const Record& b) {
  if (auto c = compare_bytes(a.name, b.name); c != 0)
    return c < 0;
  return compare_bytes(a.id, b.id) < 0;
}

// Takes the keys instead of the records because tasks, deadlines and reminders hold their instant
// in differently named fields.
bool instant_then_id(const GoTime& ta, std::string_view ida, const GoTime& tb,
                     std::string_view idb) {
  if (auto c = compare_instants(ta, tb); c != 0)
    return c < 0;
  return compare_bytes(ida, idb) < 0;
}

}  // namespace

std::strong_ordering compare_instants(const GoTime& a, const GoTime& b) {
  if (auto c = a.seconds <=> b.seconds; c != 0)
    return c;
  return a.nanoseconds <=> b.nanoseconds;
}

std::strong_ordering compare_bytes(std::string_view a, std::string_view b) {
  // char_traits<char> compares as unsigned char, as memcmp does.
  const int c = a.compare(b);
  // std::string_view::compare promises only the sign of its result, not -1 or 1, so the sign is
  // mapped onto the ordering type.
  return c < 0 ? std::strong_ordering::less
               : (c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal);
}

bool task_order_less(const domain::Task& a, const domain::Task& b) {
  // position_order never yields unordered, since NaN is handled before its <=>. A result other
  // than 0 is therefore a real decision.
  if (auto c = position_order(a.position, b.position); c != 0)
    return c < 0;
  return instant_then_id(a.created_at, a.id, b.created_at, b.id);
}

void sort_in_list_order(std::span<domain::Task> tasks) {
  stable(tasks, task_order_less);
}

void sort_in_list_order(std::span<domain::WikiPage> pages) {
  stable(pages, [](const domain::WikiPage& a, const domain::WikiPage& b) {
    // Creation time takes no part for pages: positions 2, 0, 0 with ids p, s, r give r, s, p.
    if (a.position != b.position)
      return a.position < b.position;
    return compare_bytes(a.id, b.id) < 0;
  });
}

void sort_in_list_order(std::span<domain::MeetingNote> notes) {
  stable(notes, [](const domain::MeetingNote& a, const domain::MeetingNote& b) {
    // Only the date is reversed; the id still ascends, so reversing a fully ascending list would
    // not give this order.
    if (auto c = compare_instants(a.date, b.date); c != 0)
      return c > 0;
    return compare_bytes(a.id, b.id) < 0;
  });
}

void sort_in_list_order(std::span<domain::Standup> standups) {
  // Days are compared as text, which matches calendar order only while they are zero-padded and
  // year first, as in 2024-05-10.
  stable(standups, [](const domain::Standup& a, const domain::Standup& b) {
    return compare_bytes(a.day, b.day) > 0;
  });
}

void sort_in_list_order(std::span<domain::Project> projects) {
  sort_by_created_then_id(projects);
}
void sort_in_list_order(std::span<domain::Topic> topics) {
  sort_by_created_then_id(topics);
}
void sort_in_list_order(std::span<domain::Thread> threads) {
  sort_by_created_then_id(threads);
}
void sort_in_list_order(std::span<domain::Message> messages) {
  sort_by_created_then_id(messages);
}

void sort_in_list_order(std::span<domain::Deadline> deadlines) {
  stable(deadlines, [](const domain::Deadline& a, const domain::Deadline& b) {
    return instant_then_id(a.date, a.id, b.date, b.id);
  });
}

void sort_in_list_order(std::span<domain::Reminder> reminders) {
  stable(reminders, [](const domain::Reminder& a, const domain::Reminder& b) {
    return instant_then_id(a.trigger_at, a.id, b.trigger_at, b.id);
  });
}

void sort_in_list_order(std::span<domain::Status> statuses) {
  stable(statuses, name_then_id<domain::Status>);
}
void sort_in_list_order(std::span<domain::TaskGroup> groups) {
  stable(groups, name_then_id<domain::TaskGroup>);
}
void sort_in_list_order(std::span<domain::Actor> actors) {
  stable(actors, name_then_id<domain::Actor>);
}

}  // namespace store
