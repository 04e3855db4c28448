/*
 * Drives the project commands by name with JSON arguments through a CommandRig and compares the
 * JSON or error text that comes back. Changes are confirmed by a second read, mostly through
 * listed(), because an answer alone does not show what was stored. Refusals are checked by
 * comparing snapshots of the files taken before and after the call. Each test builds its own rig,
 * so ids start again at id-0001 and times come from the rig's clock.
 */
#include "commands/projects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/testing/command_rig.h"
#include "json/text.h"

namespace commands::projects {
namespace {

using commands::testing::CommandRig;
using commands::testing::each_member;
using commands::testing::member;
using commands::testing::snapshot;
using commands::testing::text_member;
using store::testing::put_file;

// Creates a project and returns its id. The name is pasted into the JSON unescaped, so it must not
// hold quotes or backslashes.
std::string project_named(CommandRig& rig, std::string_view name) {
  return text_member(rig.ok("create_project", R"({"name":")" + std::string(name) + "\"}"), "id");
}

// The project of `id` as list_projects answers it.
std::string listed(CommandRig& rig, std::string_view id) {
  const std::string all = rig.ok("list_projects");
  auto root = gocompat::json::scan::scan(all);
  // An answer that cannot be scanned gives "", the same as an id that is not in the list.
  if (!root)
    return "";
  for (std::size_t i = 0; i < root->elements.size(); ++i) {
    // Keeps the element's own text instead of rebuilding it, which lets a test compare a listed
    // project with a command's answer byte for byte.
    const std::string project(root->elements[i].span);
    if (text_member(project, "id") == id)
      return project;
  }
  return "";
}

// The expected text is the whole record, so a new field, a changed field order or an untrimmed
// name fails here.
TEST(ProjectCreate, TrimsTheNameAndStartsWithTheWikiSectionAlone) {
  CommandRig rig;
  EXPECT_EQ(rig.ok("create_project", R"({"name":"  Launch  "})"),
            R"({"id":"id-0001","name":"Launch","sections":["wiki"],)"
            R"("createdAt":"2025-01-02T03:04:05Z","updatedAt":"2025-01-02T03:04:05Z"})");
  // Taken once the project exists, so the refused calls below are shown neither to add a project
  // nor to alter this one.
  const auto before = snapshot(rig.data());
  EXPECT_EQ(rig.err("create_project", R"({"name":"   "})"), "project name cannot be empty");
  EXPECT_EQ(rig.err("rename_project", R"({"id":"id-0001","name":" "})"),
            "project name cannot be empty");
  EXPECT_EQ(rig.err("rename_project", R"({"id":"nope","name":"Other"})"), "not found");
  EXPECT_EQ(snapshot(rig.data()), before);
}

TEST(ProjectSections, EveryWordIsCheckedBeforeTheSetIsStoredInCanonicalOrder) {
  CommandRig rig;
  const std::string id = project_named(rig, "Sectioned");
  // The words are a JSON array in text form, pasted in as they are, so a case controls the exact
  // escapes that are sent.
  const auto set = [&](std::string_view words) {
    return rig.call("set_project_sections",
                    R"({"id":")" + id + R"(","sections":)" + std::string(words) + "}");
  };
  struct Case {
    std::string words;
    std::string sections;  // the answer's `sections`, or "" when refused
    std::string error;
  };
  // The cases share one project and run in order. The empty list comes after two stored sections
  // and must leave none, which shows that a call replaces the set instead of adding to it. The
  // refused lists that begin with a valid word show that a later bad word stops the whole list. In
  // the "a\nb" case the raw string sends a JSON escape, which is read as a newline and quoted back
  // as an escape in the error.
  const Case cases[] = {
      {R"(["standups","wiki","wiki"])", R"(["wiki","standups"])", ""},
      {"[]", "[]", ""},
      {R"(["Wiki"])", "", R"(unknown project section "Wiki")"},
      {R"(["wiki","topics "])", "", R"(unknown project section "topics ")"},
      {R"(["deadlines","a\nb"])", "", R"(unknown project section "a\nb")"},
      {R"(["deadlines","topics","meetings","actors","wiki"])",
       R"(["wiki","meetings","topics","actors","deadlines"])", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    // Taken anew for each case because the accepted ones change the files.
    const auto before = snapshot(rig.data());
    const Answer answer = set(c.words);
    if (c.error.empty()) {
      ASSERT_TRUE(answer) << answer.error();
      EXPECT_EQ(member(*answer, "sections"), c.sections);
      // Reads the list as well, since the answer could be right without the sections having been
      // stored.
      EXPECT_EQ(member(listed(rig, id), "sections"), c.sections);
    } else {
      EXPECT_EQ(answer, std::unexpected(c.error));
      EXPECT_EQ(snapshot(rig.data()), before);
    }
  }
  // The id "x" does not exist either, yet the error is about the argument: its type is checked
  // before the project is looked up.
  EXPECT_EQ(rig.err("set_project_sections", R"({"id":"x","sections":"wiki"})"),
            "invalid args `sections` for command `set_project_sections`: invalid type: string "
            "\"wiki\", expected a sequence");
  EXPECT_EQ(rig.err("set_project_sections", R"({"id":"x","sections":["wiki",1]})"),
            "invalid args `sections` for command `set_project_sections`: invalid type: integer "
            "`1`, expected a string");
  // With valid words the lookup is reached, so here the unknown id decides.
  EXPECT_EQ(rig.err("set_project_sections", R"({"id":"nope","sections":["wiki"]})"), "not found");
}

// Guards the clearing of nodes in set_project_sections: it must affect the answer only, never the
// stored project.
TEST(ProjectSections, TheAnswerCarriesNoNodesWhileTheProjectKeepsItsHomeTree) {
  CommandRig rig;
  const std::string id = project_named(rig, "Home");
  const std::string node = text_member(
      rig.ok("create_node", R"({"req":{"type":"urn:qd:node:project-block","parentId":"",)"
                            R"("contextId":")" +
                                id + R"(","contextType":"project","content":null,"position":-1}})"),
      "id");
  const std::string tree = R"({"contextId":")" + id + R"(","contextType":"project"})";
  // Makes sure the project really has a node first; with an empty tree the missing "nodes" below
  // would prove nothing.
  ASSERT_EQ(each_member(rig.ok("get_node_tree", tree), "id"), (std::vector<std::string>{node}));

  const Answer answer =
      rig.call("set_project_sections", R"({"id":")" + id + R"(","sections":["topics"]})");
  ASSERT_TRUE(answer) << answer.error();
  // The whole answer is the project as the list shows it: the saved sections and no node list.
  EXPECT_EQ(*answer, listed(rig, id));
  // member() gives a value's JSON text, quotes included, so "" means that the key is absent, not
  // that it holds an empty string.
  EXPECT_EQ(member(*answer, "nodes"), "");
  EXPECT_EQ(member(*answer, "sections"), R"(["topics"])");
  // The same node is still there after the sections were saved, so the emptied list was not
  // written back.
  EXPECT_EQ(each_member(rig.ok("get_node_tree", tree), "id"), (std::vector<std::string>{node}));
}

// "no-such" names no deadline and is still stored. The clear runs after it, so there is a value to
// remove.
TEST(ProjectDeadline, TheEmptyIdClearsAndAnyOtherIsStoredUnchecked) {
  CommandRig rig;
  const std::string id = project_named(rig, "Headlined");
  ASSERT_EQ(rig.ok("set_project_deadline", R"({"id":")" + id + R"(","deadlineId":"no-such"})"),
            "null");
  EXPECT_EQ(member(listed(rig, id), "deadlineId"), R"("no-such")");
  ASSERT_EQ(rig.ok("set_project_deadline", R"({"id":")" + id + R"(","deadlineId":""})"), "null");
  // A cleared deadline leaves the record altogether; a stored empty string would read as two
  // quotes here.
  EXPECT_EQ(member(listed(rig, id), "deadlineId"), "");
  // Clearing is no shortcut around the lookup: an unknown project is an error even when there
  // would be nothing to clear.
  EXPECT_EQ(rig.err("set_project_deadline", R"({"id":"nope","deadlineId":""})"), "not found");
}

TEST(ProjectDelete, IdsThatAreNoFolderNameAreNotFoundAndTouchNothing) {
  CommandRig rig;
  const std::string real = project_named(rig, "Real");
  // Folders the path-like ids would reach: the data folder itself and one beside it.
  put_file(rig.data() + "/project.json", "{}");
  put_file(rig.outside("x/project.json"), "{}");
  put_file(rig.outside("x/tasks/keep.json"), "{}");
  // One task without a project and one in the real project. Deleting "" must not take the first
  // for its own, and "id-0001/" must not reach the second.
  for (const char* project : {"", real.c_str()})
    rig.ok("create_task",
           R"({"projectId":")" + std::string(project) + R"(","title":"T","startNow":false})");
  // Tasks that name such a project, as an older program may have left them.
  for (const char* project : {".", "../x"}) {
    domain::Task task;
    task.project_id = project;
    task.title = "T";
    // Goes straight to the record store, so the path-like project ids do not depend on what
    // create_task accepts.
    ASSERT_TRUE(rig.state().record_store->tasks().create(std::move(task)));
  }

  // Covers the folder above the data folder too, because "../x" points beside the data folder and
  // a snapshot of the data alone would miss a loss there.
  const auto before = snapshot(rig.outside(""));
  // The backslash entry is escaped twice, once for C++ and once for JSON, and arrives as a, one
  // backslash, b. "id-0001/" is the real project's id with a separator added, which as a path
  // would still lead to its folder.
  for (const char* id : {"", ".", "..", "../x", "x/..", "./", "a\\\\b", "id-0001/"}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(rig.err("delete_project", R"({"id":")" + std::string(id) + "\"}"), "not found");
  }
  EXPECT_EQ(snapshot(rig.outside("")), before);
}

// Sets up one of each thing tied to a project, so that the delete has a task, a group, a deadline
// and a reminder to deal with.
TEST(ProjectDelete, RemovesTheProjectAndLeavesItsTasksWithoutProjectGroupOrDeadline) {
  CommandRig rig;
  const std::string id = project_named(rig, "Doomed");
  // A second project shows that the delete is limited to the id it was given.
  const std::string other = project_named(rig, "Kept");
  const std::string task = text_member(
      rig.ok("create_task", R"({"projectId":")" + id + R"(","title":"Orphan","startNow":false})"),
      "id");
  const std::string group =
      text_member(rig.ok("create_task_group", R"({"projectId":")" + id + R"(","name":"G"})"), "id");
  const std::string deadline =
      text_member(rig.ok("create_deadline", R"({"projectId":")" + id +
                                                R"(","name":"D","dateIso":"2025-03-01",)"
                                                R"("description":""})"),
                  "id");
  // The task is put in the group and given the deadline first; otherwise the empty groupId and
  // deadlineId below would hold even if the delete ignored them.
  ASSERT_EQ(rig.ok("set_task_group", R"({"id":")" + task + R"(","groupId":")" + group + "\"}"),
            "null");
  ASSERT_EQ(
      rig.ok("set_task_deadline", R"({"id":")" + task + R"(","deadlineId":")" + deadline + "\"}"),
      "null");
  rig.ok("create_reminder", R"({"projectId":")" + id +
                                R"(","nodeId":"","contextId":"","contextType":"","message":"m",)"
                                R"("triggerAtIso":"2025-06-01T09:00:00Z"})");

  EXPECT_EQ(rig.ok("delete_project", R"({"id":")" + id + "\"}"), "null");
  EXPECT_EQ(each_member(rig.ok("list_projects"), "id"), (std::vector<std::string>{other}));
  const std::string tasks = rig.ok("list_tasks");
  // The task itself must survive; only its ties to the project go.
  EXPECT_EQ(each_member(tasks, "title"), (std::vector<std::string>{"Orphan"}));
  EXPECT_EQ(each_member(tasks, "projectId"), (std::vector<std::string>{""}));
  EXPECT_EQ(each_member(tasks, "groupId"), (std::vector<std::string>{""}));
  EXPECT_EQ(each_member(tasks, "deadlineId"), (std::vector<std::string>{""}));
  EXPECT_EQ(rig.ok("list_reminders"), "[]");
  EXPECT_EQ(rig.ok("list_all_task_groups"), "[]");
  EXPECT_FALSE(store::testing::path_exists(rig.data() + "/" + id));
  // The folder is gone, so a repeated delete is an error and not a silent success.
  EXPECT_EQ(rig.err("delete_project", R"({"id":")" + id + "\"}"), "not found");
}

// Gives the image tests a rig with one project, and a way to answer the file picker without a real
// dialog.
class ProjectImage : public ::testing::Test {
 protected:
  ProjectImage() : id(project_named(rig, "Pictured")) {}

  // The dialog's answer must be set before the call, since the command asks for it while it runs.
  // nullopt stands for a cancel; a picker error cannot be given here and is set on the dialogs
  // directly.
  Answer pick(const std::optional<std::string>& path) {
    rig.dialogs().answer_with(path);
    return rig.call("pick_and_set_project_image", R"({"id":")" + id + "\"}");
  }

  // Must stay declared before id: members are initialised in declaration order, and the
  // constructor uses rig to create the project whose id it stores.
  CommandRig rig;
  std::string id;
};

TEST_F(ProjectImage, ThePickedFileIsReadThroughThePathTheSystemGave) {
  struct Case {
    std::string name;  // may hold bytes that are not UTF-8
    std::string url;
  };
  // The three bytes "PNG" encode to "UE5H" each time, so only the type differs. It follows the
  // file name's extension in either letter case, and a name without one falls back to
  // application/octet-stream.
  const Case cases[] = {
      {"logo\xff\xfe.png", "data:image/png;base64,UE5H"},
      {"logo.PNG", "data:image/png;base64,UE5H"},
      {"logo", "data:application/octet-stream;base64,UE5H"},
  };
  for (const Case& c : cases) {
    // The trace is printed as text, so bytes that are not UTF-8 are replaced here; the path used
    // below keeps them.
    SCOPED_TRACE(gocompat::strings::to_valid_utf8(c.name));
    // The folder name holds an invalid byte as well, so each case tests the raw path, even those
    // with a plain file name.
    const std::string path = rig.outside("pictures\xff/" + c.name);
    put_file(path, "PNG");
    const Answer answer = pick(path);
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(text_member(*answer, "imageDataUrl"), c.url);
    EXPECT_EQ(text_member(listed(rig, id), "imageDataUrl"), c.url);
  }
  const auto shown = rig.dialogs().shown();
  // Stops the test before shown[0] is read from an empty list.
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown[0].title, "Choose project image");
  ASSERT_TRUE(shown[0].filter);
  EXPECT_EQ(shown[0].filter->name, "Images");
  EXPECT_EQ(shown[0].filter->extensions,
            (std::vector<std::string>{"png", "jpg", "jpeg", "gif", "webp", "svg"}));

  // The project still has the last case's image at this point, so the clear has something to
  // remove.
  ASSERT_EQ(rig.ok("clear_project_image", R"({"id":")" + id + "\"}"), "null");
  EXPECT_EQ(member(listed(rig, id), "imageDataUrl"), "");
}

TEST_F(ProjectImage, CancelAndFailuresLeaveTheProjectAsItWas) {
  const std::string big = rig.outside("big.png");
  // One byte over the limit: 5 * 1024 * 1024 + 1 is 5242881 bytes.
  put_file(big, std::string(5 * 1024 * 1024 + 1, 'x'));
  const std::string missing = rig.outside("gone\xff.png");
  const auto before = snapshot(rig.data());

  // Moves the time on so that an unwanted save would carry a new updatedAt. With the clock at
  // rest, a rewritten project could match the snapshot byte for byte.
  rig.clock().advance(60);
  EXPECT_EQ(pick(std::nullopt), Answer("null"));
  EXPECT_EQ(pick(big), std::unexpected(std::string("image is too large (max 5 MB)")));
  // The file is looked for under its raw name, but the error is text, so the invalid byte appears
  // in it replaced.
  EXPECT_EQ(pick(missing), std::unexpected(gocompat::strings::to_valid_utf8(missing) +
                                           ": No such file or directory"));
  rig.dialogs().answer_with(std::unexpected(std::string("not a local file")));
  EXPECT_EQ(rig.err("pick_and_set_project_image", R"({"id":")" + id + "\"}"), "not a local file");
  EXPECT_EQ(snapshot(rig.data()), before);

  // The key is read before any dialog opens.
  const std::size_t dialogs = rig.dialogs().shown().size();
  EXPECT_EQ(rig.err("pick_and_set_project_image", "{}"),
            "invalid args `id` for command `pick_and_set_project_image`: command "
            "pick_and_set_project_image missing required key id");
  EXPECT_EQ(rig.dialogs().shown().size(), dialogs);

  // The file is read before the project is looked up.
  put_file(rig.outside("ok.gif"), "GIF");
  // The picture is readable and small enough, so the unknown project is the only thing left to
  // fail.
  rig.dialogs().answer_with(std::optional<std::string>(rig.outside("ok.gif")));
  EXPECT_EQ(rig.err("pick_and_set_project_image", R"({"id":"nope"})"), "not found");
}

// Each change touches one field and must keep the other two. If two calls read the same old
// project and both wrote it whole, the later write would bring back "Original", the wiki section
// or the missing deadline.
TEST(ProjectConcurrency, ParallelChangesOfOneProjectKeepEachOthersFields) {
  CommandRig rig;
  // A lost change depends on timing, so the race is run four times, each on a fresh project.
  for (int round = 0; round < 4; ++round) {
    const std::string id = project_named(rig, "Original");
    std::vector<std::pair<std::string, std::string>> calls;
    for (int i = 0; i < 48; ++i) {
      // Deals the 48 calls out in turn, 16 of each kind. Calls of one kind write the same value,
      // so the end state is the same in whatever order they run.
      switch (i % 3) {
        case 0:
          calls.emplace_back("rename_project", R"({"id":")" + id + R"(","name":"Renamed"})");
          break;
        case 1:
          calls.emplace_back("set_project_sections",
                             R"({"id":")" + id + R"(","sections":["topics"]})");
          break;
        default:
          calls.emplace_back("set_project_deadline", R"({"id":")" + id + R"(","deadlineId":"d"})");
      }
    }
    for (const Answer& answer : rig.parallel(calls))
      EXPECT_TRUE(answer) << answer.error();
    const std::string project = listed(rig, id);
    EXPECT_EQ(text_member(project, "name"), "Renamed");
    EXPECT_EQ(member(project, "sections"), R"(["topics"])");
    EXPECT_EQ(member(project, "deadlineId"), R"("d")");
  }
}

}  // namespace
}  // namespace commands::projects
