/*
 * Runs the raw migration steps on temporary data folders and compares the files left behind with
 * the expected ones, as exact text. Most tests hand a step and a table to `run_step_cases`; a row
 * holds a name, the files before and the files after. Two things are told apart this way: a
 * rewritten file shows the stored form, with sorted keys and two-space indents, while an untouched
 * file keeps its odd spacing and key order. Failures and the creation of an empty folder don't fit
 * such a table, so those tests call the step directly and look at its result or the folder.
 */
#include "migration/raw_steps.h"

#include <gtest/gtest.h>

#include "migration/step_test_support.h"

namespace migration::steps {
namespace {

using store::testing::TempFolder;
using store::testing::TestIds;
using testing::Files;
using testing::run_step_cases;

TEST(StepV5FlatReminders, MovesEveryProjectReminderIntoOneFolder) {
  run_step_cases(step_v5_flat_reminders, {
                                             {"later project folder wins a shared name",
                                              {{"p1/reminders/r.json", "1"},
                                               {"p2/reminders/r.json", "2"},
                                               {"p2/reminders/notes.txt", "n"},
                                               {"p2/reminders/sub/x.json", "s"},
                                               {"p3/project.json", "{}"},
                                               {"tasks/reminders/t.json", "t"},
                                               {"reminders/old.json", "o"}},
                                              {{"reminders/r.json", "2"},
                                               {"reminders/notes.txt", "n"},
                                               {"reminders/old.json", "o"},
                                               {"p2/reminders/sub/x.json", "s"},
                                               {"p3/project.json", "{}"},
                                               {"tasks/reminders/t.json", "t"}}},
                                             {"empty data folder", {}, {}},
                                         });
}

// The table above compares files only, so its empty case can't show whether the folder was made.
// This test looks for the folder itself.
TEST(StepV5FlatReminders, CreatesTheFlatFolderEvenWithNothingToMove) {
  TempFolder dir;
  TestIds ids;
  ASSERT_TRUE(step_v5_flat_reminders(DataPaths{dir.path(), std::nullopt}, ids).has_value());
  EXPECT_TRUE(store::testing::path_exists(dir / "reminders"));
}

TEST(StepV6StartedAt, BackfillsStartsAndDropsType) {
  // The start is filled in from two independent signs: the presence of "doneAt", even when it is
  // null, or a "type" of exactly "active". The daily task has neither and so gains no "startedAt",
  // yet its keys still change from z, a to a, z because the file is rewritten. An existing
  // "startedAt" wins over both signs: "s" stays although "createdAt" is "c". In the last case "
  // null " loses its spaces, which shows that a null file is rewritten too.
  run_step_cases(
      step_v6_started_at,
      {
          {"active task starts at its creation",
           {{"tasks/a.json",
             R"({"type":"active","createdAt":"2024-01-02T03:04:05Z","title":"a"})"}},
           {{"tasks/a.json",
             "{\n  \"createdAt\": \"2024-01-02T03:04:05Z\",\n  \"startedAt\": "
             "\"2024-01-02T03:04:05Z\",\n  \"title\": \"a\"\n}"}}},
          {"doneAt null needs a start",
           {{"tasks/a.json", R"({"doneAt":null,"createdAt":"c"})"}},
           {{"tasks/a.json",
             "{\n  \"createdAt\": \"c\",\n  \"doneAt\": null,\n  \"startedAt\": \"c\"\n}"}}},
          {"daily task without doneAt only loses type",
           {{"tasks/a.json", R"({"type":"daily","z":1,"a":2})"}},
           {{"tasks/a.json", "{\n  \"a\": 2,\n  \"z\": 1\n}"}}},
          {"no createdAt gives a null start",
           {{"tasks/a.json", R"({"type":"active"})"}},
           {{"tasks/a.json", "{\n  \"startedAt\": null\n}"}}},
          {"an existing start is kept",
           {{"tasks/a.json", R"({"type":"active","startedAt":"s","createdAt":"c"})"}},
           {{"tasks/a.json", "{\n  \"createdAt\": \"c\",\n  \"startedAt\": \"s\"\n}"}}},
          {"a type in other letter case is not active",
           {{"tasks/a.json", R"({"type":"Active","createdAt":"c"})"}},
           {{"tasks/a.json", "{\n  \"createdAt\": \"c\"\n}"}}},
          {"null file written back as null, others not task files untouched",
           {{"tasks/n.json", " null "}, {"tasks/x.txt", "{ }"}},
           {{"tasks/n.json", "null"}, {"tasks/x.txt", "{ }"}}},
      });
}

TEST(StepV8DerivedActivity, DeletesOnlyDerivedKinds) {
  // The match on "kind" is exact, so "Task-Started" in f.json survives. A record without a kind
  // and a file holding null have nothing to match and are kept. The space before "x" in e.json
  // would vanish in a rewrite, so its presence proves that kept files aren't written again. A
  // missing activity folder counts as success with nothing to do.
  run_step_cases(step_v8_derived_activity,
                 {
                     {"kinds",
                      {{"activity/a.json", R"({"kind":"task-started"})"},
                       {"activity/b.json", R"({"kind":"task-completed"})"},
                       {"activity/c.json", R"({"kind":"topic-created"})"},
                       {"activity/d.json", R"({"kind":"topic-thread-created"})"},
                       {"activity/e.json", R"({"kind":"note-added", "x":1})"},
                       {"activity/f.json", R"({"kind":"Task-Started"})"},
                       {"activity/g.json", R"({})"},
                       {"activity/h.json", "null"}},
                      {{"activity/e.json", R"({"kind":"note-added", "x":1})"},
                       {"activity/f.json", R"({"kind":"Task-Started"})"},
                       {"activity/g.json", R"({})"},
                       {"activity/h.json", "null"}}},
                     {"no activity folder", {{"tasks/a.json", "{}"}}, {{"tasks/a.json", "{}"}}},
                 });
}

TEST(StepV9SingleProject, CollapsesTheProjectSet) {
  // For ["",7,"p2","p3"] the empty text and the number are passed over and "p2" is taken. With
  // "projectIds" 3 and "projectId" null there is no text on either side, so the result is ""
  // rather than null. In the last case the key order, the 1.0 and the space before null must
  // survive byte for byte, since a file without "projectIds" isn't written.
  run_step_cases(
      step_v9_single_project,
      {
          {"first non-empty element",
           {{"tasks/a.json", R"({"projectIds":["",7,"p2","p3"]})"}},
           {{"tasks/a.json", "{\n  \"projectId\": \"p2\"\n}"}}},
          {"existing project kept",
           {{"tasks/a.json", R"({"projectId":"p1","projectIds":["p2"]})"}},
           {{"tasks/a.json", "{\n  \"projectId\": \"p1\"\n}"}}},
          {"empty project replaced",
           {{"tasks/a.json", R"({"projectId":"","projectIds":["p2"]})"}},
           {{"tasks/a.json", "{\n  \"projectId\": \"p2\"\n}"}}},
          {"single text",
           {{"tasks/a.json", R"({"projectIds":"p4"})"}},
           {{"tasks/a.json", "{\n  \"projectId\": \"p4\"\n}"}}},
          {"number gives empty",
           {{"tasks/a.json", R"({"projectIds":3,"projectId":null})"}},
           {{"tasks/a.json", "{\n  \"projectId\": \"\"\n}"}}},
          {"without projectIds or null file not rewritten",
           {{"tasks/a.json", R"({"projectId":"p","b":1.0})"}, {"tasks/n.json", " null"}},
           {{"tasks/a.json", R"({"projectId":"p","b":1.0})"}, {"tasks/n.json", " null"}}},
      });
}

TEST(StepV11ExplicitPriority, WritesNoneOverUnknownPriorities) {
  // A wrong word, a number and a missing key all end as "none"; "High" fails because of its
  // capital letter. c.json already has a valid priority, and its spacing and 1.50 show that it is
  // left unwritten.
  run_step_cases(step_v11_explicit_priority,
                 {
                     {"kinds of priority",
                      {{"tasks/a.json", R"({"priority":"High"})"},
                       {"tasks/b.json", R"({"priority":2})"},
                       {"tasks/c.json", R"({"priority":"low", "z":1.50})"},
                       {"tasks/d.json", R"({"title":"t"})"}},
                      {{"tasks/a.json", "{\n  \"priority\": \"none\"\n}"},
                       {"tasks/b.json", "{\n  \"priority\": \"none\"\n}"},
                       {"tasks/c.json", R"({"priority":"low", "z":1.50})"},
                       {"tasks/d.json", "{\n  \"priority\": \"none\",\n  \"title\": \"t\"\n}"}}},
                 });
}

// a.json sorts before the null file and lacks a priority, so it would be changed to "none" if
// files were written as they are read. c.json stands for the files after the failure.
TEST(StepV11ExplicitPriority, NullTaskFileFailsWithItsPath) {
  TempFolder dir;
  testing::lay_out(dir.path(),
                   {{"tasks/a.json", "{}"}, {"tasks/b.json", "null"}, {"tasks/c.json", "{}"}});
  TestIds ids;
  auto result = step_v11_explicit_priority(DataPaths{dir.path(), std::nullopt}, ids);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().display(), dir / "tasks/b.json" + ": the file holds null");
  // The step writes its files together once every one is read: nothing has changed.
  EXPECT_EQ(testing::files_below(dir.path()),
            (Files{{"tasks/a.json", "{}"}, {"tasks/b.json", "null"}, {"tasks/c.json", "{}"}}));
}

TEST(StepV12ForeignDeadlines, ClearsDeadlinesOfOtherProjects) {
  // dx exists under two folders with different owners, so the result depends on which folder is
  // looked at first. dn and bad are found but yield no owner, one for holding null and the other
  // for being cut JSON.
  const Files deadlines = {{"a-first/deadlines/dx.json", R"({"projectId":"other"})"},
                           {"p1/deadlines/d1.json", R"({"projectId":"p1"})"},
                           {"p1/deadlines/dx.json", R"({"projectId":"p1"})"},
                           {"p1/deadlines/dn.json", "null"},
                           {"p1/deadlines/bad.json", "{"}};
  // Adds the shared deadline files to both sides of a case, because the step only reads them and
  // they must come out unchanged.
  auto with = [&](Files tasks) {
    Files all = deadlines;
    all.insert(tasks.begin(), tasks.end());
    return all;
  };
  // The key stays with a null value instead of being removed.
  const std::string cleared_p1 = "{\n  \"deadlineId\": null,\n  \"projectId\": \"p1\"\n}";
  // In the dx case a-first sorts before p1 and names "other" as owner, so a task of p1 loses the
  // deadline although p1 has its own dx.json. The search must stop at the first folder that has
  // the file, not go on to a matching one. In the last case "" and 5 are not usable ids, so those
  // files, like the null one, keep their text and aren't normalised to null.
  run_step_cases(
      step_v12_foreign_deadlines,
      {
          {"own project keeps it",
           with({{"tasks/a.json", R"({"deadlineId":"d1","projectId":"p1"})"}}),
           with({{"tasks/a.json", R"({"deadlineId":"d1","projectId":"p1"})"}})},
          {"first folder by name decides",
           with({{"tasks/a.json", R"({"deadlineId":"dx","projectId":"p1"})"}}),
           with({{"tasks/a.json", cleared_p1}})},
          {"deadline file holding null or not decoding gives no owner",
           with({{"tasks/a.json", R"({"deadlineId":"dn","projectId":"p1"})"},
                 {"tasks/b.json", R"({"deadlineId":"bad","projectId":"p1"})"}}),
           with({{"tasks/a.json", cleared_p1}, {"tasks/b.json", cleared_p1}})},
          {"deadline nowhere",
           with({{"tasks/a.json", R"({"deadlineId":"gone","projectId":"p1"})"}}),
           with({{"tasks/a.json", cleared_p1}})},
          {"id with a slash cleared without lookup",
           with({{"tasks/a.json", R"({"deadlineId":"../p1/deadlines/d1","projectId":"p1"})"}}),
           with({{"tasks/a.json", cleared_p1}})},
          {"empty project loses the deadline",
           with({{"tasks/a.json", R"({"deadlineId":"d1","projectId":""})"}}),
           with({{"tasks/a.json", "{\n  \"deadlineId\": null,\n  \"projectId\": \"\"\n}"}})},
          {"no usable deadline id stays",
           with({{"tasks/a.json", R"({"deadlineId":"","projectId":"x"})"},
                 {"tasks/b.json", R"({"deadlineId":5})"},
                 {"tasks/c.json", "null"}}),
           with({{"tasks/a.json", R"({"deadlineId":"","projectId":"x"})"},
                 {"tasks/b.json", R"({"deadlineId":5})"},
                 {"tasks/c.json", "null"}})},
      });
}

// A list is valid JSON but not an object, and unlike null it is refused by all four steps named
// here. The error must carry the path of the task file, not of its folder.
TEST(TaskSteps, TopLevelListFailsWithDecodeOnThatFile) {
  for (StepOperation step : {step_v6_started_at, step_v9_single_project, step_v11_explicit_priority,
                             step_v12_foreign_deadlines}) {
    // Each step gets a fresh folder, so nothing left by the one before can influence the result.
    TempFolder dir;
    testing::lay_out(dir.path(), {{"tasks/a.json", "[]"}});
    TestIds ids;
    auto result = step(DataPaths{dir.path(), std::nullopt}, ids);
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(result.error().is<MigrationError::Decode>());
    EXPECT_EQ(result.error().display(), dir / "tasks/a.json" + ": cannot read array into map");
  }
}

}  // namespace
}  // namespace migration::steps
