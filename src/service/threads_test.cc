/*
 * Runs the thread and message operations against fake repositories and compares results, error
 * texts, stored records and the log of attachment reference calls. Tests change the fake store's
 * record maps directly to set up owners or make them vanish, then go through the service
 * functions. Reading the reference log with take() also empties it, so each check sees only the
 * calls since the last one. The final test runs operations on a second thread to show that a
 * create and its owner's delete exclude each other through the record lock.
 */
#include "service/threads.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <optional>

#include "service/topics.h"

#include "service/testing/fake_repositories.h"

namespace service::threads {
namespace {

using namespace service::testing;
using Strings = std::vector<std::string>;

// One embed sits at the top level and one inside a paragraph, so both ids are found only if nested
// content is searched too.
const char* kTwoEmbeds =
    R"({"type":"doc","content":[{"type":"attachmentEmbed","attrs":{"attachmentId":"a1"}},
        {"type":"paragraph","content":[{"type":"attachmentEmbed","attrs":{"attachmentId":"a2"}}]}]})";

struct Threads : ::testing::Test {
  ServiceFixture f;
  // Creating a thread needs a stored topic; "t" is the one that exists, while "ghost" stands for
  // an absent owner or record.
  void SetUp() override { f.store->topics_.records["t"] = domain::Topic{.id = "t"}; }
};

TEST_F(Threads, NamesAsGivenOnCreateTrimmedOnRename) {
  auto made = create(f.service, "t", "  ");
  ASSERT_TRUE(made.has_value());
  EXPECT_EQ(made->name, "  ");
  // Space and tab trim to nothing, so the call is refused although the thread exists.
  EXPECT_EQ(rename(f.service, made->id, " \t").error().display(), "name cannot be empty");
  ASSERT_TRUE(rename(f.service, made->id, " Plans "));
  EXPECT_EQ(f.store->threads_.records[made->id].name, "Plans");
  EXPECT_EQ(create(f.service, "ghost", "x").error().display(),
            "topic \"ghost\" not found in any project");
  EXPECT_EQ(rename(f.service, "ghost", "x").error().display(), "not found");
}

TEST_F(Threads, MessagesRecordTheirEmbedsAfterTheyAreStored) {
  auto thread = create(f.service, "t", "T");
  ASSERT_TRUE(thread.has_value());
  auto message = add_message(f.service, thread->id, kTwoEmbeds, "me");
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(f.refs->take(),
            (Strings{"add a1 topic " + message->id, "add a2 topic " + message->id}));
  auto plain = add_message(f.service, thread->id, "", std::nullopt);
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(plain->body, "");
  EXPECT_FALSE(plain->author.has_value());
  EXPECT_EQ(f.refs->take(), Strings{});

  // The store refuses the message first, so the two embeds in its body add no reference.
  auto orphan = add_message(f.service, "ghost", kTwoEmbeds, std::nullopt);
  ASSERT_FALSE(orphan.has_value());
  EXPECT_EQ(orphan.error().display(), "thread \"ghost\" not found in any project");
  EXPECT_EQ(f.refs->take(), Strings{});
}

TEST_F(Threads, ReferencesGoOnlyWithTheMessage) {
  auto thread = create(f.service, "t", "T");
  auto message = add_message(f.service, thread->id, kTwoEmbeds, std::nullopt);
  ASSERT_TRUE(message.has_value());
  // Drops the two "add" entries, leaving only removals for the checks below.
  f.refs->take();

  // The body can still be read, so both ids are collected before the delete fails; the empty log
  // shows they are then left alone.
  f.store->messages_.fail_remove.insert(message->id);
  auto failed = remove_message(f.service, message->id);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(f.refs->take(), Strings{});
  EXPECT_TRUE(f.store->messages_.records.contains(message->id));

  f.store->messages_.fail_remove.clear();
  ASSERT_TRUE(remove_message(f.service, message->id));
  EXPECT_EQ(f.refs->take(),
            (Strings{"remove a1 topic " + message->id, "remove a2 topic " + message->id}));

  auto missing = remove_message(f.service, "ghost");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().display(), "not found");
  EXPECT_EQ(f.refs->take(), Strings{});
}

TEST_F(Threads, DeletingAThreadLeavesItsMessages) {
  auto thread = create(f.service, "t", "T");
  auto message = add_message(f.service, thread->id, "hi", std::nullopt);
  ASSERT_TRUE(message.has_value());
  ASSERT_EQ(list_messages(f.service, thread->id)->size(), 1u);
  ASSERT_TRUE(remove(f.service, thread->id));
  EXPECT_TRUE(f.store->messages_.records.contains(message->id));
  // The message record survives, but listing goes through the thread, which is gone.
  EXPECT_EQ(list_messages(f.service, thread->id).error().display(),
            "thread \"" + thread->id + "\" not found in any project");
}

// A create and the delete of its owner, each caught while the other holds the owner's lock: the
// create refused as not found when the owner went first, the delete done once the create is.
TEST_F(Threads, CreatesAndTheDeletesOfTheirOwnersTakeTurns) {
  auto thread = create(f.service, "t", "T");
  ASSERT_TRUE(thread.has_value());
  // Reduces a created thread or message to success or its error, so both kinds of create fit the
  // one function type in Case.
  const auto dropped = [](auto made) -> ServiceResult<void> {
    if (!made)
      return std::unexpected(made.error());
    return {};
  };
  struct Case {
    const char* name;
    RecordKind owner_kind;
    std::string owner_id;
    std::function<ServiceResult<void>()> create;
    std::function<void(bool)> keep_owner;  // false: the owner's file goes, as a delete does
    std::function<ServiceResult<void>()> delete_owner;
    std::string refused;
  };
  const std::vector<Case> cases = {
      {"thread under its topic", RecordKind::Topic, "t",
       [&] { return dropped(create(f.service, "t", "late")); },
       [&](bool keep) {
         // The create is already running on another thread when the owner is erased, so the map is
         // changed under the store's mutex.
         std::lock_guard lock(f.store->topics_.mutex);
         if (keep)
           f.store->topics_.records["t"] = domain::Topic{.id = "t"};
         else
           f.store->topics_.records.erase("t");
       },
       [&] { return topics::remove(f.service, "t"); }, "topic \"t\" not found in any project"},
      {"message under its thread", RecordKind::Thread, thread->id,
       [&] { return dropped(add_message(f.service, thread->id, "late", std::nullopt)); },
       [&](bool keep) {
         std::lock_guard lock(f.store->threads_.mutex);
         if (keep)
           f.store->threads_.records[thread->id] = *thread;
         else
           f.store->threads_.records.erase(thread->id);
       },
       [&] { return remove(f.service, thread->id); },
       "thread \"" + thread->id + "\" not found in any project"},
  };
  // Each blocked call uses up this whole wait: two cases with two waits each take at least 400 ms.
  constexpr auto kLongEnough = std::chrono::milliseconds(100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first case ends by deleting this topic, and the second case's thread belongs to it.
    f.store->topics_.records["t"] = domain::Topic{.id = "t"};
    c.keep_owner(true);
    {
      // The owner's delete under way: the create waits for it, then finds no owner.
      std::optional<RecordLocks::Guard> deleting(
          f.service.record_locks().lock(c.owner_kind, c.owner_id));
      // A deferred launch would never report a timeout, so the call must get its own thread.
      std::future<ServiceResult<void>> made = std::async(std::launch::async, c.create);
      EXPECT_EQ(made.wait_for(kLongEnough), std::future_status::timeout)
          << "the create went ahead while its owner was being deleted";
      // The owner has to go while the lock is still held; released earlier, the create could find
      // it and succeed.
      c.keep_owner(false);
      // Must precede get(), which waits for a create that is itself waiting for this lock.
      deleting.reset();
      auto answer = made.get();
      ASSERT_FALSE(answer.has_value());
      EXPECT_EQ(answer.error().display(), c.refused);
    }
    // The thread "T" from the setup remains, so the refused one is looked for by name.
    for (const auto& [id, made] : f.store->threads_.records)
      EXPECT_NE(made.name, "late");
    EXPECT_TRUE(f.store->messages_.records.empty());
    // The first half erased the owner, and the delete below needs one to succeed.
    c.keep_owner(true);
    {
      // A create under way: the owner's delete waits for it.
      std::optional<RecordLocks::Guard> creating(
          f.service.record_locks().lock(c.owner_kind, c.owner_id));
      std::future<ServiceResult<void>> deleted = std::async(std::launch::async, c.delete_owner);
      EXPECT_EQ(deleted.wait_for(kLongEnough), std::future_status::timeout)
          << "the owner went while a record was being created under it";
      creating.reset();
      EXPECT_TRUE(deleted.get().has_value());
    }
  }
}

}  // namespace
}  // namespace service::threads
