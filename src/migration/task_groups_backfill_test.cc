/*
 * Runs the steps to 7 and to 10 over small data folders and compares every file left afterwards,
 * byte for byte. Each case goes through run_step_cases, which makes a new folder and a new id
 * source, so generated ids start again at id-1. Files a step rewrites come out indented with
 * sorted keys, while files it leaves alone keep their compact input text. The expected tables
 * therefore also show which files were written.
 */
#include "migration/task_groups_backfill.h"

#include <gtest/gtest.h>

#include "migration/step_test_support.h"

namespace migration {
namespace {

using testing::Files;
using testing::run_step_cases;

// The stored form of an object given as key/value pairs of already-encoded JSON values.
std::string obj(std::initializer_list<std::pair<std::string, std::string>> members) {
  // An object without members is stored on one line, so it can't go through the loop's line
  // breaks. Tasks that lose their last member end up in this form.
  if (members.size() == 0)
    return "{}";
  std::string out = "{";
  bool first = true;
  // Members are written in the order given, without sorting. Callers must list keys in ascending
  // byte order to match the stored form, as with "a" before "z" for an input that had "z" first.
  for (const auto& [key, value] : members) {
    // The separator goes before each member, so no comma follows the last one. There is no newline
    // after the closing brace either.
    out += first ? "\n  \"" : ",\n  \"";
    out += key + "\": " + value;
    first = false;
  }
  return out + "\n}";
}

// Quotes without escaping, so it fits only text free of quotes, backslashes and control
// characters.
std::string q(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// Ids are handed out while the tasks are read in file order: a.json brings "Ops" and gets id-1,
// b.json brings "ops" and gets id-2, and c.json reuses id-1. The old groupId in b.json is
// overwritten. An empty group in d.json or a number in e.json counts as no name, so only the
// "group" key goes and the "keep" id stays. A file holding null is written back as null.
TEST(StepV7TaskGroups, NamesBecomeGroupRecords) {
  run_step_cases(task_groups_backfill::step_v7_task_groups,
                 {
                     {"names compared byte for byte",
                      {{"tasks/a.json", R"({"group":"Ops","title":"a"})"},
                       {"tasks/b.json", R"({"group":"ops","groupId":"old"})"},
                       {"tasks/c.json", R"({"group":"Ops"})"},
                       {"tasks/d.json", R"({"group":"","groupId":"keep"})"},
                       {"tasks/e.json", R"({"group":5})"},
                       {"tasks/f.json", R"({"title":"f"})"},
                       {"tasks/n.json", "null"}},
                      {{"tasks/a.json", obj({{"groupId", q("id-1")}, {"title", q("a")}})},
                       {"tasks/b.json", obj({{"groupId", q("id-2")}})},
                       {"tasks/c.json", obj({{"groupId", q("id-1")}})},
                       {"tasks/d.json", obj({{"groupId", q("keep")}})},
                       {"tasks/e.json", "{}"},
                       {"tasks/f.json", obj({{"title", q("f")}})},
                       {"tasks/n.json", "null"},
                       {"task_groups/id-1.json", obj({{"id", q("id-1")}, {"name", q("Ops")}})},
                       {"task_groups/id-2.json", obj({{"id", q("id-2")}, {"name", q("ops")}})}}},
                     {"no group named: no folder, every task rewritten",
                      {{"tasks/a.json", R"({"z":1,"a":2})"}},
                      {{"tasks/a.json", obj({{"a", "2"}, {"z", "1"}})}}},
                     {"no tasks folder", {{"x.txt", "x"}}, {{"x.txt", "x"}}},
                 });
}

// The first four cases send one shared group through the choice of a winner and its clones. The
// later ones cover deletion, the check of remaining groupIds against the task's own project, and
// the early return.
TEST(StepV10GroupProjects, GroupsGetProjectsAndClones) {
  // Without a projectId this group is one the step must assign or delete; a group that has one is
  // left as it is.
  const std::string gA = R"({"id":"g","name":"G"})";
  // With counts A=3 and B=2, A keeps g and B gets id-1. In the tie, "B" sorts before "b", and an
  // equal count doesn't replace the first. A null projectId reads as the empty project, which
  // sorts before A and so wins at 1 to 1, but at 1 to 2 it loses and its task drops the group
  // instead of getting a clone. For group h, project B has hb1 and hb2 of the same name and the
  // smaller id is taken, while C has none and its task loses groupId.
  run_step_cases(
      steps::step_v10_group_projects,
      {
          {"three of A and two of B",
           {{"task_groups/g.json", gA},
            {"tasks/a1.json", R"({"groupId":"g","projectId":"A"})"},
            {"tasks/a2.json", R"({"groupId":"g","projectId":"A"})"},
            {"tasks/a3.json", R"({"groupId":"g","projectId":"A"})"},
            {"tasks/b1.json", R"({"groupId":"g","projectId":"B"})"},
            {"tasks/b2.json", R"({"groupId":"g","projectId":"B"})"}},
           {{"task_groups/g.json", obj({{"id", q("g")}, {"name", q("G")}, {"projectId", q("A")}})},
            {"task_groups/id-1.json",
             obj({{"id", q("id-1")}, {"name", q("G")}, {"projectId", q("B")}})},
            {"tasks/a1.json", R"({"groupId":"g","projectId":"A"})"},
            {"tasks/a2.json", R"({"groupId":"g","projectId":"A"})"},
            {"tasks/a3.json", R"({"groupId":"g","projectId":"A"})"},
            {"tasks/b1.json", obj({{"groupId", q("id-1")}, {"projectId", q("B")}})},
            {"tasks/b2.json", obj({{"groupId", q("id-1")}, {"projectId", q("B")}})}}},
          {"a tie goes to the first project by bytes",
           {{"task_groups/g.json", gA},
            {"tasks/1.json", R"({"groupId":"g","projectId":"b"})"},
            {"tasks/2.json", R"({"groupId":"g","projectId":"B"})"}},
           {{"task_groups/g.json", obj({{"id", q("g")}, {"name", q("G")}, {"projectId", q("B")}})},
            {"task_groups/id-1.json",
             obj({{"id", q("id-1")}, {"name", q("G")}, {"projectId", q("b")}})},
            {"tasks/1.json", obj({{"groupId", q("id-1")}, {"projectId", q("b")}})},
            {"tasks/2.json", R"({"groupId":"g","projectId":"B"})"}}},
          {"a tie with the empty project",
           {{"task_groups/g.json", gA},
            {"tasks/1.json", R"({"groupId":"g","projectId":"A"})"},
            {"tasks/2.json", R"({"groupId":"g","projectId":null})"}},
           {{"task_groups/g.json", obj({{"id", q("g")}, {"name", q("G")}, {"projectId", q("")}})},
            {"task_groups/id-1.json",
             obj({{"id", q("id-1")}, {"name", q("G")}, {"projectId", q("A")}})},
            {"tasks/1.json", obj({{"groupId", q("id-1")}, {"projectId", q("A")}})},
            {"tasks/2.json", R"({"groupId":"g","projectId":null})"}}},
          {"no clone for the empty project",
           {{"task_groups/g.json", gA},
            {"tasks/1.json", R"({"groupId":"g","projectId":"A"})"},
            {"tasks/2.json", R"({"groupId":"g","projectId":"A"})"},
            {"tasks/3.json", R"({"groupId":"g"})"}},
           {{"task_groups/g.json", obj({{"id", q("g")}, {"name", q("G")}, {"projectId", q("A")}})},
            {"tasks/1.json", R"({"groupId":"g","projectId":"A"})"},
            {"tasks/2.json", R"({"groupId":"g","projectId":"A"})"},
            {"tasks/3.json", "{}"}}},
          {"unused group deleted, dangling groupId removed",
           {{"task_groups/g.json", gA},
            {"task_groups/n.json", "null"},
            {"tasks/1.json", R"({"groupId":"missing","projectId":"A","t":1})"}},
           {{"tasks/1.json", obj({{"projectId", q("A")}, {"t", "1"}})}}},
          {"a group with a project is kept; other projects move to a same-named group",
           {{"task_groups/h.json", R"({"id":"h","name":"H","projectId":"A"})"},
            {"task_groups/hb2.json", R"({"id":"hb2","name":"H","projectId":"B"})"},
            {"task_groups/hb1.json", R"({"id":"hb1","name":"H","projectId":"B"})"},
            {"tasks/1.json", R"({"groupId":"h","projectId":"A"})"},
            {"tasks/2.json", R"({"groupId":"h","projectId":"B"})"},
            {"tasks/3.json", R"({"groupId":"h","projectId":"C"})"}},
           {{"task_groups/h.json", R"({"id":"h","name":"H","projectId":"A"})"},
            {"task_groups/hb2.json", R"({"id":"hb2","name":"H","projectId":"B"})"},
            {"task_groups/hb1.json", R"({"id":"hb1","name":"H","projectId":"B"})"},
            {"tasks/1.json", R"({"groupId":"h","projectId":"A"})"},
            {"tasks/2.json", obj({{"groupId", q("hb1")}, {"projectId", q("B")}})},
            {"tasks/3.json", obj({{"projectId", q("C")}})}}},
          {"no groups folder: nothing done",
           {{"tasks/1.json", R"({"groupId":"missing"})"}},
           {{"tasks/1.json", R"({"groupId":"missing"})"}}},
      });
}

}  // namespace
}  // namespace migration
