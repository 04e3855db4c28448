/*
 * Keeps the services' records in maps in memory and answers the store's repository interfaces from
 * them. A call on an interface reaches a small class for its kind, which mostly hands the work to
 * the read, change, put, erase or listing helper of a shared base, where the lock, the failure
 * switches and the counters are handled. Callbacks passed to those helpers run under the kind's
 * lock, so they must not call a method that locks the same kind again. Threads look up their
 * topic, and messages their thread, through the parent's fake, which therefore has to exist first.
 * The fixture at the end puts a service on top of one full set, with a shared clock and id source.
 */
#pragma once
// In-memory repositories for the services' tests: every kind behaves as the store's does (ids and
// times filled in, kept fields kept, lists in the store's own orders from store/list_order.h,
// not-found answers), and each kind has one lock, as in the store. Tests reach the records
// directly through the public maps (hold `mutex` while other threads run), can make chosen
// operations fail, and can widen the window between a read and the write that follows it with a
// pause after a read or a list. A recording fake of the attachment references sits beside them.
// Test code only.

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "json/go_time.h"
#include "json/raw_json.h"
#include "service/attachment_references.h"
#include "service/service.h"
#include "store/list_order.h"
#include "store/priority.h"
#include "store/repositories.h"
#include "store/testing/test_clock.h"
#include "store/testing/test_ids.h"

namespace service::testing {

// EIO in the generic category makes the code compare equal to std::errc::io_error, so a test can
// check the cause as well as the path.
inline store::StoreError io_failure(const std::string& path) {
  return store::StoreError::Io{path, std::error_code(EIO, std::generic_category())};
}

// What every fake kind shares: a map of records under one lock, failure switches, counters and
// the pauses. Errors name the record's file as "{folder}{id}.json" and a listing as "listing".
template <class Record>
struct Kind {
  Kind(const store::Clock& c, const store::IdGenerator& i, std::string f = "")
      : clock(c), ids(i), folder(std::move(f)) {}

  // The clock and the id source are held by reference and must outlive the kind.
  const store::Clock& clock;
  const store::IdGenerator& ids;
  const std::string folder;  // "tasks/" for a kind the store keeps in a folder of its own

  // Mutable, like the records and counters, because the repository interfaces declare even their
  // writing methods const.
  mutable std::mutex mutex;
  // The transparent comparison lets a string_view be looked up without building a string.
  // Iteration runs by id, which is not the list order; listings are sorted afterwards.
  mutable std::map<std::string, Record, std::less<>> records;
  // Checked before the lookup, so an id listed here answers Io even when it has no record.
  // Listings ignore this set.
  std::set<std::string, std::less<>> unreadable;           // get answers Io
  // On a change the lookup comes first, so a missing record answers "not found" even when its id
  // is listed here.
  std::set<std::string, std::less<>> fail_write;           // writes of that id answer Io
  // Checked before the lookup, the reverse of a change: a listed id answers Io whether or not the
  // record exists.
  std::set<std::string, std::less<>> fail_remove;          // removals of that id answer Io
  bool fail_list = false;                                  // listings answer Io
  // Counts writes that succeeded. A removal neither adds to a count nor clears it, so the count
  // outlives the record.
  mutable std::map<std::string, int, std::less<>> writes;  // by id
  // Counts attempts, including those that fail or find nothing. It is atomic, so a test can read
  // it without taking the mutex.
  mutable std::atomic<int> gets{0};
  std::chrono::microseconds pause_after_get{0};
  std::chrono::microseconds pause_after_list{0};
  // Called before the lock is taken, so it may read or change this same kind, for instance to slip
  // in a write just before the listing. Starting another listing of the kind from here would call
  // it again.
  std::function<void()> on_list;  // runs as each listing begins

  // Every write of the kind, whichever record.
  int total_writes() const {
    // Takes the lock itself, so a caller already holding `mutex` would deadlock. Two writes of one
    // id and one of another give 3.
    std::lock_guard lock(mutex);
    int total = 0;
    for (const auto& [id, count] : writes)
      total += count;
    return total;
  }

  // With the folder "tasks/" and the id "t1" the error names "tasks/t1.json"; with no folder it
  // names "t1.json".
  store::StoreError failure(std::string_view id) const {
    return io_failure(folder + std::string(id) + ".json");
  }

  // An id the caller has set is kept, which lets a test choose its ids; the generator is asked
  // only for an empty one.
  std::string fresh_id(const std::string& id) const { return id.empty() ? *ids.new_id() : id; }

  store::StoreResult<Record> read(std::string_view id) const {
    Record copy;
    {
      // The lock covers the count, the checks and the copy, and ends before the pause. Another
      // thread can then change or remove the record while this caller waits with a copy that has
      // become stale, which is the race the pause is meant to widen.
      std::lock_guard lock(mutex);
      ++gets;
      if (unreadable.contains(id))
        return std::unexpected(failure(id));
      auto found = records.find(id);
      if (found == records.end())
        return store::not_found();
      copy = found->second;
    }
    // Reached by successful reads only; an Io or "not found" answer returns at once.
    if (pause_after_get.count() > 0)
      std::this_thread::sleep_for(pause_after_get);
    return copy;
  }

  // Runs `fn` on the stored record and answers the record as changed.
  template <class Change>
  store::StoreResult<Record> change(std::string_view id, Change&& fn) const {
    // Lookup, failure check and change form one step under the lock. Both early returns come
    // before `fn`, so a refused write leaves the record and its count as they were.
    std::lock_guard lock(mutex);
    auto found = records.find(id);
    if (found == records.end())
      return store::not_found();
    if (fail_write.contains(id))
      return std::unexpected(failure(id));
    fn(found->second);
    // Counted under the map's own key, which stays the same even when `fn` assigns a whole new
    // record.
    ++writes[found->first];
    return found->second;
  }

  template <class Change>
  store::StoreResult<void> change_void(std::string_view id, Change&& fn) const {
    // For the interface methods that answer no record: the changed copy is dropped and an error is
    // passed on.
    auto changed = change(id, std::forward<Change>(fn));
    if (!changed)
      return std::unexpected(changed.error());
    return {};
  }

  // Stores `record` as it is; `prepare` may finish it under the lock first.
  template <class Prepare>
  store::StoreResult<Record> put(Record record, Prepare&& prepare) const {
    // There is no check for an existing id: a record with the same id is replaced. The write
    // failure is tested before `prepare`, so a refused record is not finished either.
    std::lock_guard lock(mutex);
    if (fail_write.contains(record.id))
      return std::unexpected(failure(record.id));
    // Runs while the new record is not yet in the map, so `prepare` sees just the earlier records,
    // and none can be added between its look and the store below. Task creation relies on this for
    // its position.
    prepare(record);
    records[record.id] = record;
    ++writes[record.id];
    return record;
  }
  store::StoreResult<Record> put(Record record) const {
    return put(std::move(record), [](Record&) {});
  }

  // A new record: a fresh id where it has none, createdAt (and updatedAt where the kind has one)
  // now.
  template <class Prepare>
  store::StoreResult<Record> create_record(Record record, Prepare&& prepare) const {
    // The id has to be filled in before `put`, which uses it both for the failure check and as the
    // map key.
    record.id = fresh_id(record.id);
    // Replaces a creation time set by the caller. To plant a record with a chosen time, write to
    // the map directly.
    record.created_at = clock.now();
    // Compiled only for kinds that have the field. Copying the first stamp, rather than asking the
    // clock again, keeps the two equal on a new record.
    if constexpr (requires { record.updated_at; })
      record.updated_at = record.created_at;
    return put(std::move(record), std::forward<Prepare>(prepare));
  }
  store::StoreResult<Record> create_record(Record record) const {
    return create_record(std::move(record), [](Record&) {});
  }

  store::StoreResult<void> erase(std::string_view id) const {
    // The failure switch is read before the lookup, and a refused removal leaves the record in
    // place.
    std::lock_guard lock(mutex);
    if (fail_remove.contains(id))
      return std::unexpected(failure(id));
    auto found = records.find(id);
    if (found == records.end())
      return store::not_found();
    records.erase(found);
    return {};
  }

  // The records `keep` picks, in the store's list order of the kind.
  template <class Keep>
  store::StoreResult<std::vector<Record>> listed(Keep&& keep) const {
    // Runs even when the listing is about to fail through `fail_list`.
    if (on_list)
      on_list();
    std::vector<Record> out;
    {
      // `keep` sees the records under the lock and the matches are copied out, so the result is a
      // snapshot of one moment.
      std::lock_guard lock(mutex);
      if (fail_list)
        return std::unexpected(io_failure("listing"));
      for (const auto& [id, record] : records) {
        if (keep(record))
          out.push_back(record);
      }
    }
    // Sorting works on the copies, after the lock is released, and so does the pause. Writes made
    // during the pause do not show in the answer.
    store::sort_in_list_order(std::span<Record>(out));
    if (pause_after_list.count() > 0)
      std::this_thread::sleep_for(pause_after_list);
    return out;
  }
  store::StoreResult<std::vector<Record>> listed() const {
    return listed([](const Record&) { return true; });
  }
  // A project without records, or one that does not exist, gives an empty list and not an error.
  store::StoreResult<std::vector<Record>> listed_in(std::string_view project) const {
    return listed([&](const Record& r) { return r.project_id == project; });
  }
};

// Listings leave the nodes out, as the store's do.
template <class Record>
store::StoreResult<std::vector<Record>> without_nodes(store::StoreResult<std::vector<Record>> out) {
  // Clears the nodes in the copies a listing made; the stored records keep theirs, and a get still
  // returns them. A failed listing passes through unchanged.
  if (out) {
    for (Record& record : *out)
      record.nodes.clear();
  }
  return out;
}

// The node owners' shared operations: an update keeps createdAt and the nodes and stamps
// updatedAt; set_nodes replaces the nodes and stamps updatedAt only when given an instant.
template <class Record, class Interface>
class NodeOwners : public Interface, public Kind<Record> {
 public:
  using Kind<Record>::Kind;

  store::StoreResult<Record> get(std::string_view id) const override { return this->read(id); }
  store::StoreResult<Record> create(Record record) const override {
    return this->create_record(std::move(record));
  }
  store::StoreResult<Record> update(Record record) const override {
    // Read once before the lock, so the stamp is the time the update was asked for, even if it
    // then waits for another thread.
    gocompat::json::GoTime now = this->clock.now();
    // The caller's record replaces the stored one whole, after the kept fields have been copied
    // into it. Nodes sent with an update are therefore dropped without an error; set_nodes is the
    // way to change them. An unknown id answers "not found" and creates nothing.
    return this->change(record.id, [&](Record& stored) {
      record.created_at = stored.created_at;
      record.nodes = stored.nodes;
      record.updated_at = now;
      // Has to run before the assignment below, while `stored` still holds the old values.
      keep_more(stored, record);
      stored = record;
    });
  }
  store::StoreResult<domain::NodeList> set_nodes(
      std::string_view id, domain::NodeList nodes,
      std::optional<gocompat::json::GoTime> at) const override {
    // Without an instant the nodes are still replaced and the write still counted; just updatedAt
    // stays as it was.
    auto changed = this->change(id, [&](Record& stored) {
      stored.nodes = std::move(nodes);
      if (at)
        stored.updated_at = *at;
    });
    if (!changed)
      return std::unexpected(changed.error());
    // Taken from the copy made under the lock, so these are the nodes this call stored, even if
    // another thread has replaced them since.
    return changed->nodes;
  }
  store::StoreResult<void> remove(std::string_view id) const override { return this->erase(id); }

 protected:
  // What else an update keeps of the stored record.
  virtual void keep_more(const Record&, Record&) const {}
};

class Projects final : public NodeOwners<domain::Project, store::ProjectRepository> {
 public:
  using NodeOwners::NodeOwners;
  store::StoreResult<std::vector<domain::Project>> list() const override {
    // Projects have no parent, so the listing takes all of them.
    return without_nodes(listed());
  }
  // A project found is answered only after `pause_after_exists`: the window between a rule's look
  // for its project and the write that follows.
  store::StoreResult<void> exists(std::string_view id) const override {
    {
      // The block ends the lock before the pause, so another thread can remove the project while
      // this call goes on to answer that it exists. This look does not count in `gets` and ignores
      // `unreadable`.
      std::lock_guard lock(mutex);
      if (!records.contains(id))
        return store::not_found();
    }
    if (pause_after_exists.count() > 0)
      std::this_thread::sleep_for(pause_after_exists);
    return {};
  }

  std::chrono::microseconds pause_after_exists{0};
};

class Wiki final : public NodeOwners<domain::WikiPage, store::WikiRepository> {
 public:
  using NodeOwners::NodeOwners;
  store::StoreResult<std::vector<domain::WikiPage>> list(std::string_view project) const override {
    return without_nodes(listed_in(project));
  }
  store::StoreResult<void> remove(std::string_view id) const override {
    {
      // The block must close before `erase`, which locks the same mutex; holding it across that
      // call would deadlock.
      std::lock_guard lock(mutex);
      // Noted before the outcome is known, so removals that fail or find nothing are in the list
      // too.
      removed.push_back(std::string(id));
      // Tested ahead of `fail_remove`, so an id in both sets answers "not found". The record is
      // really gone afterwards, as if the other caller had removed it.
      if (vanished.contains(id)) {
        records.erase(std::string(id));
        return store::not_found();
      }
    }
    return erase(id);
  }
  mutable std::vector<std::string> removed;  // every id asked for, in order
  // Ids that another caller removes just before this one's removal: it answers "not found".
  std::set<std::string, std::less<>> vanished;
};

class Meetings final : public NodeOwners<domain::MeetingNote, store::MeetingRepository> {
 public:
  using NodeOwners::NodeOwners;
  store::StoreResult<std::vector<domain::MeetingNote>> list(
      std::string_view project) const override {
    return without_nodes(listed_in(project));
  }
};

class Topics final : public NodeOwners<domain::Topic, store::TopicRepository> {
 public:
  using NodeOwners::NodeOwners;
  store::StoreResult<std::vector<domain::Topic>> list(std::string_view project) const override {
    // A topic's listing leaves out its links as well as its nodes, while the description nodes
    // stay in. A get returns all three.
    auto out = without_nodes(listed_in(project));
    if (out) {
      for (domain::Topic& topic : *out)
        topic.links.clear();
    }
    return out;
  }
  store::StoreResult<void> add_link(domain::TopicLink link) const override {
    gocompat::json::GoTime now = clock.now();
    // The topic to change is named by the link itself. Links are appended in the order they
    // arrive, with no check for an id already present.
    return change_void(link.topic_id, [&](domain::Topic& stored) {
      stored.links.push_back(link);
      stored.updated_at = now;
    });
  }
  store::StoreResult<void> remove_link(std::string_view topic,
                                       std::string_view link) const override {
    gocompat::json::GoTime now = clock.now();
    return change_void(topic, [&](domain::Topic& stored) {
      // A link id that is not there is no error: the call succeeds, stamps updatedAt and counts a
      // write. Only a missing topic answers "not found".
      std::erase_if(stored.links, [&](const domain::TopicLink& l) { return l.id == link; });
      stored.updated_at = now;
    });
  }
  store::StoreResult<void> set_description_nodes(
      std::string_view id, std::optional<gocompat::json::RawJson> nodes) const override {
    gocompat::json::GoTime now = clock.now();
    return change_void(id, [&](domain::Topic& stored) {
      // Replaces what was stored, and no value is stored as no value, so this is also how the
      // description nodes are taken away.
      stored.description_nodes = nodes;
      stored.updated_at = now;
    });
  }

 protected:
  // Links and description nodes have their own methods, so a topic update must not touch them.
  // Without this, updating from a listed topic, whose links were cleared, would wipe the stored
  // links.
  void keep_more(const domain::Topic& stored, domain::Topic& topic) const override {
    topic.links = stored.links;
    topic.description_nodes = stored.description_nodes;
  }
};

class Actors final : public store::ActorRepository, public Kind<domain::Actor> {
 public:
  using Kind::Kind;
  store::StoreResult<std::vector<domain::Actor>> list(std::string_view project) const override {
    return listed_in(project);
  }
  store::StoreResult<domain::Actor> get(std::string_view id) const override { return read(id); }
  store::StoreResult<domain::Actor> create(domain::Actor actor) const override {
    return create_record(std::move(actor));
  }
  store::StoreResult<domain::Actor> update(domain::Actor actor) const override {
    gocompat::json::GoTime now = clock.now();
    // The creation time is the one field kept; the rest, apart from the new stamp, comes from the
    // caller.
    return change(actor.id, [&](domain::Actor& stored) {
      actor.created_at = stored.created_at;
      actor.updated_at = now;
      stored = actor;
    });
  }
  store::StoreResult<void> remove(std::string_view id) const override { return erase(id); }
};

class Standups final : public store::StandupRepository, public Kind<domain::Standup> {
 public:
  using Kind::Kind;
  store::StoreResult<std::vector<domain::Standup>> list(std::string_view project) const override {
    return without_nodes(listed_in(project));
  }
  store::StoreResult<domain::Standup> get(std::string_view id) const override { return read(id); }
  store::StoreResult<domain::Standup> find_by_day(std::string_view project,
                                                  std::string_view day) const override {
    // A scan under one lock that returns the standup with its nodes. It bypasses `read`, so
    // `gets`, `unreadable` and the read pause have no part in it.
    std::lock_guard lock(mutex);
    for (const auto& [id, standup] : records) {
      if (standup.project_id == project && standup.day == day)
        return standup;
    }
    return store::not_found();
  }
  store::StoreResult<domain::Standup> create(domain::Standup standup) const override {
    if (standup.project_id.empty())
      return std::unexpected(store::StoreError::Other{{"a standup belongs to a project"}});
    // The day is unique within a project: a second standup for the same project and day is
    // refused, while another project may use that day. The lookup takes and releases the lock
    // itself, so it must not be called with `mutex` held.
    if (find_by_day(standup.project_id, standup.day))
      return std::unexpected(store::StoreError::AlreadyExists{});
    return create_record(std::move(standup));
  }
  store::StoreResult<domain::NodeList> set_nodes(std::string_view id,
                                                 domain::NodeList nodes) const override {
    gocompat::json::GoTime now = clock.now();
    // Unlike the node owners' set_nodes, this one takes no instant and stamps updatedAt with the
    // clock on each successful call.
    auto changed = change(id, [&](domain::Standup& stored) {
      stored.nodes = std::move(nodes);
      stored.updated_at = now;
    });
    if (!changed)
      return std::unexpected(changed.error());
    return changed->nodes;
  }
  store::StoreResult<void> remove(std::string_view id) const override { return erase(id); }
};

// The kinds whose records sit under a record of another kind (threads under a topic, messages
// under a thread): a listing or a new record under a parent that is missing fails as the store's
// does.
template <class Record, class Interface, class Parent, std::string Record::*kParentId>
class UnderParent : public Interface, public Kind<Record> {
 public:
  // The parent kind is kept by reference, so it must be built before this one and outlive it. The
  // word appears in the missing-parent message.
  UnderParent(const store::Clock& c, const store::IdGenerator& i, const Parent& parents,
              const char* parent_word)
      : Kind<Record>(c, i), parents_(parents), parent_word_(parent_word) {}
  store::StoreResult<std::vector<Record>> list(std::string_view parent) const override {
    // This is a full read of the parent: it adds to the parent's `gets` and waits out its read
    // pause. Any failure of that read, an Io included, is answered as a missing parent. The
    // parent's lock is released before this kind's is taken, so the two are not held together.
    if (!parents_.read(parent))
      return missing(parent);
    return this->listed([&](const Record& r) { return r.*kParentId == parent; });
  }
  store::StoreResult<Record> create(Record record) const override {
    // Checked before an id is made, so a refused record uses up none from the generator.
    if (!parents_.read(record.*kParentId))
      return missing(record.*kParentId);
    return this->create_record(std::move(record));
  }
  // Looks at no parent, so a record can still be removed after its parent is gone.
  store::StoreResult<void> remove(std::string_view id) const override { return this->erase(id); }

 private:
  std::unexpected<store::StoreError> missing(std::string_view parent) const {
    // For the word "topic" and the parent "t1" the text reads: topic "t1" not found in any
    // project. It is a general error, not the "not found" answer, so callers can tell a missing
    // parent from a missing record.
    return std::unexpected<store::StoreError>(store::StoreError::Other{
        {std::string(parent_word_) + " \"" + std::string(parent) + "\" not found in any project"}});
  }
  const Parent& parents_;
  const char* parent_word_;
};

class Threads final : public UnderParent<domain::Thread, store::ThreadRepository, Topics,
                                         &domain::Thread::topic_id> {
 public:
  Threads(const store::Clock& c, const store::IdGenerator& i, const Topics& topics)
      : UnderParent(c, i, topics, "topic") {}
  store::StoreResult<void> rename(std::string_view id, std::string name) const override {
    // Changes the name alone and sets no stamp.
    return change_void(id, [&](domain::Thread& stored) { stored.name = name; });
  }
};

class Messages final : public UnderParent<domain::Message, store::MessageRepository, Threads,
                                          &domain::Message::thread_id> {
 public:
  Messages(const store::Clock& c, const store::IdGenerator& i, const Threads& threads)
      : UnderParent(c, i, threads, "thread") {}
  store::StoreResult<domain::Message> get(std::string_view id) const override { return read(id); }
};

class Tasks final : public store::TaskRepository, public Kind<domain::Task> {
 public:
  Tasks(const store::Clock& c, const store::IdGenerator& i) : Kind(c, i, "tasks/") {}

  store::StoreResult<std::vector<domain::Task>> list_for_project(
      std::string_view project) const override {
    return listed_in(project);
  }
  store::StoreResult<std::vector<domain::Task>> list_all() const override { return listed(); }
  store::StoreResult<domain::Task> get(std::string_view id) const override { return read(id); }

  // Starts with no checklist, after the last task of the manual order.
  store::StoreResult<domain::Task> create(domain::Task task) const override {
    // A word that is not a known priority is stored as "none" rather than refused.
    task.priority = canonical(task.priority);
    task.checklist.clear();
    // The position is worked out inside `prepare`, under the same lock as the store, so two tasks
    // created at once cannot both be placed after the same last task.
    return create_record(std::move(task), [&](domain::Task& made) {
      std::vector<domain::Task> all;
      // Reads the map directly because `listed` would lock the mutex a second time and deadlock.
      // Tasks of every project are included, so the position follows the last one overall.
      for (const auto& [id, other] : records)
        all.push_back(other);
      store::sort_in_list_order(std::span<domain::Task>(all));
      // The first task gets 1024 and the next 2048. If the last task was moved to 1536, the new
      // one gets 2560.
      made.position = all.empty() ? kPositionStep : all.back().position + kPositionStep;
    });
  }
  store::StoreResult<domain::Task> update(domain::Task task) const override {
    gocompat::json::GoTime now = clock.now();
    // Position and checklist are taken from the stored task whatever the caller sends; they change
    // through set_positions, update_checklist or change_each instead.
    return change(task.id, [&](domain::Task& stored) {
      task.created_at = stored.created_at;
      task.position = stored.position;
      task.checklist = stored.checklist;
      task.priority = canonical(task.priority);
      task.updated_at = now;
      stored = task;
    });
  }
  store::StoreResult<void> update_checklist(std::string_view id,
                                            const store::ChecklistChange& change) const override {
    // Locks by hand because the caller's function can itself fail, which the shared `change`
    // helper has no way to report. The parameter also hides that helper's name here.
    std::lock_guard lock(mutex);
    auto found = records.find(id);
    if (found == records.end())
      return store::not_found();
    // Runs under the lock on the stored list, so two checklist changes cannot overwrite each
    // other. Its error is passed on before the stamp and the count are touched.
    auto changed = change(found->second.checklist);
    if (!changed)
      return std::unexpected(changed.error());
    found->second.checklist = std::move(*changed);
    found->second.updated_at = clock.now();
    ++writes[found->first];
    return {};
  }
  store::StoreResult<void> set_positions(
      std::span<const store::TaskPosition> positions) const override {
    // Held for the whole batch, so no other thread sees it half applied while it runs.
    std::lock_guard lock(mutex);
    // Counts calls, also those that fail or carry no pairs; `position_log` shows what was really
    // written.
    ++set_positions_calls;
    // One instant for the whole batch, so all tasks moved by one call share the same updatedAt.
    gocompat::json::GoTime now = clock.now();
    for (const store::TaskPosition& pair : positions) {
      auto found = records.find(pair.id);
      // A missing task ends the batch, but the pairs before it stay written, logged and counted.
      // The same holds for the failure below.
      if (found == records.end())
        return store::not_found();
      // With 2 left and three pairs, the first two are written and the third answers Io. The value
      // then stays at 0, so later calls fail too until the test resets it; a negative value passes
      // both tests and is not counted down.
      if (position_writes_left == 0)
        return std::unexpected(failure(pair.id));
      if (position_writes_left > 0)
        --position_writes_left;
      found->second.position = pair.position;
      found->second.updated_at = now;
      position_log.push_back(pair);
      ++writes[pair.id];
    }
    return {};
  }
  store::StoreResult<std::vector<std::string>> change_each(
      std::span<const std::string> task_ids, const store::TaskChange& change) const override {
    // One lock covers all the tasks, so reading, changing and writing them is a single step to
    // other threads.
    std::lock_guard lock(mutex);
    std::vector<std::string> changed;
    for (const std::string& id : task_ids) {
      ++gets;
      if (unreadable.contains(id))
        return std::unexpected(failure(id));
      auto found = records.find(id);
      // A missing id is passed over, unlike in set_positions, and is left out of the answer; an
      // unreadable one ends the batch with Io.
      if (found == records.end())
        continue;
      // The change works on a copy, so a task it declines, or one whose write fails, stays exactly
      // as stored.
      domain::Task task = found->second;
      // False means "leave this task": no stamp, no write counted, and `fail_write` is not
      // consulted, so a listed id fails only when there is something to write.
      if (!change(task))
        continue;
      // The tasks before this one stay written, as a batch failing part-way leaves them.
      if (fail_write.contains(id))
        return std::unexpected(failure(id));
      // The priority and the stamp are settled here after the change has run; its other edits,
      // position and checklist included, are stored as made.
      task.priority = canonical(task.priority);
      task.updated_at = clock.now();
      found->second = std::move(task);
      ++writes[found->first];
      changed.push_back(id);
    }
    // The ids really written, in the order asked for. When the batch fails part-way the caller
    // gets the error alone, without the ids already done.
    return changed;
  }
  store::StoreResult<void> remove(std::string_view id) const override { return erase(id); }

  static std::string canonical(const std::string& word) {
    return domain::priority::is_known(word) ? word : "none";
  }

  mutable int set_positions_calls = 0;
  mutable std::vector<store::TaskPosition> position_log;  // every pair written, in order
  mutable int position_writes_left = -1;                  // -1: unlimited; 0: the next pair fails

 private:
  // A wide step between doubles leaves room to put a task between two neighbours: 1536 fits
  // between 1024 and 2048 without moving either.
  static constexpr double kPositionStep = 1024.0;
};

// The kinds whose records are a name and an id (task groups, statuses): no stamps, renamed in
// place.
template <class Record, class Interface>
class NamedRecords : public Interface, public Kind<Record> {
 public:
  using Kind<Record>::Kind;
  store::StoreResult<Record> create(Record record) const override {
    // Goes to `put` directly instead of create_record, because that one assigns a creation time,
    // which these kinds do without.
    record.id = this->fresh_id(record.id);
    return this->put(std::move(record));
  }
  store::StoreResult<void> rename(std::string_view id, std::string name) const override {
    // The name can be moved because the helper runs this at most once, and not at all when the id
    // is missing or its write fails.
    return this->change_void(id, [&](Record& stored) { stored.name = std::move(name); });
  }
  store::StoreResult<void> remove(std::string_view id) const override { return this->erase(id); }
};

class TaskGroups final : public NamedRecords<domain::TaskGroup, store::TaskGroupRepository> {
 public:
  TaskGroups(const store::Clock& c, const store::IdGenerator& i)
      : NamedRecords(c, i, "task_groups/") {}
  store::StoreResult<std::vector<domain::TaskGroup>> list_all() const override { return listed(); }
  store::StoreResult<std::vector<domain::TaskGroup>> list_for_project(
      std::string_view project) const override {
    return listed_in(project);
  }
  store::StoreResult<domain::TaskGroup> get(std::string_view id) const override { return read(id); }
};

class Statuses final : public NamedRecords<domain::Status, store::StatusRepository> {
 public:
  Statuses(const store::Clock& c, const store::IdGenerator& i) : NamedRecords(c, i, "statuses/") {}
  store::StoreResult<std::vector<domain::Status>> list() const override { return listed(); }
};

class Deadlines final : public store::DeadlineRepository, public Kind<domain::Deadline> {
 public:
  using Kind::Kind;
  store::StoreResult<std::vector<domain::Deadline>> list(std::string_view project) const override {
    return listed_in(project);
  }
  store::StoreResult<std::vector<domain::Deadline>> list_all() const override { return listed(); }
  store::StoreResult<domain::Deadline> get(std::string_view id) const override { return read(id); }
  store::StoreResult<domain::Deadline> create(domain::Deadline deadline) const override {
    return create_record(std::move(deadline));
  }
  // Keeps createdAt and the done flag.
  store::StoreResult<domain::Deadline> update(domain::Deadline deadline) const override {
    // The done flag sent with an update is ignored; set_done is the way to change it. No update
    // time is stamped here.
    return change(deadline.id, [&](domain::Deadline& stored) {
      deadline.created_at = stored.created_at;
      deadline.done = stored.done;
      stored = deadline;
    });
  }
  store::StoreResult<domain::Deadline> set_done(std::string_view id, bool done) const override {
    // Setting the value it already has succeeds and still counts as a write.
    return change(id, [&](domain::Deadline& stored) { stored.done = done; });
  }
  store::StoreResult<void> remove(std::string_view id) const override { return erase(id); }
};

class Reminders final : public store::ReminderRepository, public Kind<domain::Reminder> {
 public:
  Reminders(const store::Clock& c, const store::IdGenerator& i) : Kind(c, i, "reminders/") {}
  store::StoreResult<std::vector<domain::Reminder>> list_all() const override { return listed(); }
  store::StoreResult<domain::Reminder> get(std::string_view id) const override { return read(id); }
  store::StoreResult<domain::Reminder> create(domain::Reminder reminder) const override {
    return create_record(std::move(reminder));
  }
  store::StoreResult<void> update(std::string_view id, std::string message,
                                  gocompat::json::GoTime trigger_at) const override {
    // Touches the text and the time alone, so a dismissed reminder stays dismissed when it is
    // moved to a later time.
    return change_void(id, [&](domain::Reminder& stored) {
      stored.message = std::move(message);
      stored.trigger_at = trigger_at;
    });
  }
  store::StoreResult<void> dismiss(std::string_view id) const override {
    return change_void(id, [](domain::Reminder& stored) { stored.dismissed = true; });
  }
  store::StoreResult<void> undismiss(std::string_view id) const override {
    return change_void(id, [](domain::Reminder& stored) { stored.dismissed = false; });
  }
  store::StoreResult<void> move_context_to_project(
      std::string_view context_id, std::optional<std::string> project_id) const override {
    // Returns before the lock and the failure switch. Going on with an empty id would move every
    // reminder whose own context id is empty.
    if (context_id.empty())
      return {};
    std::lock_guard lock(mutex);
    if (fail_move_context)
      return std::unexpected(io_failure("reminders"));
    // Every reminder of the context is moved in one step under the lock, and no project id takes
    // them out of their project. No match is a success.
    for (auto& [id, reminder] : records) {
      if (reminder.context_id == context_id)
        reminder.project_id = project_id;
    }
    return {};
  }
  store::StoreResult<void> remove(std::string_view id) const override { return erase(id); }
  // Passes over the reminders in `fail_remove`.
  store::StoreResult<void> delete_for_project(std::string_view project_id) const override {
    std::lock_guard lock(mutex);
    // A reminder without a project matches no id and stays. Those passed over are not reported:
    // the call succeeds, and a test finds them still in `records`.
    std::erase_if(records, [&](const auto& entry) {
      return entry.second.project_id == project_id && !fail_remove.contains(entry.first);
    });
    return {};
  }

  bool fail_move_context = false;
};

class Repositories final : public store::Repositories {
 public:
  Repositories(const store::Clock& c, const store::IdGenerator& i)
      : projects_(c, i),
        wiki_(c, i),
        meetings_(c, i),
        actors_(c, i),
        tasks_(c, i),
        topics_(c, i),
        standups_(c, i),
        task_groups_(c, i),
        statuses_(c, i),
        deadlines_(c, i),
        reminders_(c, i),
        threads_(c, i, topics_),
        messages_(c, i, threads_) {}

  // The accessors hand out the interface, as the services see it; tests use the public members
  // below to reach the maps and switches.
  const store::ProjectRepository& projects() const override { return projects_; }
  const store::WikiRepository& wiki() const override { return wiki_; }
  const store::MeetingRepository& meetings() const override { return meetings_; }
  const store::ActorRepository& actors() const override { return actors_; }
  const store::TaskRepository& tasks() const override { return tasks_; }
  const store::TopicRepository& topics() const override { return topics_; }
  const store::StandupRepository& standups() const override { return standups_; }
  const store::TaskGroupRepository& task_groups() const override { return task_groups_; }
  const store::StatusRepository& statuses() const override { return statuses_; }
  const store::DeadlineRepository& deadlines() const override { return deadlines_; }
  const store::ReminderRepository& reminders() const override { return reminders_; }
  const store::ThreadRepository& threads() const override { return threads_; }
  const store::MessageRepository& messages() const override { return messages_; }

  Projects projects_;
  Wiki wiki_;
  Meetings meetings_;
  Actors actors_;
  Tasks tasks_;
  Topics topics_;
  Standups standups_;
  TaskGroups task_groups_;
  Statuses statuses_;
  Deadlines deadlines_;
  Reminders reminders_;
  // Members are built in the order declared here, whatever the constructor's list says. Threads
  // must follow topics, and messages must follow threads, since each keeps a reference to the one
  // before.
  Threads threads_;
  Messages messages_;
};

// Records every call as "add {id} {context word} {context id}" or "remove ...", in order;
// ids in `fail` answer an error instead (after being recorded).
class RecordingReferences final : public AttachmentReferences {
 public:
  std::expected<void, AttachmentReferenceError> add(std::string_view attachment, ContextType type,
                                                    std::string_view context) override {
    if (note("add", attachment, type, context))
      return std::unexpected(AttachmentReferenceError{"attachment " + std::string(attachment) +
                                                      " not found in any project"});
    return {};
  }
  std::expected<std::size_t, AttachmentReferenceError> remove(std::string_view attachment,
                                                              ContextType type,
                                                              std::string_view context) override {
    if (note("remove", attachment, type, context))
      return std::unexpected(AttachmentReferenceError{"refs.json: broken"});
    // Success answers 0 whatever was added earlier, since this fake keeps a log of calls and not
    // the references themselves.
    return 0;
  }
  // Hands over the calls so far and empties the log in one step, so a test can take once after its
  // setup and then see just the calls of the step it checks.
  std::vector<std::string> take() {
    std::lock_guard lock(mutex);
    return std::exchange(calls, {});
  }

  std::mutex mutex;
  std::vector<std::string> calls;
  std::set<std::string, std::less<>> fail;

 private:
  bool note(const char* what, std::string_view attachment, ContextType type,
            std::string_view context) {
    // The call is logged and the failure decided under one lock. An id in `fail` fails both adding
    // and removing, in whatever context.
    std::lock_guard lock(mutex);
    calls.push_back(std::string(what) + " " + std::string(attachment) + " " +
                    std::string(context_type::word(type)) + " " + std::string(context));
    return fail.contains(attachment);
  }
};

// A Service over fresh fakes, with the recording references attached and direct access to all.
struct ServiceFixture {
  // The order of these members matters, as each initializer uses earlier ones: the repositories
  // need the clock and the ids, and the service needs all of them.
  std::shared_ptr<store::testing::TestClock> clock = std::make_shared<store::testing::TestClock>();
  std::shared_ptr<store::testing::TestIds> ids = std::make_shared<store::testing::TestIds>();
  // The fakes keep plain references to the clock and the ids, which the shared pointers do not
  // extend. Code that holds on to the store after the fixture is gone must keep those two alive as
  // well.
  std::shared_ptr<Repositories> store = std::make_shared<Repositories>(*clock, *ids);
  std::shared_ptr<RecordingReferences> refs = std::make_shared<RecordingReferences>();
  // The service gets the same shared objects the fixture exposes, so advancing the clock or
  // setting a failure switch takes effect on its next call.
  Service service = Service::with_attachment_references(Service(store, clock, ids), refs);
};

}  // namespace service::testing
