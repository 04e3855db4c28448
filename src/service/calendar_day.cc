/*
 * Compares year, then month, then day, so 2023-12-31 comes before 2024-01-01 although its month
 * and day are larger.
 */
#include "service/calendar_day.h"

#include <tuple>

namespace service {

bool day_before(const gocompat::json::GoTime& a, const gocompat::json::GoTime& b) noexcept {
  gocompat::json::time::CivilDate x = gocompat::json::time::civil_date(a);
  gocompat::json::time::CivilDate y = gocompat::json::time::civil_date(b);
  return std::tie(x.year, x.month, x.day) < std::tie(y.year, y.month, y.day);
}

}  // namespace service
