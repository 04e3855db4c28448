/*
 * Drives the lock table from several threads to check exclusion, independence of unrelated
 * records, the wake-up of a waiter and the locking of many records without deadlock. Each test
 * also reads `active_count`, so an entry left behind by a finished guard is noticed. A deadlock
 * shows as a hang in `join`, not as a failed expectation.
 */
#include "service/record_locks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace service {
namespace {

TEST(RecordLocks, OneRecordIsChangedByOneHolderAtATime) {
  RecordLocks locks;
  int counter = 0;  // deliberately unsynchronised: only the record lock protects it
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        RecordLocks::Guard guard = locks.lock(RecordKind::Task, "t1");
        if (inside.fetch_add(1) != 0)
          overlapped = true;
        int read = counter;
        // Yielding between the read and the write gives a second holder time to read the same
        // value; one of the two increments would then be lost and the total would stay below 1600.
        std::this_thread::yield();
        counter = read + 1;
        inside.fetch_sub(1);
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_FALSE(overlapped);
  EXPECT_EQ(counter, 8 * 200);
  EXPECT_EQ(locks.active_count(), 0u);
}

TEST(RecordLocks, OtherRecordsAndOtherKindsDoNotWait) {
  RecordLocks locks;
  RecordLocks::Guard held = locks.lock(RecordKind::Task, "x");
  std::atomic<int> done{0};
  std::thread other([&] {
    { RecordLocks::Guard other_record = locks.lock(RecordKind::Task, "y"); }
    { RecordLocks::Guard other_kind = locks.lock(RecordKind::Project, "x"); }
    done = 1;
  });
  other.join();  // would hang if either shared the held lock
  EXPECT_EQ(done, 1);
  // Only the task "x" is still held; the entries of the other two went with their guards.
  EXPECT_EQ(locks.active_count(), 1u);
}

TEST(RecordLocks, AWaiterGetsTheLockWhenTheHolderLetsGo) {
  RecordLocks locks;
  std::atomic<bool> acquired{false};
  // A guard cannot be assigned, so the optional is what lets the test drop it at a chosen moment.
  std::optional<RecordLocks::Guard> held(locks.lock(RecordKind::Project, "d"));
  std::thread waiter([&] {
    RecordLocks::Guard guard = locks.lock(RecordKind::Project, "d");
    acquired = true;
  });
  // Gives the waiter time to reach the lock. A late start cannot fail the check below, since the
  // lock is still held then.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(acquired);
  held.reset();
  waiter.join();
  EXPECT_TRUE(acquired);
  EXPECT_EQ(locks.active_count(), 0u);
}

// Many records taken at once: each once whatever the order asked, and callers asking for the
// same records in opposite orders, beside callers of single locks, never wait for each other in
// a circle.
TEST(RecordLocks, LockAllTakesEachRecordOnceInOneOrder) {
  RecordLocks locks;
  {
    std::vector<RecordLocks::Guard> held =
        locks.lock_all(RecordKind::Task, {"c", "a", "b", "a", "c"});
    // The five ids sort to a, a, b, c, c and then lose their repeats; without that, the second "a"
    // would wait for a mutex this very thread holds.
    EXPECT_EQ(held.size(), 3u);
    EXPECT_EQ(locks.active_count(), 3u);
  }
  EXPECT_EQ(locks.active_count(), 0u);

  std::vector<std::string> forward;
  for (int i = 0; i < 50; ++i)
    forward.push_back("t" + std::to_string(i));
  const std::vector<std::string> backward(forward.rbegin(), forward.rend());
  std::atomic<int> rounds{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      // Threads 0 and 2 pass the ids forward, thread 1 backward, and thread 3 takes one lock at a
      // time; 4 threads of 100 rounds make the 400 expected below.
      for (int i = 0; i < 100; ++i) {
        if (t == 3) {
          RecordLocks::Guard one = locks.lock(RecordKind::Task, forward[i % 50]);
          std::this_thread::yield();
        } else {
          std::vector<RecordLocks::Guard> all =
              locks.lock_all(RecordKind::Task, t % 2 == 0 ? forward : backward);
          std::this_thread::yield();
        }
        ++rounds;
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(rounds, 400);
  EXPECT_EQ(locks.active_count(), 0u);
}

}  // namespace
}  // namespace service
