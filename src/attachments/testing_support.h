#pragma once
// Fixtures for the attachment tests: a clock that gives a set instant and an id generator that
// hands out the ids it was given, in order. Test code only.

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "json/go_time.h"
#include "store/clock.h"
#include "store/ids.h"

namespace attachments::testing {

class FixedClock final : public store::Clock {
 public:
  explicit FixedClock(gocompat::json::GoTime instant) : instant_(instant) {}
  gocompat::json::GoTime now() const override { return instant_; }

 private:
  gocompat::json::GoTime instant_;
};

// Ids in the order given; "id-{n}" once they run out.
class ListedIds final : public store::IdGenerator {
 public:
  explicit ListedIds(std::vector<std::string> ids = {}) : ids_(ids.begin(), ids.end()) {}
  store::StoreResult<std::string> new_id() const override {
    const std::lock_guard guard(lock_);
    if (ids_.empty())
      return "id-" + std::to_string(++made_);
    std::string id = std::move(ids_.front());
    ids_.pop_front();
    return id;
  }

 private:
  mutable std::mutex lock_;
  mutable std::deque<std::string> ids_;
  mutable std::size_t made_ = 0;
};

// 2024-05-01T10:20:30.5+02:00.
inline gocompat::json::GoTime local_upload_instant() {
  return gocompat::json::GoTime{1714551630, 500000000, 7200};
}

}  // namespace attachments::testing
