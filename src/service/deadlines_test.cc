/*
 * Checks deadlines and reminders against in-memory fake repositories. The date test calls the
 * parser alone, while the others run the service functions on a fixture and then look at the
 * returned records or directly into the fake store. Several cases combine two conditions at once,
 * such as a missing id with a bad date, to pin down which one is reported first.
 */
#include "service/deadlines.h"

#include <gtest/gtest.h>

#include "service/testing/fake_repositories.h"

namespace service {
namespace {

using gocompat::json::GoTime;
using testing::ServiceFixture;

TEST(DeadlineDate, ReadsRfc3339ThenAPlainDayAndReportsTheDayReadersMessage) {
  struct Case {
    const char* text;
    std::optional<GoTime> instant;
    std::string error;
  };
  // 1714521600 is 2024-05-01 00:00 UTC. 09:30 at +02:00 is 07:30 UTC, 27000 seconds later, and the
  // offset stays as 7200. Hour 25 fails the first reader; the day reader then accepts the leading
  // date and complains about the rest.
  const Case cases[] = {
      {"2024-05-01", GoTime{1714521600, 0, 0}, ""},
      {"2024-05-01T09:30:00+02:00", GoTime{1714548600, 0, 7200}, ""},
      {"2024-02-30", std::nullopt, "parsing time \"2024-02-30\": day out of range"},
      {"2024-05-01T25:00:00Z", std::nullopt,
       "parsing time \"2024-05-01T25:00:00Z\": extra text: \"T25:00:00Z\""},
      {"soon", std::nullopt,
       "parsing time \"soon\" as \"2006-01-02\": cannot parse \"soon\" as \"2006\""},
  };
  for (const Case& c : cases) {
    ServiceResult<GoTime> date = deadlines::parse_date(c.text);
    if (c.instant) {
      // ASSERT rather than EXPECT, because the next line dereferences the result.
      ASSERT_TRUE(date) << c.text;
      EXPECT_EQ(*date, *c.instant) << c.text;
    } else {
      ASSERT_FALSE(date) << c.text;
      EXPECT_EQ(date.error().display(), c.error);
    }
  }
}

TEST(Deadlines, CreateStoresTextsAsGivenAndUpdateReportsAMissingDeadlineFirst) {
  ServiceFixture fx;
  ServiceResult<domain::Deadline> created =
      deadlines::create(fx.service, "p", "  ", "2024-05-01", "desc");
  ASSERT_TRUE(created);
  // Two blanks come back unchanged: the name is neither trimmed nor refused as empty.
  EXPECT_EQ(created->name, "  ");
  EXPECT_FALSE(created->done);
  EXPECT_EQ(deadlines::create(fx.service, "p", "x", "bad", "").error().display(),
            "parsing time \"bad\" as \"2006-01-02\": cannot parse \"bad\" as \"2006\"");
  // Still one record after the failed create, so the bad date wrote nothing.
  EXPECT_EQ(fx.store->deadlines_.records.size(), 1u);

  // Both the id and the date are wrong here; "not found" shows that the lookup comes before the
  // parsing.
  EXPECT_EQ(deadlines::update(fx.service, "missing", "n", "bad", "").error().display(),
            "not found");
  // Set before the update so that the later check on the flag can tell a kept value from the
  // default.
  ASSERT_TRUE(deadlines::set_done(fx.service, created->id, true));
  ServiceResult<domain::Deadline> updated =
      deadlines::update(fx.service, created->id, "Launch", "2024-06-01", "d2");
  ASSERT_TRUE(updated);
  EXPECT_EQ(updated->name, "Launch");
  EXPECT_TRUE(updated->done);  // the stored flag survives
  EXPECT_EQ(*deadlines::project_of(fx.service, created->id), "p");
}

TEST(Deadlines, DeletingOneClearsItFromTasksAndFromHeadlinesThatNameIt) {
  ServiceFixture fx;
  // Its project "p" is not among the stored projects, so clearing must go by each record's
  // deadline_id and not by the deadline's owner.
  fx.store->deadlines_.records["d"] = {"d", "p", "D", {}, "", false, {}};
  for (const char* id : {"own", "other"}) {
    domain::Project project;
    project.id = id;
    // "own" names the deadline being deleted; "other" names "e" and must come through untouched.
    project.deadline_id = std::string(id) == "own" ? "d" : "e";
    fx.store->projects_.records[id] = project;
  }
  domain::Project shows_foreign;  // a headline may name another project's deadline
  shows_foreign.id = "foreign";
  shows_foreign.deadline_id = "d";
  fx.store->projects_.records["foreign"] = shows_foreign;
  domain::Task task;
  task.id = "t";
  task.deadline_id = "d";
  fx.store->tasks_.records["t"] = task;
  task.id = "u";
  task.deadline_id = "e";
  fx.store->tasks_.records["u"] = task;

  ASSERT_TRUE(deadlines::remove(fx.service, "d"));
  EXPECT_FALSE(fx.store->deadlines_.records.contains("d"));
  EXPECT_FALSE(fx.store->tasks_.records["t"].deadline_id);
  EXPECT_EQ(fx.store->tasks_.records["u"].deadline_id, "e");
  EXPECT_FALSE(fx.store->projects_.records["own"].deadline_id);
  EXPECT_FALSE(fx.store->projects_.records["foreign"].deadline_id);
  EXPECT_EQ(fx.store->projects_.records["other"].deadline_id, "e");
  // One write each for "own" and "foreign"; a third would mean "other" was rewritten without need.
  EXPECT_EQ(fx.store->projects_.total_writes(), 2);

  // A missing deadline changes nothing.
  fx.store->tasks_.records["u"].deadline_id = "d";
  // The task points at the deleted id again, so a clearing that ran in spite of the error would
  // show in the next check.
  EXPECT_EQ(deadlines::remove(fx.service, "d").error().display(), "not found");
  EXPECT_EQ(fx.store->tasks_.records["u"].deadline_id, "d");
}

TEST(Reminders, KeepTheirFlagsAndIdsAcrossChanges) {
  ServiceFixture fx;
  ServiceResult<domain::Reminder> created =
      reminders::create(fx.service, "p", std::nullopt, "t", "task", "", GoTime{1714521600, 0, 0});
  ASSERT_TRUE(created);
  EXPECT_FALSE(created->id.empty());
  EXPECT_FALSE(created->dismissed);
  // Dismissed first, so the update that follows has a flag it could lose.
  ASSERT_TRUE(reminders::dismiss(fx.service, created->id));
  ASSERT_TRUE(reminders::update(fx.service, created->id, "later", GoTime{1714600000, 0, 0}));
  ServiceResult<domain::Reminder> got = reminders::get(fx.service, created->id);
  ASSERT_TRUE(got);
  EXPECT_TRUE(got->dismissed);
  EXPECT_EQ(got->message, "later");
  EXPECT_EQ(got->context_id, "t");
  ASSERT_TRUE(reminders::undismiss(fx.service, created->id));
  EXPECT_FALSE(reminders::get(fx.service, created->id)->dismissed);
  ASSERT_TRUE(reminders::remove(fx.service, created->id));
  // A second removal is an error, not a silent success.
  EXPECT_EQ(reminders::remove(fx.service, created->id).error().display(), "not found");
}

}  // namespace
}  // namespace service
