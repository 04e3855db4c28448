#pragma once
// The id generator of every test in the tree: ids the test can predict. It hands out the ids
// queued first, in order, then counts: "id-1", "id-2", ..., or with another prefix and the count
// zero-padded ("id-0001"), or the prefix alone on every call. Test code only.

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "store/ids.h"

namespace store::testing {

class TestIds final : public IdGenerator {
 public:
  enum class Counting {
    kUp,    // "{prefix}{n}" for n = 1, 2, ...
    kNone,  // "{prefix}" every time
  };

  // `digits`: the count is zero-padded to that many digits (0: not padded).
  explicit TestIds(std::string prefix = "id-", int digits = 0, Counting counting = Counting::kUp)
      : prefix_(std::move(prefix)), digits_(digits), counting_(counting) {}

  TestIds(const TestIds&) = delete;
  TestIds& operator=(const TestIds&) = delete;

  // The next queued id, else the next count. Never fails. Thread-safe.
  StoreResult<std::string> new_id() const override {
    std::lock_guard lock(mutex_);
    if (!queued_.empty()) {
      std::string id = std::move(queued_.front());
      queued_.pop_front();
      return id;
    }
    if (counting_ == Counting::kNone)
      return prefix_;
    std::string count = std::to_string(++counted_);
    if (count.size() < static_cast<std::size_t>(digits_))
      count.insert(0, static_cast<std::size_t>(digits_) - count.size(), '0');
    return prefix_ + count;
  }

  // Hands out `ids`, in order, before anything else. Thread-safe.
  void queue(std::vector<std::string> ids) {
    std::lock_guard lock(mutex_);
    for (std::string& id : ids)
      queued_.push_back(std::move(id));
  }

 private:
  const std::string prefix_;
  const int digits_;
  const Counting counting_;
  mutable std::mutex mutex_;
  mutable std::deque<std::string> queued_;
  mutable std::uint64_t counted_ = 0;
};

}  // namespace store::testing
