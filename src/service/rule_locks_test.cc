// The rules that change a topic, page, meeting note, person or thread wait for that record's
// lock, and for an owner of nodes it is the very lock the node edits take (nodes::lock_owner).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "service/actors.h"
#include "service/context_nodes.h"
#include "service/meetings.h"
#include "service/testing/fake_repositories.h"
#include "service/threads.h"
#include "service/topics.h"
#include "service/wiki.h"

namespace service {
namespace {

using namespace service::testing;

// Takes the kind's mutex because the count is also read while the changing thread is running.
template <class Record>
int writes_of(const Kind<Record>& kind, const std::string& id) {
  std::lock_guard lock(kind.mutex);
  return kind.writes[id];
}

// Drops the value of a success and moves the error of a failure across, so that changes returning
// a record fit the same table column as those returning nothing.
template <class T>
ServiceResult<void> drop(ServiceResult<T> result) {
  if (!result)
    return std::unexpected(std::move(result.error()));
  return {};
}

// Each row pairs a change with the lock it has to wait for and the write count of its record.
// While the test holds that lock, the change may neither finish nor write; after the release it
// has to succeed with exactly one more write.
TEST(RuleLocks, EachChangeWaitsForItsRecordsLock) {
  struct Row {
    const char* what;
    std::function<RecordLocks::Guard(const Service&)> hold;
    std::function<ServiceResult<void>(const Service&)> change;
    std::function<int(const Repositories&)> writes;
  };
  const auto owner = [](ContextType type, const char* id) {
    // Captures by copy, because the returned lambda outlives this call and references to `type`
    // and `id` would dangle.
    return [=](const Service& s) { return nodes::lock_owner(s, type, id); };
  };
  const auto record = [](RecordKind kind, const char* id) {
    // Takes the lock by its kind directly, for the actor and thread rows, which do not go through
    // `nodes::lock_owner`.
    return [=](const Service& s) { return s.record_locks().lock(kind, id); };
  };
  const auto topic_writes = [](const Repositories& r) { return writes_of(r.topics_, "t"); };
  const Row rows[] = {
      {"update_topic", owner(ContextType::Topic, "t"),
       [](const Service& s) { return drop(topics::update(s, "t", "N", "D")); }, topic_writes},
      {"close_topic", owner(ContextType::Topic, "t"),
       [](const Service& s) { return topics::close(s, "t", "r"); }, topic_writes},
      {"reopen_topic", owner(ContextType::Topic, "t"),
       [](const Service& s) { return topics::reopen(s, "t"); }, topic_writes},
      {"set_topic_resolution", owner(ContextType::Topic, "t"),
       [](const Service& s) { return topics::set_resolution(s, "t", "r"); }, topic_writes},
      {"add_topic_link", owner(ContextType::Topic, "t"),
       [](const Service& s) { return drop(topics::add_link(s, "t", "w", "wiki", "W")); },
       topic_writes},
      {"remove_topic_link", owner(ContextType::Topic, "t"),
       [](const Service& s) { return topics::remove_link(s, "t", "l"); }, topic_writes},
      {"save_topic_description_nodes", owner(ContextType::Topic, "t"),
       [](const Service& s) { return topics::save_description_nodes(s, "t", "[]"); }, topic_writes},
      {"rename_wiki_page", owner(ContextType::Wiki, "w"),
       [](const Service& s) { return wiki::rename(s, "w", "T"); },
       [](const Repositories& r) { return writes_of(r.wiki_, "w"); }},
      {"update_meeting", owner(ContextType::Meeting, "m"),
       [](const Service& s) { return meetings::update(s, "m", "T", {}); },
       [](const Repositories& r) { return writes_of(r.meetings_, "m"); }},
      {"update_actor", record(RecordKind::Actor, "a"),
       [](const Service& s) { return actors::update(s, "a", "N", "L", {}); },
       [](const Repositories& r) { return writes_of(r.actors_, "a"); }},
      {"rename_thread", record(RecordKind::Thread, "th"),
       [](const Service& s) { return threads::rename(s, "th", "T"); },
       [](const Repositories& r) { return writes_of(r.threads_, "th"); }},
  };
  for (const Row& row : rows) {
    // A new fixture for each row keeps one change's effect, such as a closed topic, out of the
    // next row.
    ServiceFixture f;
    f.store->topics_.records["t"] = domain::Topic{.id = "t", .project_id = "p", .state = "open"};
    f.store->wiki_.records["w"] = domain::WikiPage{.id = "w", .project_id = "p"};
    f.store->meetings_.records["m"] = domain::MeetingNote{.id = "m", .project_id = "p"};
    f.store->actors_.records["a"] = domain::Actor{.id = "a", .project_id = "p"};
    f.store->threads_.records["th"] = domain::Thread{.id = "th", .topic_id = "t"};

    // Taken before the thread starts, so the change cannot get through first.
    std::optional<RecordLocks::Guard> held(row.hold(f.service));
    // The baseline makes the checks independent of any writes counted earlier.
    const int before = row.writes(*f.store);
    std::atomic<bool> done{false};
    // A plain variable is enough here: the thread writes it and this one reads it only after
    // `join`. `done` is read while the thread still runs, so it has to be atomic.
    ServiceResult<void> result;
    std::thread change([&] {
      result = row.change(f.service);
      done = true;
    });
    // Long enough for a change that ignores the lock to finish. A slow start could hide such a
    // change, but cannot make a waiting one fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(done) << row.what << " did not wait for the lock";
    EXPECT_EQ(row.writes(*f.store), before) << row.what;
    held.reset();
    change.join();
    // The streamed text is evaluated only when the expectation fails, which is also the only case
    // in which `error()` may be called.
    EXPECT_TRUE(result) << row.what << ": " << result.error().display();
    EXPECT_EQ(row.writes(*f.store), before + 1) << row.what;
  }
}

}  // namespace
}  // namespace service
