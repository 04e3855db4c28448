/*
 * Checks which days create accepts, the exact text of its refusals, and how get_day tells an
 * absent stand-up from a failed call. Each test has its own fixture with a fake store, and the day
 * rules also set the fixture's clock.
 */
#include "service/standups.h"

#include <gtest/gtest.h>

#include "service/testing/fake_repositories.h"

namespace service::standups {
namespace {

using namespace service::testing;

TEST(Standups, DayRules) {
  ServiceFixture f;
  // 2023-11-14T22:13:20Z; in +02:00 it is already the 15th.
  f.clock->set({1700000000, 0, 7200});
  struct Case {
    const char* project;
    const char* day;
    const char* message;  // null: created
  };
  // The rows share one fixture and run in order: the last is refused because the first already
  // made 2023-11-15. The row without a project also has a future day, so its message shows that
  // the project is checked before the day.
  const Case cases[] = {
      {"p", "2023-11-15", nullptr},
      {"p", "1000-01-01", nullptr},
      {"p", "0999-12-31", "0999-12-31 is not a day a standup can be written for"},
      {"p", "2023-11-16", "2023-11-16 has not happened yet"},
      {"", "2023-11-16", "a standup belongs to a project"},
      {"p", "2023-11-15", "already exists"},
  };
  for (const Case& c : cases) {
    auto made = create(f.service, c.project, c.day);
    if (c.message == nullptr) {
      ASSERT_TRUE(made.has_value()) << c.day << ": " << made.error().display();
      EXPECT_EQ(made->day, c.day);
      EXPECT_EQ(made->project_id, c.project);
    } else {
      ASSERT_FALSE(made.has_value()) << c.day;
      EXPECT_EQ(made.error().display(), c.message);
    }
  }
  // Two rows expect success, so the four refusals must have left no record behind.
  EXPECT_EQ(f.store->standups_.records.size(), 2u);
}

TEST(Standups, GetDay) {
  ServiceFixture f;
  ASSERT_TRUE(create(f.service, "p", "2023-11-01"));
  auto found = get_day(f.service, "p", "2023-11-01");
  ASSERT_TRUE(found.has_value());
  ASSERT_TRUE(found->has_value());
  EXPECT_EQ((*found)->day, "2023-11-01");
  auto none = get_day(f.service, "p", "2023-11-02");
  // The call itself succeeds; only the optional inside it is empty.
  ASSERT_TRUE(none.has_value());
  EXPECT_FALSE(none->has_value());
  EXPECT_EQ(get_day(f.service, "", "2023-11-01").error().display(),
            "a standup belongs to a project");
  EXPECT_EQ(remove(f.service, "ghost").error().display(), "not found");
}

}  // namespace
}  // namespace service::standups
