#include "store/clock.h"

#include <time.h>

#include <limits>

namespace store {
namespace {

using gocompat::json::GoTime;

// Seconds east of UTC under the local zone rules at `seconds`, or 0 when the
// lookup cannot place that instant (a year beyond what struct tm holds).
std::int32_t local_offset_at(std::int64_t seconds) {
  if (seconds < std::numeric_limits<time_t>::min() ||
      seconds > std::numeric_limits<time_t>::max()) {
    return 0;
  }
  const time_t t = static_cast<time_t>(seconds);
  struct tm local;
  if (::localtime_r(&t, &local) == nullptr)
    return 0;
  return static_cast<std::int32_t>(local.tm_gmtoff);
}

}  // namespace

GoTime local_time_at(std::int64_t seconds, std::uint32_t nanoseconds) {
  if (seconds < 0) {
    seconds = 0;
    nanoseconds = 0;
  }
  auto built = gocompat::json::time::from_parts(seconds, nanoseconds, local_offset_at(seconds));
  return built ? *built : gocompat::json::time::kZeroInstant;
}

GoTime SystemClock::now() const {
  struct timespec ts;
  if (::clock_gettime(CLOCK_REALTIME, &ts) != 0)
    return gocompat::json::time::kZeroInstant;
  return local_time_at(ts.tv_sec, static_cast<std::uint32_t>(ts.tv_nsec));
}

GoTime go_time_from_system_time(std::chrono::system_clock::time_point time) {
  using std::chrono::duration_cast;
  using std::chrono::nanoseconds;
  using std::chrono::seconds;
  const auto since_epoch = time.time_since_epoch();
  // Whole seconds toward zero and the signed rest; from_parts normalises the pair.
  const auto whole = duration_cast<seconds>(since_epoch);
  const auto rest = duration_cast<nanoseconds>(since_epoch - whole);
  auto built = gocompat::json::time::from_parts(whole.count(), rest.count(), 0);
  return built ? *built : gocompat::json::time::kZeroInstant;
}

GoTime go_time_from_system_time(std::filesystem::file_time_type time) {
  return go_time_from_system_time(std::chrono::file_clock::to_sys(time));
}

}  // namespace store
