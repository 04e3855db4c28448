#pragma once
// Fixtures for the kind repositories' tests: kind stores over a temporary data
// folder whose clock moves one second on every reading and whose ids count up
// from "id-1". Test code only.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "json/go_time.h"
#include "store/kind_repository_support.h"
#include "store/kind_store.h"
#include "store/records.h"
#include "store/test_support.h"
#include "store/testing/test_clock.h"
#include "store/testing/test_ids.h"

namespace store::testing {

// A paragraph node of the given id, the smallest node a record's tree can hold.
inline domain::Node paragraph(std::string id) {
  domain::Node n;
  n.id = std::move(id);
  n.type = "urn:qd:node:paragraph";
  return n;
}

inline gocompat::json::GoTime at_seconds(std::int64_t seconds, std::uint32_t nanoseconds = 0,
                                         std::int32_t offset = 0) {
  gocompat::json::GoTime t;
  t.seconds = seconds;
  t.nanoseconds = nanoseconds;
  t.offset = offset;
  return t;
}

// Makes a file that no one, the superuser included, can remove or change
// until the object is dropped. `active()` is false where the file system or
// the user's rights do not allow it; tests then skip.
class ImmutableFile {
 public:
  explicit ImmutableFile(std::string path) : path_(std::move(path)) { active_ = set(true); }
  ImmutableFile(const ImmutableFile&) = delete;
  ImmutableFile& operator=(const ImmutableFile&) = delete;
  ~ImmutableFile() {
    if (active_)
      set(false);
  }
  bool active() const { return active_; }

 private:
  bool set(bool on) {
    int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
      return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
      flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
  }

  std::string path_;
  bool active_ = false;
};

// A data folder in a temporary folder with the shared clock and ids.
struct DataFolder {
  // The instant the clock's n-th reading (from 0) gives: 2024-05-01T10:00:00Z,
  // then one second later on every reading.
  static gocompat::json::GoTime reading(std::int64_t n) { return at_seconds(1714557600 + n); }

  TempFolder temp;
  std::string data = temp / "data";
  std::shared_ptr<TestClock> clock =
      std::make_shared<TestClock>(reading(0), TestClock::Readings::kStep);
  std::shared_ptr<TestIds> ids = std::make_shared<TestIds>();

  DataFolder() { put_folder(data); }

  // The path below the data folder.
  std::string at(const std::string& relative) const { return data + "/" + relative; }

  // A kind store on `folder` (relative to the data folder; empty: the data
  // folder itself), created on disk when `create` holds.
  std::unique_ptr<KindStore> kind(const std::string& folder, bool with_clock = true,
                                  bool create = true) const {
    std::string path = folder.empty() ? data : at(folder);
    if (create)
      put_folder(path);
    return std::make_unique<KindStore>(path, with_clock ? clock : nullptr, ids);
  }

  // Writes `record` as the store writes it, at `relative`.
  template <class Record>
  void put(const std::string& relative, const Record& record) const {
    std::string path = at(relative);
    put_folder(std::filesystem::path(path).parent_path().string());
    if (!kinds::write_record(path, record))
      std::abort();
  }
};

}  // namespace store::testing
