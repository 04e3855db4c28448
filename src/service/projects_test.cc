/*
 * Runs the project rules against a service whose repositories are fakes, then looks straight into
 * the fakes' record maps to see what was stored. Most tests put records into those maps, call one
 * rule and compare its result, the records left and sometimes the number of writes. Image tests
 * read real files from a temporary folder. The concurrency tests set pauses inside the fakes to
 * stretch the gap between a read and the write that depends on it, so a missing lock would show as
 * a lost change or a leftover reference.
 */
#include "service/projects.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "service/image_file.h"
#include "service/task_groups.h"
#include "service/tasks/tasks.h"
#include "service/testing/fake_repositories.h"
#include "store/test_support.h"

namespace service {
namespace {

using testing::ServiceFixture;

// Stores the project directly in the fake's map, past the repository's own operations, so it does
// not count as a write. A project already stored under the id is replaced.
domain::Project& put_project(ServiceFixture& fx, const std::string& id) {
  domain::Project project;
  project.id = id;
  project.name = "P";
  fx.store->projects_.records[id] = project;
  return fx.store->projects_.records[id];
}

TEST(Projects, CreateTrimsTheNameAndStartsWithTheWikiSection) {
  ServiceFixture fx;
  ServiceResult<domain::Project> created = projects::create(fx.service, " \tApollo  ");
  ASSERT_TRUE(created);
  EXPECT_EQ(created->name, "Apollo");
  EXPECT_FALSE(created->id.empty());
  EXPECT_EQ(created->sections, std::vector<std::string>{"wiki"});
  EXPECT_EQ(created->image_data_url, "");
  EXPECT_FALSE(created->deadline_id);

  // The last name is the ideographic space U+3000 in UTF-8, so trimming has to cover more than
  // ASCII white space.
  for (const char* name : {"", "  ", "\xE3\x80\x80"}) {
    EXPECT_EQ(projects::create(fx.service, name).error().display(), "project name cannot be empty");
    // No project "missing" exists, yet the complaint is about the name, because the name is
    // checked before the store is asked.
    EXPECT_EQ(projects::rename(fx.service, "missing", name).error().display(),
              "project name cannot be empty");
  }
  // The one record is "Apollo"; the refused names created nothing.
  EXPECT_EQ(fx.store->projects_.records.size(), 1u);
  EXPECT_EQ(projects::rename(fx.service, "missing", "x").error().display(), "not found");
}

TEST(Projects, SectionsAreNormalisedToTheCanonicalOrder) {
  struct Case {
    std::vector<std::string> given;
    std::vector<std::string> stored;
  };
  // In the first case the repeated "wiki" is kept once, "Topics" fails on its capital letter, and
  // "wiki" moves ahead of "standups". The last case shows that words are not trimmed before they
  // are matched.
  const Case cases[] = {
      {{"standups", "wiki", "wiki", "Topics", "nothing"}, {"wiki", "standups"}},
      {{}, {}},
      {{"deadlines", "actors", "topics", "meetings", "wiki", "standups"},
       {"wiki", "meetings", "topics", "actors", "deadlines", "standups"}},
      {{" wiki"}, {}},
  };
  for (const Case& c : cases) {
    ServiceFixture fx;
    put_project(fx, "p");
    ServiceResult<domain::Project> updated = projects::set_sections(fx.service, "p", c.given);
    ASSERT_TRUE(updated);
    EXPECT_EQ(fx.store->projects_.records["p"].sections, c.stored);
  }
}

TEST(Projects, HeadlineDeadlineIsNotLookedUp) {
  ServiceFixture fx;
  put_project(fx, "p");
  // The fixture holds no deadline with this id; the reference is stored as given.
  ASSERT_TRUE(projects::set_deadline(fx.service, "p", "no-such-deadline"));
  EXPECT_EQ(fx.store->projects_.records["p"].deadline_id, "no-such-deadline");
  ASSERT_TRUE(projects::set_deadline(fx.service, "p", std::nullopt));
  EXPECT_FALSE(fx.store->projects_.records["p"].deadline_id);
  EXPECT_EQ(projects::set_deadline(fx.service, "q", "d").error().display(), "not found");
}

TEST(Projects, ConcurrentChangesOfOneProjectKeepEachOthersFields) {
  ServiceFixture fx;
  put_project(fx, "p");
  // Each rule reads the whole project and writes it all back. The pause after the read gives the
  // other thread time to write in between, which would be undone if the record lock did not cover
  // both steps.
  fx.store->projects_.pause_after_get = std::chrono::microseconds(200);
  std::thread names([&] {
    for (int i = 1; i <= 30; ++i)
      ASSERT_TRUE(projects::rename(fx.service, "p", "name " + std::to_string(i)));
  });
  std::thread deadlines([&] {
    for (int i = 1; i <= 30; ++i)
      ASSERT_TRUE(projects::set_deadline(fx.service, "p", "d" + std::to_string(i)));
  });
  names.join();
  deadlines.join();
  // Both last values must survive. Without the lock, a deadline write based on an older read could
  // put "name 29" back after "name 30" was stored.
  EXPECT_EQ(fx.store->projects_.records["p"].name, "name 30");
  EXPECT_EQ(fx.store->projects_.records["p"].deadline_id, "d30");
}

class ProjectImage : public ::testing::Test {
 protected:
  // Writes a file of `size` letters x and returns its path. Three such bytes encode to "eHh4" in
  // base64 without padding, which is the text the tests look for.
  std::string file_of(const std::string& name, std::size_t size) {
    std::string path = folder / name;
    store::testing::put_file(path, std::string(size, 'x'));
    return path;
  }

  store::testing::TempFolder folder;
  ServiceFixture fx;
};

TEST_F(ProjectImage, AcceptsUpToFiveMegabytesAndRefusesOneByteMore) {
  put_project(fx, "p");
  // The limit is inclusive: exactly kImageSizeLimit bytes pass and one more is refused.
  ServiceResult<domain::Project> at_limit =
      projects::set_image_from_file(fx.service, "p", file_of("big.png", kImageSizeLimit));
  ASSERT_TRUE(at_limit);
  EXPECT_TRUE(at_limit->image_data_url.starts_with("data:image/png;base64,eHh4"));

  ServiceResult<domain::Project> over =
      projects::set_image_from_file(fx.service, "p", file_of("huge.png", kImageSizeLimit + 1));
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().display(), "image is too large (max 5 MB)");
}

TEST_F(ProjectImage, MediaTypeComesFromTheExtension) {
  struct Case {
    const char* name;
    const char* prefix;
  };
  const Case cases[] = {
      {"a.png", "data:image/png;base64,"},
      {"a.PNG", "data:image/png;base64,"},
      {"a.JpG", "data:image/jpeg;base64,"},
      {"noextension", "data:application/octet-stream;base64,"},
      {"a.unknownext", "data:application/octet-stream;base64,"},
  };
  for (const Case& c : cases) {
    // Replaces the project of the previous case, so no earlier picture can be mistaken for this
    // one's.
    put_project(fx, "p");
    ServiceResult<domain::Project> set =
        projects::set_image_from_file(fx.service, "p", file_of(c.name, 3));
    ASSERT_TRUE(set) << c.name;
    EXPECT_EQ(set->image_data_url, std::string(c.prefix) + "eHh4") << c.name;
  }
  // The project still holds the picture of the last case, so there is something to clear.
  ASSERT_TRUE(projects::clear_image(fx.service, "p"));
  EXPECT_EQ(fx.store->projects_.records["p"].image_data_url, "");
}

TEST_F(ProjectImage, OnlyRegularFilesAreReadAndNothingBlocks) {
  put_project(fx, "p");
  const std::string fifo = folder / "pipe.png";
  // Opening a pipe for reading normally waits for a writer, and none comes here, so a plain open
  // would hang the test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string dir = folder / "dir.png";
  store::testing::put_folder(dir);
  struct Case {
    std::string path;
    std::string error;
  };
  // "/dev/zero" never reaches an end of file, so it has to be refused by its kind and not by its
  // size. The last path is built with its length of 3, because a string made from the bare literal
  // would stop at the zero byte and become "a".
  const Case cases[] = {
      {fifo, fifo + ": Invalid argument"},
      {"/dev/zero", "/dev/zero: Invalid argument"},
      {dir, dir + ": Is a directory"},
      {folder / "missing.png", folder / "missing.png" + ": No such file or directory"},
      {std::string("a\0b", 3), std::string("a\0b", 3) + ": Invalid argument"},
  };
  for (const Case& c : cases) {
    ServiceResult<domain::Project> result = projects::set_image_from_file(fx.service, "p", c.path);
    ASSERT_FALSE(result) << c.path;
    EXPECT_EQ(result.error().display(), c.error);
  }
  // The file is read before the project is touched, so a refused file leads to no write at all.
  EXPECT_EQ(fx.store->projects_.total_writes(), 0);
}

// The file here is readable, so the error comes from the project lookup that follows. With both
// missing, the file's error would be returned instead.
TEST_F(ProjectImage, AMissingProjectIsReportedAfterTheFileWasRead) {
  EXPECT_EQ(projects::set_image_from_file(fx.service, "q", file_of("a.png", 3)).error().display(),
            "not found");
}

// Holds project "p" with a task, group, deadline and reminders, beside records that name "q" and
// must survive the deletion of "p". Only "p" has a project record of its own.
class ProjectDelete : public ::testing::Test {
 protected:
  void SetUp() override {
    put_project(fx, "p");
    fx.store->task_groups_.records["g"] = {"g", "p", "Backend"};
    fx.store->task_groups_.records["h"] = {"h", "q", "Other"};
    fx.store->deadlines_.records["d"] = {"d", "p", "D", {}, "", false, {}};
    domain::Task task;
    task.id = "t";
    task.project_id = "p";
    task.group_id = "g";
    task.deadline_id = "d";
    fx.store->tasks_.records["t"] = task;
    // The same object is changed and stored again, so "u" also keeps the deadline "d".
    task.id = "u";
    task.project_id = "q";
    task.group_id = "h";
    fx.store->tasks_.records["u"] = task;
    add_reminder("of-project", "p", std::nullopt);
    // Tied to task "t" as well as to the project, so it should follow the task instead of being
    // deleted with the project.
    add_reminder("of-task", "p", "t");
    add_reminder("elsewhere", "q", std::nullopt);
  }

  void add_reminder(const char* id, const char* project, std::optional<std::string> context) {
    domain::Reminder reminder;
    reminder.id = id;
    reminder.project_id = project;
    reminder.context_id = context;
    fx.store->reminders_.records[id] = reminder;
  }

  ServiceFixture fx;
};

// The order of the steps decides the outcome: detaching the tasks first takes "of-task" out of the
// project, so the later removal of the project's reminders no longer matches it.
TEST_F(ProjectDelete, DetachesTasksAndRemovesRemindersAndGroups) {
  ASSERT_TRUE(projects::remove(fx.service, "p"));
  EXPECT_FALSE(fx.store->projects_.records.contains("p"));
  const domain::Task& kept = fx.store->tasks_.records.at("t");
  EXPECT_EQ(kept.project_id, "");
  EXPECT_FALSE(kept.group_id);
  EXPECT_FALSE(kept.deadline_id);
  EXPECT_EQ(fx.store->tasks_.records.at("u").group_id, "h");
  auto& reminders = fx.store->reminders_.records;
  EXPECT_FALSE(reminders.contains("of-project"));
  ASSERT_TRUE(reminders.contains("of-task"));  // followed its task out of the project
  EXPECT_FALSE(reminders.at("of-task").project_id);
  EXPECT_TRUE(reminders.contains("elsewhere"));
  EXPECT_FALSE(fx.store->task_groups_.records.contains("g"));
  EXPECT_TRUE(fx.store->task_groups_.records.contains("h"));
}

TEST_F(ProjectDelete, AMissingProjectChangesNothing) {
  // Gives the deletion a task it would detach if it did not look for the project first.
  fx.store->tasks_.records["u"].project_id = "gone";  // still carries the missing id
  ServiceResult<void> result = projects::remove(fx.service, "gone");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().display(), "not found");
  EXPECT_EQ(fx.store->tasks_.records.at("u").project_id, "gone");
  EXPECT_EQ(fx.store->tasks_.records.at("u").group_id, "h");
  // No task was written at all, not even with unchanged values.
  EXPECT_TRUE(fx.store->tasks_.writes.empty());
}

TEST_F(ProjectDelete, AReminderThatCannotBeRemovedIsReported) {
  // Makes the removal fail with an input/output error. A reminder that is merely not found would
  // be skipped and the deletion would go on.
  fx.store->reminders_.fail_remove.insert("of-project");
  ServiceResult<void> result = projects::remove(fx.service, "p");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().display(), "reminders/of-project.json: Input/output error");
  EXPECT_TRUE(fx.store->task_groups_.records.contains("g"));  // later steps did not run
}

// Runs a deletion against a rule that touches the same project, one starting inside the other's
// pause. Whichever finishes first, no task or group may still name the deleted project.
TEST_F(ProjectDelete, RulesRacingTheDeletionLeaveNoTaskOrGroupInTheProject) {
  using std::chrono::milliseconds;
  struct Case {
    const char* name;
    bool deletion_first;  // else the rule starts first
    // Sets the pause that holds the first operation open while the second starts.
    std::function<void(ServiceFixture&)> widen;
    std::function<void(ServiceFixture&)> rule;
  };
  // Each window is wide enough for the other thread to run its whole operation inside it.
  auto after_the_look = [](ServiceFixture& f) {
    // hold_standing calls exists with the project's lock held, so the pause falls between the
    // rule's look and its write. The deletion has to wait for the lock and then sees what was
    // written.
    f.store->projects_.pause_after_exists = milliseconds(60);
  };
  // The first three rules discard their result, since only the records left behind matter. The
  // move out must succeed, and the deletion must then notice that "t" has left although its list
  // still names it.
  const Case cases[] = {
      {"a task created", false, after_the_look,
       [](ServiceFixture& f) { (void)tasks::create(f.service, "p", "New", false); }},
      {"a group created", false, after_the_look,
       [](ServiceFixture& f) { (void)task_groups::create(f.service, "p", "New"); }},
      {"a task moved in", false, after_the_look,
       [](ServiceFixture& f) { (void)tasks::set_project(f.service, "u", "p"); }},
      // The deletion lists the project's tasks, then the task leaves before it is taken out.
      {"a task moved out", true,
       [](ServiceFixture& f) { f.store->tasks_.pause_after_list = milliseconds(60); },
       [](ServiceFixture& f) { ASSERT_TRUE(tasks::set_project(f.service, "t", "q")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServiceFixture f;
    put_project(f, "p");
    // The move out needs "q" to exist as its destination.
    put_project(f, "q");
    // Each case starts from a copy of the seeded records, so changes made by one do not reach the
    // next.
    f.store->tasks_.records = fx.store->tasks_.records;
    f.store->task_groups_.records = fx.store->task_groups_.records;
    c.widen(f);
    auto deletion = [&] { ASSERT_TRUE(projects::remove(f.service, "p")); };
    auto rule = [&] { c.rule(f); };
    // The two lambdas have different types, so one branch is wrapped in std::function to give the
    // conditional a common type.
    std::thread first(c.deletion_first ? std::function<void()>(deletion) : rule);
    // Lets the first thread get into its 60 ms pause; about 45 ms of it then remain for the
    // second.
    std::this_thread::sleep_for(milliseconds(15));
    std::thread second(c.deletion_first ? std::function<void()>(rule) : deletion);
    first.join();
    second.join();
    for (const auto& [id, task] : f.store->tasks_.records)
      EXPECT_NE(task.project_id, "p") << id;
    for (const auto& [id, group] : f.store->task_groups_.records)
      EXPECT_NE(group.project_id, "p") << id;
    if (c.deletion_first) {
      // A deletion that acted on its old list would have moved "t" to no project and undone the
      // move to "q".
      EXPECT_EQ(f.store->tasks_.records.at("t").project_id, "q");
    }
    // Both operations have given their locks back, and no lock entry stays behind.
    EXPECT_EQ(f.service.record_locks().active_count(), 0u);
  }
}

}  // namespace
}  // namespace service
