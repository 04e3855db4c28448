/*
 * Checks the name rules shared by groups and statuses, the order of the checks in group creation,
 * and the clearing of tasks when groups are deleted. Calls go through the service functions, and
 * the results are then compared with the records in the fake store. Some tests put records into
 * that store directly to set the scene.
 */
#include "service/task_groups.h"

#include <gtest/gtest.h>

#include "service/testing/fake_repositories.h"

namespace service {
namespace {

using testing::ServiceFixture;

TEST(TaskGroupsAndStatuses, CheckTheNameFirstThenTheProject) {
  struct Case {
    const char* project;
    const char* name;
    std::string error;  // empty: created
    std::string stored;
  };
  // The first row breaks both rules, and the name's message wins. The last name ends in a
  // character outside ASCII, which must be trimmed along with the leading spaces.
  const Case cases[] = {
      {"", "", "name cannot be empty", ""},
      {"p", " \t", "name cannot be empty", ""},
      {"", "Backend", "a group needs a project", ""},
      {"q", "Backend", "not found", ""},
      {" ", "Backend", "", "Backend"},  // a project id of spaces passes untrimmed
      {"p", "  Backend\xE2\x80\xA8", "", "Backend"},
  };
  for (const Case& c : cases) {
    // A new fixture for each row means that an empty group table proves this very row wrote
    // nothing.
    ServiceFixture fx;
    // Only these two projects exist, so the row for "q" gets past the name and empty-id checks and
    // fails at the project lookup.
    for (const char* project : {"p", " "})
      fx.store->projects_.records[project] = domain::Project{.id = project};
    ServiceResult<domain::TaskGroup> group = task_groups::create(fx.service, c.project, c.name);
    if (!c.error.empty()) {
      ASSERT_FALSE(group) << c.name;
      EXPECT_EQ(group.error().display(), c.error);
      EXPECT_TRUE(fx.store->task_groups_.records.empty());
      continue;
    }
    ASSERT_TRUE(group);
    EXPECT_EQ(group->name, c.stored);
    EXPECT_EQ(group->project_id, c.project);
    EXPECT_EQ(fx.store->task_groups_.records.at(group->id).name, c.stored);
  }
}

TEST(TaskGroupsAndStatuses, NamesAreTrimmedAndNeedNotBeUnique) {
  ServiceFixture fx;
  ServiceResult<domain::Status> first = statuses::create(fx.service, "  Review ");
  ServiceResult<domain::Status> second = statuses::create(fx.service, "Review");
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->id, second->id);
  EXPECT_EQ(first->name, "Review");
  EXPECT_EQ(statuses::create(fx.service, "\t").error().display(), "name cannot be empty");
  // The blank name refused just above added no third record.
  EXPECT_EQ(statuses::list(fx.service)->size(), 2u);

  // The id is unknown as well, yet the name's message is returned, so the name is checked first.
  // With a usable name, the next call gets as far as the store.
  EXPECT_EQ(statuses::rename(fx.service, "missing", " ").error().display(), "name cannot be empty");
  EXPECT_EQ(statuses::rename(fx.service, "missing", "x").error().display(), "not found");
  ASSERT_TRUE(statuses::rename(fx.service, first->id, " Done "));
  EXPECT_EQ(fx.store->statuses_.records.at(first->id).name, "Done");
  EXPECT_EQ(task_groups::rename(fx.service, "missing", "x").error().display(), "not found");
}

TEST(TaskGroupsAndStatuses, DeletingTheGroupsOfAProjectClearsTheirTasks) {
  ServiceFixture fx;
  // Two groups belong to "p" and one to "q", and each gets one task. The third pair shows whether
  // a deletion reaches beyond its project.
  fx.store->task_groups_.records["g1"] = {"g1", "p", "A"};
  fx.store->task_groups_.records["g2"] = {"g2", "p", "B"};
  fx.store->task_groups_.records["g3"] = {"g3", "q", "C"};
  for (const char* group : {"g1", "g2", "g3"}) {
    domain::Task task;
    task.id = std::string("t-") + group;
    task.group_id = group;
    fx.store->tasks_.records[task.id] = task;
  }
  ASSERT_TRUE(task_groups::delete_for_project(fx.service, "p"));
  EXPECT_EQ(fx.store->task_groups_.records.size(), 1u);
  EXPECT_FALSE(fx.store->tasks_.records["t-g1"].group_id);
  EXPECT_FALSE(fx.store->tasks_.records["t-g2"].group_id);
  EXPECT_EQ(fx.store->tasks_.records["t-g3"].group_id, "g3");

  ASSERT_TRUE(task_groups::delete_for_project(fx.service, "none"));  // no groups: no change
  // The group went with its project above, so removing it again fails at the record and does not
  // reach the tasks.
  EXPECT_EQ(task_groups::remove(fx.service, "g1").error().display(), "not found");
}

}  // namespace
}  // namespace service
