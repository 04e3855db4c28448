/*
 * Keeps the records of each kind in a map and serves the store's repository interfaces from it, so
 * the content rules can run without files. `Kind` does the shared work of reading, changing,
 * adding, erasing and listing under one lock per kind, and the repository classes add what
 * differs: sort order, fields an update may not touch, and times from the clock. Threads look up
 * their topic and messages their thread before they list or create. `Fixture` joins clock, ids,
 * repositories and the reference recorder into one service, and the clock and id source have to
 * outlive the repositories, which hold plain references to them.
 */
#pragma once
// In-memory repositories for the tests of the content rules: projects, wiki pages, meeting
// notes, actors, tasks, topics, stand-ups, threads and messages behave as the store's do (ids
// and times filled in, kept fields kept, list orders, not-found answers); the kinds the content
// rules never reach answer "not found". A recording fake of the attachment references sits
// beside them. Tests reach records through the public maps (hold `mutex` while other threads
// run) and can make chosen operations fail or slow (a pause after a read or a list widens the
// window before the write that follows). Test code only.

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <tuple>
#include <vector>

#include "json/go_time.h"
#include "service/attachment_references.h"
#include "service/service.h"
#include "store/repositories.h"

namespace service::content_testing {

using gocompat::json::GoTime;
using Opt = std::optional<GoTime>;

// Stands still unless told to tick, so times in a test are exact. The lock lets several threads
// read it and a test set it meanwhile.
class Clock final : public store::Clock {
 public:
  // Takes the copy before stepping. After `set` to second 100 with ticking on, the readings are
  // 100, 101, 102. The method is const in the interface, so the state it advances is mutable.
  GoTime now() const override {
    std::lock_guard lock(mutex_);
    GoTime t = now_;
    if (step_)
      now_.seconds += 1;
    return t;
  }
  // Leaves ticking as it was; the next reading is exactly this value.
  void set(GoTime now) {
    std::lock_guard lock(mutex_);
    now_ = now;
  }
  // Every reading one second after the one before.
  void tick(bool on) {
    std::lock_guard lock(mutex_);
    step_ = on;
  }

 private:
  mutable std::mutex mutex_;
  // A fixed start, so a test that sets no time still gets the same readings on each run.
  mutable GoTime now_{1700000000, 0, 0};
  bool step_ = false;
};

// Ids "n1", "n2", ...; `fail` makes the next calls fail.
class Ids final : public store::IdGenerator {
 public:
  // A failed call returns before the counter moves, so the ids go on without a gap once `fail` is
  // switched off.
  store::StoreResult<std::string> new_id() const override {
    if (fail)
      return std::unexpected(store::StoreError::Other{{"cannot make a new id: test"}});
    return "n" + std::to_string(++next_);
  }
  // Atomic, so a test can switch it while other threads are asking for ids. It stays on until it
  // is set back.
  std::atomic<bool> fail{false};

 private:
  mutable std::atomic<int> next_{0};
};

// The error of a failed disk access, with a made-up path. It differs from "not found", so a test
// can tell whether a rule treats the two differently.
inline store::StoreError io_failure(const std::string& path) {
  return store::StoreError::Io{path, std::error_code(EIO, std::generic_category())};
}

// Compares only seconds and nanoseconds. Two times of the same instant are neither before nor
// after each other, and the sorts below then fall back to the id.
inline bool before(const GoTime& a, const GoTime& b) {
  return std::tie(a.seconds, a.nanoseconds) < std::tie(b.seconds, b.nanoseconds);
}

// What every fake kind shares: a map of records, one lock, failure switches, counters and a
// pause that widens the window between a read and the write that follows it.
template <class Record>
struct Kind {
  // Not recursive: a method that holds it must let go before it calls another helper of this
  // struct. It is mutable, like the maps and counters, because the repository methods are const.
  mutable std::mutex mutex;
  // Ordered by id, which also decides the order of equal records in a listing. The `std::less<>`
  // comparator allows a lookup by `string_view` without building a string.
  mutable std::map<std::string, Record, std::less<>> records;
  // Affects `read` only. A listing still shows the record, and a change to it still succeeds.
  std::set<std::string, std::less<>> unreadable;  // get answers Io
  std::set<std::string, std::less<>> fail_write;  // writes of that id answer Io
  // Removal of such an id answers Io and leaves the record in place.
  std::set<std::string, std::less<>> fail_remove;
  bool fail_list = false;
  // Counted per id for records added or changed. Erasing is not counted, and neither are records a
  // test puts into the map by hand.
  mutable std::map<std::string, int, std::less<>> writes;
  // Counts `read` calls, including those that fail. Threads and messages read their parent this
  // way, so their lists and creates raise the parent kind's count too.
  mutable std::atomic<int> gets{0};
  std::chrono::microseconds pause_after_get{0};
  std::chrono::microseconds pause_after_list{0};

  // Works on a copy: what the caller does with the answer does not reach the store until it is
  // written back.
  store::StoreResult<Record> read(std::string_view id) const {
    Record copy;
    {
      std::lock_guard lock(mutex);
      ++gets;
      // Checked before the lookup, so an id that is both unreadable and missing answers Io.
      if (unreadable.contains(id))
        return std::unexpected(io_failure(std::string(id) + ".json"));
      auto found = records.find(id);
      if (found == records.end())
        return store::not_found();
      copy = found->second;
    }
    // Outside the lock, so other threads can read and write the record during the pause. Sleeping
    // with the lock held would keep them out and hide the lost update a test wants to provoke.
    if (pause_after_get.count() > 0)
      std::this_thread::sleep_for(pause_after_get);
    return copy;
  }

  // Finds the record and edits it in place under one lock, so the change itself cannot interleave
  // with another. `fn` must not call back into this kind, or it would wait for the lock it already
  // holds. A missing record answers "not found" even if its id is in `fail_write`.
  template <class Change>
  store::StoreResult<Record> change(std::string_view id, Change&& fn) const {
    std::lock_guard lock(mutex);
    auto found = records.find(id);
    if (found == records.end())
      return store::not_found();
    // Before `fn` runs, so a failed write leaves the record exactly as it was.
    if (fail_write.contains(id))
      return std::unexpected(io_failure(std::string(id) + ".json"));
    fn(found->second);
    // Uses the map's own key. It stays valid whatever `fn` does to the record or to the object
    // that `id` was taken from.
    ++writes[found->first];
    return found->second;
  }

  // Adds the record or replaces the one with the same id; there is no check for a duplicate.
  // REQUIRES: the id is filled in.
  store::StoreResult<Record> put(Record record) const {
    std::lock_guard lock(mutex);
    if (fail_write.contains(record.id))
      return std::unexpected(io_failure(record.id + ".json"));
    records[record.id] = record;
    ++writes[record.id];
    return record;
  }

  store::StoreResult<void> erase(std::string_view id) const {
    std::lock_guard lock(mutex);
    // Checked before the lookup, so here an id that is set to fail answers Io even when no such
    // record exists. `change` asks in the other order.
    if (fail_remove.contains(id))
      return std::unexpected(io_failure(std::string(id) + ".json"));
    auto found = records.find(id);
    if (found == records.end())
      return store::not_found();
    records.erase(found);
    return {};
  }

  // `keep` picks the records and `less` orders them. The answer is a snapshot: records changed or
  // removed after the copy still appear in it as they were.
  template <class Keep, class Less>
  store::StoreResult<std::vector<Record>> listed(Keep&& keep, Less&& less) const {
    std::vector<Record> out;
    {
      std::lock_guard lock(mutex);
      // Fails as a whole, with no partial list.
      if (fail_list)
        return std::unexpected(io_failure("listing"));
      for (const auto& [id, record] : records) {
        if (keep(record))
          out.push_back(record);
      }
    }
    // Runs after the lock is released, on the copies alone. Being stable, it keeps records that
    // `less` finds equal in the map's order, which is by id.
    std::stable_sort(out.begin(), out.end(), less);
    // The list is already taken, so whatever other threads do during the pause makes it out of
    // date. That is the window for rules that list first and write afterwards.
    if (pause_after_list.count() > 0)
      std::this_thread::sleep_for(pause_after_list);
    return out;
  }
};

// Holds the clock and id source by reference, not by ownership. Both must live as long as the
// repository.
struct Base {
  Base(const store::Clock& c, const store::IdGenerator& i) : clock(c), ids(i) {}
  const store::Clock& clock;
  const store::IdGenerator& ids;
  // Keeps an id the caller has already set, so a test can create a record under a name it knows.
  // Only an empty id draws a new one from the generator.
  std::string fresh_id(const std::string& id) const { return id.empty() ? *ids.new_id() : id; }
};

// The other kinds with nodes follow the same pattern: lists come without nodes, `update` leaves
// the nodes alone, and `set_nodes` is the way to change them.
class Projects final : public store::ProjectRepository, public Base, public Kind<domain::Project> {
 public:
  using Base::Base;
  // Oldest first, and by id where the creation times are equal, as they are for records created
  // while the clock stands still.
  store::StoreResult<std::vector<domain::Project>> list() const override {
    auto out = listed([](const auto&) { return true; },
                      [](const auto& a, const auto& b) {
                        if (before(a.created_at, b.created_at))
                          return true;
                        if (before(b.created_at, a.created_at))
                          return false;
                        return a.id < b.id;
                      });
    // Cleared on the copies, so the stored nodes remain. A rule that needs them has to `get` the
    // project, as with the real list.
    if (out)
      for (auto& p : *out)
        p.nodes.clear();
    return out;
  }
  store::StoreResult<domain::Project> get(std::string_view id) const override { return read(id); }
  store::StoreResult<domain::Project> create(domain::Project p) const override {
    p.id = fresh_id(p.id);
    // One reading for both times, so they are equal even while the clock ticks.
    p.created_at = p.updated_at = clock.now();
    return put(std::move(p));
  }
  // Keeps the stored creation time and nodes, whatever the caller passes. Code that edits nodes in
  // a fetched project and calls `update` therefore changes nothing in them.
  store::StoreResult<domain::Project> update(domain::Project p) const override {
    // Read before the record is looked up, so a ticking clock moves on even when the update fails.
    GoTime now = clock.now();
    return change(p.id, [&](domain::Project& stored) {
      p.created_at = stored.created_at;
      p.nodes = stored.nodes;
      p.updated_at = now;
      stored = p;
    });
  }
  // Answers the nodes as stored. Without `at` the update time stays as it was, so the caller
  // decides whether this counts as an edit of the project.
  store::StoreResult<domain::NodeList> set_nodes(std::string_view id, domain::NodeList nodes,
                                                 Opt at) const override {
    auto r = change(id, [&](domain::Project& s) {
      s.nodes = std::move(nodes);
      if (at)
        s.updated_at = *at;
    });
    if (!r)
      return std::unexpected(r.error());
    return r->nodes;
  }
  store::StoreResult<void> remove(std::string_view id) const override { return erase(id); }
};

class Wiki final : public store::WikiRepository, public Base, public Kind<domain::WikiPage> {
 public:
  using Base::Base;
  // Pages of one project by position, with the id deciding between equal positions. The project is
  // not looked up, so an unknown one gives an empty list and not an error.
  store::StoreResult<std::vector<domain::WikiPage>> list(std::string_view project) const override {
    auto out = listed([&](const auto& p) { return p.project_id == project; },
                      [](const auto& a, const auto& b) {
                        return std::tie(a.position, a.id) < std::tie(b.position, b.id);
                      });
    if (out)
      for (auto& p : *out)
        p.nodes.clear();
    return out;
  }
  store::StoreResult<domain::WikiPage> get(std::string_view id) const override { return read(id); }
  store::StoreResult<domain::WikiPage> create(domain::WikiPage p) const override {
    p.id = fresh_id(p.id);
    p.created_at = p.updated_at = clock.now();
    return put(std::move(p));
  }
  // Position and the other fields of the page come from the caller; only creation time and nodes
  // are carried over from the store.
  store::StoreResult<domain::WikiPage> update(domain::WikiPage p) const override {
    GoTime now = clock.now();
    return change(p.id, [&](domain::WikiPage& s) {
      p.created_at = s.created_at;
      p.nodes = s.nodes;
      p.updated_at = now;
      s = p;
    });
  }
  // As for projects, an absent `at` leaves the update time alone.
  store::StoreResult<domain::NodeList> set_nodes(std::string_view id, domain::NodeList nodes,
                                                 Opt at) const override {
    auto r = change(id, [&](domain::WikiPage& s) {
      s.nodes = std::move(nodes);
      if (at)
        s.updated_at = *at;
    });
    if (!r)
      return std::unexpected(r.error());
    return r->nodes;
  }
  // Notes the id first, so attempts that fail are in `removed` as well and a test can check the
  // order in which a tree of pages was taken down.
  store::StoreResult<void> remove(std::string_view id) const override {
    {
      // The block ends the lock before `erase` takes the same mutex; holding it across that call
      // would deadlock.
      std::lock_guard lock(mutex);
      removed.push_back(std::string(id));
      // The page really goes, yet the caller is told "not found", just as if someone else had been
      // quicker. A rule that removes several pages can be tested for how it goes on after that.
      if (vanished.contains(id)) {
        records.erase(std::string(id));
        return store::not_found();
      }
    }
    return erase(id);
  }
  // Grows for the life of the fake and is written under `mutex`, so read it after other threads
  // have ended or with that lock held.
  mutable std::vector<std::string> removed;  // every id asked for, in order
  // Ids that another caller removes just before this one's removal: it answers "not found".
  std::set<std::string, std::less<>> vanished;
};

class Meetings final : public store::MeetingRepository,
                       public Base,
                       public Kind<domain::MeetingNote> {
 public:
  using Base::Base;
  // Latest meeting date first, unlike the kinds listed by creation time. Notes of the same date go
  // by ascending id.
  store::StoreResult<std::vector<domain::MeetingNote>> list(
      std::string_view project) const override {
    auto out = listed([&](const auto& m) { return m.project_id == project; },
                      [](const auto& a, const auto& b) {
                        if (before(b.date, a.date))
                          return true;
                        if (before(a.date, b.date))
                          return false;
                        return a.id < b.id;
                      });
    if (out)
      for (auto& m : *out)
        m.nodes.clear();
    return out;
  }
  store::StoreResult<domain::MeetingNote> get(std::string_view id) const override {
    return read(id);
  }
  store::StoreResult<domain::MeetingNote> create(domain::MeetingNote m) const override {
    m.id = fresh_id(m.id);
    m.created_at = m.updated_at = clock.now();
    return put(std::move(m));
  }
  // The date is the caller's to change, which can move the note in the list. Creation time and
  // nodes stay as stored.
  store::StoreResult<domain::MeetingNote> update(domain::MeetingNote m) const override {
    GoTime now = clock.now();
    return change(m.id, [&](domain::MeetingNote& s) {
      m.created_at = s.created_at;
      m.nodes = s.nodes;
      m.updated_at = now;
      s = m;
    });
  }
  // The nodes are moved into the record and the answer is copied from there, so it shows what was
  // stored.
  store::StoreResult<domain::NodeList> set_nodes(std::string_view id, domain::NodeList nodes,
                                                 Opt at) const override {
    auto r = change(id, [&](domain::MeetingNote& s) {
      s.nodes = std::move(nodes);
      if (at)
        s.updated_at = *at;
    });
    if (!r)
      return std::unexpected(r.error());
    return r->nodes;
  }
  store::StoreResult<void> remove(std::string_view id) const override { return erase(id); }
};

class Actors final : public store::ActorRepository, public Base, public Kind<domain::Actor> {
 public:
  using Base::Base;
  // By name and then id. The names are compared byte by byte, so "Zoe" comes before "adam".
  store::StoreResult<std::vector<domain::Actor>> list(std::string_view project) const override {
    return listed([&](const auto& a) { return a.project_id == project; },
                  [](const auto& a, const auto& b) {
                    return std::tie(a.name, a.id) < std::tie(b.name, b.id);
                  });
  }
  store::StoreResult<domain::Actor> get(std::string_view id) const override { return read(id); }
  store::StoreResult<domain::Actor> create(domain::Actor a) const override {
    a.id = fresh_id(a.id);
    a.created_at = a.updated_at = clock.now();
    return put(std::move(a));
  }
  // Actors have no nodes to protect, so the creation time is the one field kept from the store.
  store::StoreResult<domain::Actor> update(domain::Actor a) const override {
    GoTime now = clock.now();
    return change(a.id, [&](domain::Actor& s) {
      a.created_at = s.created_at;
      a.updated_at = now;
      s = a;
    });
  }
  store::StoreResult<void> remove(std::string_view id) const override { return erase(id); }
};

class Tasks final : public store::TaskRepository, public Base, public Kind<domain::Task> {
 public:
  using Base::Base;
  // Filters the full list, so it has the same order, and `fail_list` and the pause act on it too.
  // An empty project id selects the tasks without a project.
  store::StoreResult<std::vector<domain::Task>> list_for_project(
      std::string_view project) const override {
    auto all = list_all();
    if (all)
      std::erase_if(*all, [&](const auto& t) { return t.project_id != project; });
    return all;
  }
  // By position, then creation time, then id. Two tasks at position 0 made at the same instant
  // still have a fixed order.
  store::StoreResult<std::vector<domain::Task>> list_all() const override {
    return listed([](const auto&) { return true; },
                  [](const auto& a, const auto& b) {
                    if (a.position != b.position)
                      return a.position < b.position;
                    if (before(a.created_at, b.created_at))
                      return true;
                    if (before(b.created_at, a.created_at))
                      return false;
                    return a.id < b.id;
                  });
  }
  store::StoreResult<domain::Task> get(std::string_view id) const override { return read(id); }
  store::StoreResult<domain::Task> create(domain::Task t) const override {
    t.id = fresh_id(t.id);
    t.created_at = t.updated_at = clock.now();
    return put(std::move(t));
  }
  // Position and checklist are kept along with the creation time: they have operations of their
  // own, so a task read earlier and written back cannot undo a change of order or of a checklist
  // entry.
  store::StoreResult<domain::Task> update(domain::Task t) const override {
    GoTime now = clock.now();
    return change(t.id, [&](domain::Task& s) {
      t.created_at = s.created_at;
      t.position = s.position;
      t.checklist = s.checklist;
      t.updated_at = now;
      s = t;
    });
  }
  // Not modelled here. It answers "not found" even for a task that exists, and so does
  // `set_positions`; a test that needs either has to use another fake.
  store::StoreResult<void> update_checklist(std::string_view,
                                            const store::ChecklistChange&) const override {
    return store::not_found();
  }
  store::StoreResult<void> set_positions(std::span<const store::TaskPosition>) const override {
    return store::not_found();
  }
  store::StoreResult<void> remove(std::string_view id) const override { return erase(id); }
};

class Topics final : public store::TopicRepository, public Base, public Kind<domain::Topic> {
 public:
  using Base::Base;
  // Clears links as well as nodes. The description nodes stay in the listed copies.
  store::StoreResult<std::vector<domain::Topic>> list(std::string_view project) const override {
    auto out = listed([&](const auto& t) { return t.project_id == project; },
                      [](const auto& a, const auto& b) {
                        if (before(a.created_at, b.created_at))
                          return true;
                        if (before(b.created_at, a.created_at))
                          return false;
                        return a.id < b.id;
                      });
    if (out)
      for (auto& t : *out) {
        t.nodes.clear();
        t.links.clear();
      }
    return out;
  }
  store::StoreResult<domain::Topic> get(std::string_view id) const override { return read(id); }
  store::StoreResult<domain::Topic> create(domain::Topic t) const override {
    t.id = fresh_id(t.id);
    t.created_at = t.updated_at = clock.now();
    return put(std::move(t));
  }
  // Nodes, links and description nodes are all kept from the store, since each has its own write
  // operation below. The other fields are taken from the caller.
  store::StoreResult<domain::Topic> update(domain::Topic t) const override {
    GoTime now = clock.now();
    return change(t.id, [&](domain::Topic& s) {
      t.created_at = s.created_at;
      t.nodes = s.nodes;
      t.links = s.links;
      t.description_nodes = s.description_nodes;
      t.updated_at = now;
      s = t;
    });
  }
  store::StoreResult<domain::NodeList> set_nodes(std::string_view id, domain::NodeList nodes,
                                                 Opt at) const override {
    auto r = change(id, [&](domain::Topic& s) {
      s.nodes = std::move(nodes);
      if (at)
        s.updated_at = *at;
    });
    if (!r)
      return std::unexpected(r.error());
    return r->nodes;
  }
  // Appends the link as given, without looking for a duplicate or filling in an id. The topic is
  // found through the link's own `topic_id`, and its update time moves.
  store::StoreResult<void> add_link(domain::TopicLink link) const override {
    GoTime now = clock.now();
    auto r = change(link.topic_id, [&](domain::Topic& s) {
      s.links.push_back(link);
      s.updated_at = now;
    });
    if (!r)
      return std::unexpected(r.error());
    return {};
  }
  // A link id the topic does not have is not an error: the call succeeds, counts as a write and
  // moves the update time. Only a missing topic answers "not found".
  store::StoreResult<void> remove_link(std::string_view topic,
                                       std::string_view link) const override {
    GoTime now = clock.now();
    auto r = change(topic, [&](domain::Topic& s) {
      std::erase_if(s.links, [&](const auto& l) { return l.id == link; });
      s.updated_at = now;
    });
    if (!r)
      return std::unexpected(r.error());
    return {};
  }
  // An absent value clears the description nodes. Unlike `set_nodes`, this moves the update time
  // in all cases.
  store::StoreResult<void> set_description_nodes(
      std::string_view id, std::optional<gocompat::json::RawJson> nodes) const override {
    GoTime now = clock.now();
    auto r = change(id, [&](domain::Topic& s) {
      s.description_nodes = nodes;
      s.updated_at = now;
    });
    if (!r)
      return std::unexpected(r.error());
    return {};
  }
  store::StoreResult<void> remove(std::string_view id) const override { return erase(id); }
};

class Standups final : public store::StandupRepository, public Base, public Kind<domain::Standup> {
 public:
  using Base::Base;
  // Latest day first. The comparison looks at the day alone, so stand-ups of one day would stay in
  // id order through the stable sort.
  store::StoreResult<std::vector<domain::Standup>> list(std::string_view project) const override {
    auto out = listed([&](const auto& s) { return s.project_id == project; },
                      [](const auto& a, const auto& b) { return a.day > b.day; });
    if (out)
      for (auto& s : *out)
        s.nodes.clear();
    return out;
  }
  store::StoreResult<domain::Standup> get(std::string_view id) const override { return read(id); }
  // Goes through the map itself and not through `read`, so it is not counted in `gets` and ignores
  // `unreadable`. REQUIRES: the caller does not hold `mutex`.
  store::StoreResult<domain::Standup> find_by_day(std::string_view project,
                                                  std::string_view day) const override {
    std::lock_guard lock(mutex);
    for (const auto& [id, s] : records)
      if (s.project_id == project && s.day == day)
        return s;
    return store::not_found();
  }
  // One stand-up per project and day. The checks come before an id is drawn, so a refused one uses
  // up neither an id nor a clock reading.
  store::StoreResult<domain::Standup> create(domain::Standup s) const override {
    if (s.project_id.empty())
      return std::unexpected(store::StoreError::Other{{"a standup belongs to a project"}});
    if (find_by_day(s.project_id, s.day))
      return std::unexpected(store::StoreError::AlreadyExists{});
    s.id = fresh_id(s.id);
    s.created_at = s.updated_at = clock.now();
    return put(std::move(s));
  }
  // Has no time argument, so the update time moves on every successful call, unlike the
  // `set_nodes` of the other kinds.
  store::StoreResult<domain::NodeList> set_nodes(std::string_view id,
                                                 domain::NodeList nodes) const override {
    GoTime now = clock.now();
    auto r = change(id, [&](domain::Standup& s) {
      s.nodes = std::move(nodes);
      s.updated_at = now;
    });
    if (!r)
      return std::unexpected(r.error());
    return r->nodes;
  }
  store::StoreResult<void> remove(std::string_view id) const override { return erase(id); }
};

// Needs the topics to tell an empty topic from an unknown one: the first gives an empty list, the
// second an error.
class Threads final : public store::ThreadRepository, public Base, public Kind<domain::Thread> {
 public:
  Threads(const store::Clock& c, const store::IdGenerator& i, const Topics& topics)
      : Base(c, i), topics_(topics) {}
  store::StoreResult<std::vector<domain::Thread>> list(std::string_view topic) const override {
    // The topics' lock is taken and released inside this read, before the threads' own lock, so
    // the two are never held together. A read that fails for another reason, such as a topic
    // marked unreadable, is answered as missing too.
    if (!topics_.read(topic))
      return missing(topic);
    return listed([&](const auto& t) { return t.topic_id == topic; },
                  [](const auto& a, const auto& b) {
                    if (before(a.created_at, b.created_at))
                      return true;
                    if (before(b.created_at, a.created_at))
                      return false;
                    return a.id < b.id;
                  });
  }
  // A thread has a creation time but no update time, and a refused one uses up no id.
  store::StoreResult<domain::Thread> create(domain::Thread t) const override {
    if (!topics_.read(t.topic_id))
      return missing(t.topic_id);
    t.id = fresh_id(t.id);
    t.created_at = clock.now();
    return put(std::move(t));
  }
  // Changes the name alone. The topic is not looked up, so a thread can be renamed after its topic
  // has gone.
  store::StoreResult<void> rename(std::string_view id, std::string name) const override {
    auto r = change(id, [&](domain::Thread& s) { s.name = name; });
    if (!r)
      return std::unexpected(r.error());
    return {};
  }
  store::StoreResult<void> remove(std::string_view id) const override { return erase(id); }

 private:
  // A general error that carries a text, not the "not found" value. Code that tests for "not
  // found" will therefore not recognise it.
  static std::unexpected<store::StoreError> missing(std::string_view topic) {
    return std::unexpected<store::StoreError>(store::StoreError::Other{
        {"topic \"" + std::string(topic) + "\" not found in any project"}});
  }
  const Topics& topics_;
};

// Does for threads what `Threads` does for topics. It looks one level up only: a thread whose
// topic has been removed still takes messages.
class Messages final : public store::MessageRepository, public Base, public Kind<domain::Message> {
 public:
  Messages(const store::Clock& c, const store::IdGenerator& i, const Threads& threads)
      : Base(c, i), threads_(threads) {}
  // Oldest first, with the id deciding when creation times are equal. While the clock stands still
  // that goes by text, so "n10" comes before "n2".
  store::StoreResult<std::vector<domain::Message>> list(std::string_view thread) const override {
    if (!threads_.read(thread))
      return missing(thread);
    return listed([&](const auto& m) { return m.thread_id == thread; },
                  [](const auto& a, const auto& b) {
                    if (before(a.created_at, b.created_at))
                      return true;
                    if (before(b.created_at, a.created_at))
                      return false;
                    return a.id < b.id;
                  });
  }
  store::StoreResult<domain::Message> get(std::string_view id) const override { return read(id); }
  store::StoreResult<domain::Message> create(domain::Message m) const override {
    if (!threads_.read(m.thread_id))
      return missing(m.thread_id);
    m.id = fresh_id(m.id);
    m.created_at = clock.now();
    return put(std::move(m));
  }
  store::StoreResult<void> remove(std::string_view id) const override { return erase(id); }

 private:
  // The same kind of text error as for a missing topic, naming the thread.
  static std::unexpected<store::StoreError> missing(std::string_view thread) {
    return std::unexpected<store::StoreError>(store::StoreError::Other{
        {"thread \"" + std::string(thread) + "\" not found in any project"}});
  }
  const Threads& threads_;
};

// Answers "not found" even to the lists, where a working store would give an empty one. A content
// rule that starts to use groups will fail in its tests at once instead of appearing to work.
struct NoGroups final : store::TaskGroupRepository {
  store::StoreResult<std::vector<domain::TaskGroup>> list_all() const override {
    return store::not_found();
  }
  store::StoreResult<std::vector<domain::TaskGroup>> list_for_project(
      std::string_view) const override {
    return store::not_found();
  }
  store::StoreResult<domain::TaskGroup> get(std::string_view) const override {
    return store::not_found();
  }
  store::StoreResult<domain::TaskGroup> create(domain::TaskGroup) const override {
    return store::not_found();
  }
  store::StoreResult<void> rename(std::string_view, std::string) const override {
    return store::not_found();
  }
  store::StoreResult<void> remove(std::string_view) const override { return store::not_found(); }
};
struct NoStatuses final : store::StatusRepository {
  store::StoreResult<std::vector<domain::Status>> list() const override {
    return store::not_found();
  }
  store::StoreResult<domain::Status> create(domain::Status) const override {
    return store::not_found();
  }
  store::StoreResult<void> rename(std::string_view, std::string) const override {
    return store::not_found();
  }
  store::StoreResult<void> remove(std::string_view) const override { return store::not_found(); }
};
// Setting a task's deadline cannot be tested with this fixture, since the lookup of any deadline
// fails.
struct NoDeadlines final : store::DeadlineRepository {
  store::StoreResult<std::vector<domain::Deadline>> list(std::string_view) const override {
    return store::not_found();
  }
  store::StoreResult<std::vector<domain::Deadline>> list_all() const override {
    return store::not_found();
  }
  store::StoreResult<domain::Deadline> get(std::string_view) const override {
    return store::not_found();
  }
  store::StoreResult<domain::Deadline> create(domain::Deadline) const override {
    return store::not_found();
  }
  store::StoreResult<domain::Deadline> update(domain::Deadline) const override {
    return store::not_found();
  }
  store::StoreResult<domain::Deadline> set_done(std::string_view, bool) const override {
    return store::not_found();
  }
  store::StoreResult<void> remove(std::string_view) const override { return store::not_found(); }
};
// `delete_for_project` fails as well, so a rule that clears a project's reminders needs a fake
// that holds them.
struct NoReminders final : store::ReminderRepository {
  store::StoreResult<std::vector<domain::Reminder>> list_all() const override {
    return store::not_found();
  }
  store::StoreResult<domain::Reminder> get(std::string_view) const override {
    return store::not_found();
  }
  store::StoreResult<domain::Reminder> create(domain::Reminder) const override {
    return store::not_found();
  }
  store::StoreResult<void> update(std::string_view, std::string, GoTime) const override {
    return store::not_found();
  }
  store::StoreResult<void> dismiss(std::string_view) const override { return store::not_found(); }
  store::StoreResult<void> undismiss(std::string_view) const override { return store::not_found(); }
  store::StoreResult<void> move_context_to_project(std::string_view,
                                                   std::optional<std::string>) const override {
    return store::not_found();
  }
  store::StoreResult<void> remove(std::string_view) const override { return store::not_found(); }
  store::StoreResult<void> delete_for_project(std::string_view) const override {
    return store::not_found();
  }
};

// Owns the kinds and hands them out as the store's interfaces. Tests use the public members for
// the maps and failure switches that the interfaces do not show.
class Repositories final : public store::Repositories {
 public:
  // All kinds share one clock and one id source, so ids are unique across kinds and, with ticking
  // on, creation times follow the order of the calls.
  Repositories(const store::Clock& c, const store::IdGenerator& i)
      : projects_(c, i),
        wiki_(c, i),
        meetings_(c, i),
        actors_(c, i),
        tasks_(c, i),
        topics_(c, i),
        standups_(c, i),
        threads_(c, i, topics_),
        messages_(c, i, threads_) {}

  const store::ProjectRepository& projects() const override { return projects_; }
  const store::WikiRepository& wiki() const override { return wiki_; }
  const store::MeetingRepository& meetings() const override { return meetings_; }
  const store::ActorRepository& actors() const override { return actors_; }
  const store::TaskRepository& tasks() const override { return tasks_; }
  const store::TopicRepository& topics() const override { return topics_; }
  const store::StandupRepository& standups() const override { return standups_; }
  const store::TaskGroupRepository& task_groups() const override { return groups_; }
  const store::StatusRepository& statuses() const override { return statuses_; }
  const store::DeadlineRepository& deadlines() const override { return deadlines_; }
  const store::ReminderRepository& reminders() const override { return reminders_; }
  const store::ThreadRepository& threads() const override { return threads_; }
  const store::MessageRepository& messages() const override { return messages_; }

  // `topics_` has to stand before `threads_`, and `threads_` before `messages_`: members are
  // destroyed in reverse order, so a parent outlives the kind that refers to it.
  Projects projects_;
  Wiki wiki_;
  Meetings meetings_;
  Actors actors_;
  Tasks tasks_;
  Topics topics_;
  Standups standups_;
  Threads threads_;
  Messages messages_;

 private:
  // Private because they have no records or switches a test could use.
  NoGroups groups_;
  NoStatuses statuses_;
  NoDeadlines deadlines_;
  NoReminders reminders_;
};

// Records every call as "add {id} {context word} {context id}" or "remove ...", in order;
// ids in `fail` answer an error instead (after being recorded).
class RecordingReferences final : public AttachmentReferences {
 public:
  // The error has the same wording as a missing attachment, so rules can be tested for what they
  // do when one reference cannot be added.
  std::expected<void, AttachmentReferenceError> add(std::string_view attachment, ContextType type,
                                                    std::string_view context) override {
    if (note("add", attachment, type, context))
      return std::unexpected(AttachmentReferenceError{"attachment " + std::string(attachment) +
                                                      " not found in any project"});
    return {};
  }
  // A success reports 0, whatever was added before: the calls are noted, but no set of references
  // is kept.
  std::expected<std::size_t, AttachmentReferenceError> remove(std::string_view attachment,
                                                              ContextType type,
                                                              std::string_view context) override {
    if (note("remove", attachment, type, context))
      return std::unexpected(AttachmentReferenceError{"refs.json: broken"});
    return 0;
  }
  // Empties the list as it hands it over, so the next call shows only what came after. Use it
  // between two steps of a test to check them one at a time.
  std::vector<std::string> take() {
    std::lock_guard lock(mutex);
    return std::exchange(calls, {});
  }

  std::mutex mutex;
  // Shared by all callers and guarded by `mutex`. With several threads the order is that in which
  // they got the lock.
  std::vector<std::string> calls;
  std::set<std::string, std::less<>> fail;

 private:
  // Answers whether the call should fail. Recording and looking up `fail` happen under one lock,
  // and the entry is written either way, so a test can see that a failing reference was attempted.
  bool note(const char* what, std::string_view attachment, ContextType type,
            std::string_view context) {
    std::lock_guard lock(mutex);
    calls.push_back(std::string(what) + " " + std::string(attachment) + " " +
                    std::string(context_type::word(type)) + " " + std::string(context));
    return fail.contains(attachment);
  }
};

// A Service over fresh fakes, with the recording references attached.
struct Fixture {
  // The order of the members matters: clock and ids are built before the store, which is given
  // references to them, and the service comes last because it takes all four.
  std::shared_ptr<Clock> clock = std::make_shared<Clock>();
  std::shared_ptr<Ids> ids = std::make_shared<Ids>();
  // Sharing the store does not keep the clock and ids alive, as it holds only references. The
  // pointers above do that, so keep them for as long as the store is used.
  std::shared_ptr<Repositories> store = std::make_shared<Repositories>(*clock, *ids);
  std::shared_ptr<RecordingReferences> refs = std::make_shared<RecordingReferences>();
  // The service gets the same objects the fixture holds, so a test can move the clock, make ids
  // fail or look at the recorded calls while the service is in use.
  Service service = Service::with_attachment_references(Service(store, clock, ids), refs);
};

}  // namespace service::content_testing
