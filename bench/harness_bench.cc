// The commands as a caller outside the program meets them: through one warm ordelin-harness
// process, from the line written to its input to the last byte of its answer read from its
// output (the dispatcher, the answer's encoding and its sending included), each beside its floor
// in the same run (bench/side_by_side.h). The records are written straight to their files before
// the harness starts, and left to settle as files of an earlier session have.
//   List/<command>/<n>   every list command over n records of the kind it answers, at the sizes
//                        a long-used data folder reaches (list_cases() below); floor: listing the
//                        folders that hold those records and reading every file
//                        (bench/list_read_floor.h). The first call, untimed, is the store's
//                        first reading of the files.
//   List/list_tasks_with_content/10000
//                        list_tasks over tasks that each hold a checklist and a note of a heading
//                        and three paragraphs; floor as above.
//   List/list_wiki_pages_with_nodes/5000
//                        the wiki's search list over pages of one block each, as the window
//                        makes them; floor as above.
//   CreateTask/10000, /100000
//                        create_task beside that many tasks; floor: one fs::write_atomic of a
//                        file of a task's size in the same folder. The two sizes side by side
//                        show whether a create grows with the folder.
//   FirstCreateTask/100000
//                        the first create_task of a harness just started beside that many tasks;
//                        floor: listing and reading every task file.
//   DeleteProject/100000 delete_project of the project of that many tasks, once; floor: removing
//                        the same task files one by one afterwards.
//   CreateNode/chain/10000, /flat/10000
//                        create_node under the last node of a page of that many nodes, each the
//                        child of the one before (a chain) or all at the top; floor: one
//                        fs::write_atomic of a file of the page's size beside it. The two shapes
//                        side by side show whether a create grows with the depth.
//   UpdateNodeContent/1000
//                        update_node_content of the content group of the middle block of a
//                        page of that many blocks (a block and its content group each); floor:
//                        one fs::write_atomic of a file of the page's size beside it.
//   FirstList/plain/10000, /with_content/10000
//                        the first list_tasks of a harness just started over that many tasks
//                        (a call of another kind before it, so that the start is not counted);
//                        floor: listing, reading and parsing the same files into RapidJSON
//                        documents in this process.
//
// The folders of 100,000 tasks are written once per run and shared by the benchmarks of that
// size, in the order they are registered (the deletion last).

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "demo/content_builders.h"
#include "list_read_floor.h"
#include "side_by_side.h"
#include "store/codec/record_writer.h"
#include "store/day.h"
#include "store/fs.h"
#include "store/record_memory.h"
#include "store/records.h"

extern char** environ;

namespace {

using gocompat::json::GoAny;
using gocompat::json::GoAnyArray;
using gocompat::json::GoAnyMap;
using gocompat::json::GoTime;

// "{prefix}-{i}", the number zero-padded to five digits.
std::string numbered(std::string_view prefix, int i) {
  char id[64];
  std::snprintf(id, sizeof id, "%.*s-%05d", static_cast<int>(prefix.size()), prefix.data(), i);
  return id;
}

std::string task_id(int i) {
  return numbered("task", i);
}

GoTime instant(int i) {
  return {1714521600 + i, 0, 7200};
}

// The block and content group of a content owner, holding a heading and `paragraphs`
// paragraphs of a sentence or two each.
domain::NodeList written_content(std::string_view id, service::ContextType context, int paragraphs,
                                 const GoTime& at) {
  GoAnyArray nodes;
  nodes.push_back(demo::heading_node(2, "A heading of a few words"));
  for (int k = 0; k < paragraphs; ++k)
    nodes.push_back(demo::paragraph_node(
        {demo::text_node("A paragraph that says what this is about, in a sentence or two of "
                         "ordinary length, with "),
         demo::marked_text_node("a marked phrase", demo::Mark::Bold),
         demo::text_node(" in the middle of it.")}));
  return demo::context_content(id, context, std::move(nodes), at);
}

// A task as the program typically writes one: a title, a priority, a three-item checklist and
// one paragraph of text.
domain::Task sample_task(int i) {
  domain::Task task;
  task.id = task_id(i);
  task.project_id = "p1";
  task.title = "Task number " + std::to_string(i) + " with a title of ordinary length";
  task.priority = "normal";
  task.position = 1024.0 * (i + 1);
  for (int k = 0; k < 3; ++k)
    task.checklist.push_back({task.id + "-c" + std::to_string(k), "check item", k == 0});
  domain::Node node;
  node.id = task.id + "-n";
  node.type = "urn:qd:node:paragraph";
  node.context_id = task.id;
  node.context_type = "task";
  node.content = GoAnyMap{{"text", GoAny("A paragraph that says what the task is about, in a "
                                         "sentence or two of ordinary length.")}};
  task.nodes.push_back(std::move(node));
  task.created_at = instant(i);
  task.updated_at = task.created_at;
  return task;
}

// A task with its note written out: a heading and three paragraphs under its content group.
domain::Task sample_content_task(int i) {
  domain::Task task = sample_task(i);
  task.nodes = written_content(task.id, service::ContextType::Task, 3, task.created_at);
  return task;
}

// A page of `count` text nodes, each the child of the one before (`chain`) or all at the top.
domain::WikiPage sample_node_page(int count, bool chain) {
  domain::WikiPage page;
  page.id = "page-nodes";
  page.project_id = "p1";
  page.title = chain ? "A chain of nodes" : "A page of nodes side by side";
  page.created_at = instant(0);
  page.updated_at = page.created_at;
  for (int i = 0; i < count; ++i) {
    domain::Node node;
    node.id = numbered("node", i);
    node.type = "urn:qd:node:text";
    if (chain && i > 0)
      node.parent_id = numbered("node", i - 1);
    node.context_id = page.id;
    node.context_type = "wiki";
    node.content = GoAnyMap{{"text", GoAny("A line of text in node " + std::to_string(i))}};
    node.position = chain ? 0 : i;
    node.created_at = instant(i);
    node.updated_at = node.created_at;
    page.nodes.push_back(std::move(node));
  }
  return page;
}

// A page of `count` blocks as the window writes them: each a block at the top holding a content
// group of one paragraph.
domain::WikiPage sample_block_page(int count) {
  domain::WikiPage page;
  page.id = "page-blocks";
  page.project_id = "p1";
  page.title = "A long page";
  page.created_at = instant(0);
  page.updated_at = page.created_at;
  for (int i = 0; i < count; ++i) {
    domain::NodeList block = demo::context_content(
        numbered("block", i), service::ContextType::Wiki,
        {demo::paragraph_node({demo::text_node("Block " + std::to_string(i) +
                                               ": a sentence of ordinary length about it")})},
        instant(i));
    for (std::optional<domain::Node>& node : block) {
      node->context_id = page.id;
      page.nodes.push_back(std::move(node));
    }
    page.nodes[page.nodes.size() - 2]->position = i;
  }
  return page;
}

domain::Project sample_project(std::string id, int i) {
  domain::Project project;
  project.name = "Project " + std::to_string(i) + " of the company";
  project.sections = std::vector<std::string>{"wiki", "tasks", "meetings", "topics"};
  project.nodes = written_content(id, service::ContextType::Project, 2, instant(i));
  project.id = std::move(id);
  project.created_at = instant(i);
  project.updated_at = project.created_at;
  return project;
}

// Pages in a tree: fifty at the top, every other page under one of them.
domain::WikiPage sample_page(int i) {
  domain::WikiPage page;
  page.id = numbered("page", i);
  page.project_id = "p1";
  if (i >= 50)
    page.parent_page_id = numbered("page", i % 50);
  page.title = "Page " + std::to_string(i) + " about one part of the work";
  page.position = 1024 * (i / 50 + 1);
  page.created_at = instant(i);
  page.updated_at = page.created_at;
  page.nodes = written_content(page.id, service::ContextType::Wiki, 4, page.created_at);
  return page;
}

// A page as the window's wiki makes one: at the top of the project, holding one block of a line
// of words.
domain::WikiPage sample_one_block_page(int i) {
  domain::WikiPage page;
  page.id = numbered("page", i);
  page.project_id = "p1";
  page.title = "Page " + std::to_string(i);
  page.position = i;
  page.created_at = instant(i);
  page.updated_at = page.created_at;
  page.nodes = demo::context_content(
      page.id, service::ContextType::Wiki,
      {demo::paragraph_node(
          {demo::text_node("Notes on page " + std::to_string(i) + " and the pages beside it")})},
      page.created_at);
  return page;
}

domain::MeetingNote sample_meeting(int i) {
  domain::MeetingNote note;
  note.id = numbered("meeting", i);
  note.project_id = "p1";
  note.title = "Weekly meeting number " + std::to_string(i);
  note.date = {1714521600 + 86400 * (i % 700), 0, 0};
  note.created_at = instant(i);
  note.updated_at = note.created_at;
  note.nodes = written_content(note.id, service::ContextType::Meeting, 3, note.created_at);
  return note;
}

domain::Standup sample_standup(int i) {
  domain::Standup standup;
  standup.id = numbered("standup", i);
  standup.project_id = "p1";
  standup.day = domain::day::from_go_time(GoTime{1577836800 + 86400LL * i, 0, 0});
  standup.created_at = instant(i);
  standup.updated_at = standup.created_at;
  standup.nodes = written_content(standup.id, service::ContextType::Standup, 2, instant(i));
  return standup;
}

domain::Topic sample_topic(int i) {
  domain::Topic topic;
  topic.id = numbered("topic", i);
  topic.project_id = "p1";
  topic.name = "Topic " + std::to_string(i) + " under discussion";
  topic.description = "What the topic is about, in a sentence of ordinary length.";
  topic.state = i % 4 == 0 ? "closed" : "open";
  topic.resolution = i % 4 == 0 ? "Settled as the team agreed." : "";
  topic.created_at = instant(i);
  topic.updated_at = topic.created_at;
  for (int k = 0; k < 2; ++k)
    topic.links.push_back({topic.id + "-l" + std::to_string(k), topic.id,
                           numbered("page", k + i % 50), "wiki", "A page it links to"});
  return topic;
}

domain::Thread sample_thread(int i) {
  return {numbered("thread", i), "topic-00000", "Thread " + std::to_string(i) + " of the topic",
          instant(i)};
}

domain::Message sample_message(int i) {
  return {numbered("message", i), "thread-00000",
          "A message of a sentence or two, as people write them to each other in a thread.",
          i % 3 == 0 ? std::optional<std::string>() : std::optional<std::string>("Ann Smith"),
          instant(i)};
}

domain::Actor sample_actor(int i) {
  domain::Actor actor;
  actor.id = numbered("actor", i);
  actor.project_id = "p1";
  actor.name = "Person" + std::to_string(i);
  actor.last_name = "Lastname";
  actor.attributes = GoAnyMap{{"role", GoAny("Engineer")}, {"team", GoAny("Platform")}};
  actor.created_at = instant(i);
  actor.updated_at = actor.created_at;
  return actor;
}

domain::Deadline sample_deadline(std::string project_id, int i) {
  return {numbered("deadline", i),
          std::move(project_id),
          "Deadline " + std::to_string(i) + " of a milestone",
          {1714521600 + 86400 * (i % 900), 0, 0},
          "What has to be ready by then.",
          i % 5 == 0,
          instant(i)};
}

domain::Reminder sample_reminder(int i) {
  domain::Reminder reminder;
  reminder.id = numbered("reminder", i);
  reminder.project_id = "p1";
  reminder.node_id = numbered("page", i % 50) + "-cg";
  reminder.context_id = numbered("page", i % 50);
  reminder.context_type = "wiki";
  reminder.message = "Remember to look at this again";
  reminder.trigger_at = {1714521600 + 3600 * i, 0, 7200};
  reminder.dismissed = i % 3 == 0;
  reminder.created_at = instant(i);
  return reminder;
}

domain::TaskGroup sample_task_group(std::string project_id, int i) {
  return {numbered("group", i), std::move(project_id), "Group " + std::to_string(i)};
}

domain::Status sample_status(int i) {
  return {numbered("status", i), "Status " + std::to_string(i)};
}

// Writes records into a data folder as the program would find them: "{id}.json" in a kind's
// folder, "project.json" in a project's.
class Seeding {
 public:
  explicit Seeding(std::string data_folder) : data_(std::move(data_folder)) {}

  const std::string& data_folder() const { return data_; }
  std::string folder(std::string_view relative) const {
    return data_ + "/" + std::string(relative);
  }
  // The average size of the files written.
  std::size_t record_bytes() const { return files_ > 0 ? bytes_ / files_ : 0; }

  template <class Record>
  void put(std::string_view relative_folder, const Record& record) {
    write(folder(relative_folder), record.id + ".json", *store::codec::to_indented_json(record));
  }
  // The project and its folder.
  void project(const std::string& id, int i = 0) {
    write(folder(id), "project.json", *store::codec::to_indented_json(sample_project(id, i)));
  }

 private:
  void write(const std::string& folder, const std::string& name, const std::string& text) {
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/" + name) << text;
    bytes_ += text.size();
    ++files_;
  }

  std::string data_;
  std::size_t bytes_ = 0;
  std::size_t files_ = 0;
};

// A home of its own whose data folder `seed` fills, and one harness process over it.
class Harness {
 public:
  Harness(std::string_view name, const std::function<void(Seeding&)>& seed)
      : home_(std::filesystem::temp_directory_path() /
              ("ordelin-harness-bench-" + std::to_string(::getpid()) + "-" + std::string(name))),
        seeding_((home_ / "config/brindlecastward").string()) {
    std::filesystem::remove_all(home_);
    std::filesystem::create_directories(seeding_.data_folder());
    seed(seeding_);
    ::sync();
    // Files of an earlier session: older than the time in which the store checks a kept
    // record against the file's bytes.
    std::this_thread::sleep_for(std::chrono::nanoseconds(store::RecordMemory::kSettleNs) +
                                std::chrono::milliseconds(200));
    start();
  }
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;
  ~Harness() {
    stop();
    std::free(answer_);
    std::filesystem::remove_all(home_);
  }

  bool ready() const { return pid_ > 0; }
  const Seeding& seeding() const { return seeding_; }

  // Ends the harness (its input closed) and starts another over the same folders.
  void restart() {
    stop();
    start();
  }

  // Writes one call and reads its answer line to the end; the line's size, or 0 when the answer
  // was no {"ok": ...} or the harness went away.
  std::size_t call(const std::string& line) {
    const std::string sent = line + "\n";
    if (::write(to_, sent.data(), sent.size()) != static_cast<ssize_t>(sent.size()))
      return 0;
    const ssize_t got = ::getline(&answer_, &capacity_, from_);
    if (got <= 0)
      return 0;
    return std::string_view(answer_, static_cast<std::size_t>(got)).starts_with("{\"ok\":")
               ? static_cast<std::size_t>(got)
               : 0;
  }

 private:
  void stop() {
    if (to_ >= 0)
      ::close(to_);
    to_ = -1;
    if (from_ != nullptr)
      std::fclose(from_);
    from_ = nullptr;
    if (pid_ > 0)
      ::waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }

  void start() {
    int in[2];
    int out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
      return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    const std::string home = "HOME=" + home_.string();
    const std::string config = "XDG_CONFIG_HOME=" + (home_ / "config").string();
    const std::string data = "XDG_DATA_HOME=" + (home_ / "data").string();
    std::vector<char*> env = {const_cast<char*>(home.c_str()), const_cast<char*>(config.c_str()),
                              const_cast<char*>(data.c_str()), const_cast<char*>("TZ=UTC"),
                              nullptr};
    char* argv[] = {const_cast<char*>(ORDELIN_HARNESS_PROGRAM), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, ORDELIN_HARNESS_PROGRAM, &actions, nullptr, argv, env.data()) == 0)
      pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    to_ = in[1];
    from_ = ::fdopen(out[0], "r");
  }

  std::filesystem::path home_;
  Seeding seeding_;
  pid_t pid_ = 0;
  int to_ = -1;
  std::FILE* from_ = nullptr;
  char* answer_ = nullptr;  // the last answer line, as getline keeps it
  std::size_t capacity_ = 0;
};

void seed_tasks(Seeding& data, int count) {
  for (int i = 0; i < count; ++i)
    data.put("tasks", sample_task(i));
}

// The project p1 and `count` records of one kind in `folder` (relative to the data folder).
template <class Make>
void seed_in_p1(Seeding& data, std::string_view folder, int count, Make make) {
  data.project("p1");
  for (int i = 0; i < count; ++i)
    data.put(folder, make(i));
}

// Nineteen more projects p2..p20 with ten pages each: a page found by its id alone is looked for
// among all of them.
void seed_other_projects(Seeding& data) {
  for (int p = 2; p <= 20; ++p) {
    const std::string project = "p" + std::to_string(p);
    data.project(project, p);
    for (int i = 0; i < 10; ++i) {
      domain::WikiPage page = sample_page(p * 1000 + i);
      page.project_id = project;
      data.put(project + "/wiki", page);
    }
  }
}

// The folders whose files a list command answers, relative to the data folder; or the project
// files of every project folder.
struct Floor {
  std::vector<std::string> folders;
  bool project_files = false;
};

// One list command over a data folder of its kind's records.
struct ListCase {
  std::string command;                      // the command; the benchmark is List/<command>/<count>
  int count;                                // the records the answer's folders hold
  std::function<void(Seeding&, int)> seed;  // writes them (and what they belong to)
  std::string args;                         // the call's arguments, as JSON
  Floor floor;                              // the files the floor reads
  std::string label = command;              // the benchmark's name, when not the command's
};

Floor in_folder(std::string folder) {
  return {.folders = {std::move(folder)}};
}

// The `kind` folders of the ten projects p1..p10.
std::vector<std::string> ten_projects_folders(std::string_view kind) {
  std::vector<std::string> folders;
  for (int p = 1; p <= 10; ++p)
    folders.push_back("p" + std::to_string(p) + "/" + std::string(kind));
  return folders;
}

const std::vector<ListCase>& list_cases() {
  static const std::vector<ListCase> cases = {
      {"list_tasks", 10000, seed_tasks, "{}", in_folder("tasks")},
      {"list_tasks", 10000,
       [](Seeding& data, int count) {
         for (int i = 0; i < count; ++i)
           data.put("tasks", sample_content_task(i));
       },
       "{}", in_folder("tasks"), "list_tasks_with_content"},
      {"list_projects", 100,
       [](Seeding& data, int count) {
         for (int i = 0; i < count; ++i)
           data.project(numbered("project", i), i);
       },
       "{}", Floor{.folders = {}, .project_files = true}},
      // The project's pages among twenty projects.
      {"list_wiki_pages", 1000,
       [](Seeding& data, int count) {
         seed_in_p1(data, "p1/wiki", count, sample_page);
         seed_other_projects(data);
       },
       R"({"projectId":"p1"})", in_folder("p1/wiki")},
      {"list_wiki_pages_with_nodes", 1000,
       [](Seeding& data, int count) {
         seed_in_p1(data, "p1/wiki", count, sample_page);
         seed_other_projects(data);
       },
       R"({"projectId":"p1"})", in_folder("p1/wiki")},
      // The wiki's search reads every page with its nodes: a folder of pages of one block each.
      {"list_wiki_pages_with_nodes", 5000,
       [](Seeding& data, int count) { seed_in_p1(data, "p1/wiki", count, sample_one_block_page); },
       R"({"projectId":"p1"})", in_folder("p1/wiki")},
      {"list_meetings", 1000,
       [](Seeding& data, int count) { seed_in_p1(data, "p1/meetings", count, sample_meeting); },
       R"({"projectId":"p1"})", in_folder("p1/meetings")},
      {"list_standups", 1000,
       [](Seeding& data, int count) { seed_in_p1(data, "p1/standups", count, sample_standup); },
       R"({"projectId":"p1"})", in_folder("p1/standups")},
      {"list_topics", 500,
       [](Seeding& data, int count) { seed_in_p1(data, "p1/topics", count, sample_topic); },
       R"({"projectId":"p1"})", in_folder("p1/topics")},
      {"list_threads", 200,
       [](Seeding& data, int count) {
         seed_in_p1(data, "p1/threads", count, sample_thread);
         data.put("p1/topics", sample_topic(0));
       },
       R"({"topicId":"topic-00000"})", in_folder("p1/threads")},
      {"list_messages", 1000,
       [](Seeding& data, int count) {
         seed_in_p1(data, "p1/messages", count, sample_message);
         data.put("p1/topics", sample_topic(0));
         data.put("p1/threads", sample_thread(0));
       },
       R"({"threadId":"thread-00000"})", in_folder("p1/messages")},
      {"list_actors", 1000,
       [](Seeding& data, int count) { seed_in_p1(data, "p1/actors", count, sample_actor); },
       R"({"projectId":"p1"})", in_folder("p1/actors")},
      {"list_deadlines", 2000,
       [](Seeding& data, int count) {
         seed_in_p1(data, "p1/deadlines", count, [](int i) { return sample_deadline("p1", i); });
       },
       R"({"projectId":"p1"})", in_folder("p1/deadlines")},
      {"list_all_deadlines", 2000,
       [](Seeding& data, int count) {
         for (int p = 1; p <= 10; ++p) {
           const std::string project = "p" + std::to_string(p);
           data.project(project, p);
           for (int i = 0; i < count / 10; ++i)
             data.put(project + "/deadlines", sample_deadline(project, p * count + i));
         }
       },
       "{}", Floor{.folders = ten_projects_folders("deadlines"), .project_files = false}},
      {"list_reminders", 1000,
       [](Seeding& data, int count) { seed_in_p1(data, "reminders", count, sample_reminder); },
       "{}", in_folder("reminders")},
      // Groups of 25 projects in the one top-level folder: a project's list reads them all.
      {"list_task_groups", 500,
       [](Seeding& data, int count) {
         for (int i = 0; i < count; ++i)
           data.put("task_groups", sample_task_group("p" + std::to_string(i % 25 + 1), i));
       },
       R"({"projectId":"p1"})", in_folder("task_groups")},
      {"list_all_task_groups", 500,
       [](Seeding& data, int count) {
         for (int i = 0; i < count; ++i)
           data.put("task_groups", sample_task_group("p" + std::to_string(i % 25 + 1), i));
       },
       "{}", in_folder("task_groups")},
      {"list_statuses", 50,
       [](Seeding& data, int count) {
         for (int i = 0; i < count; ++i)
           data.put("statuses", sample_status(i));
       },
       "{}", in_folder("statuses")},
  };
  return cases;
}

void run_list_case(benchmark::State& state, const ListCase& list) {
  Harness harness(list.command, [&](Seeding& data) { list.seed(data, list.count); });
  const std::string line = R"({"cmd":")" + list.command + R"(","args":)" + list.args + "}";
  if (!harness.ready() || harness.call(line) == 0) {
    state.SkipWithError("no harness, or the command failed");
    return;
  }
  const Floor& floor = list.floor;
  std::vector<std::string> folders;
  for (const std::string& folder : floor.folders)
    folders.push_back(harness.seeding().folder(folder));
  const std::string data_folder = harness.seeding().data_folder();
  std::size_t bytes = 0;
  bench::FloorRead read;
  bench::side_by_side(
      state, {.floor =
                  [&] {
                    read = {};
                    for (const std::string& folder : folders)
                      if (!bench::list_and_read(folder, read))
                        return false;
                    if (floor.project_files && !bench::list_and_read_projects(data_folder, read))
                      return false;
                    benchmark::DoNotOptimize(read);
                    return read.files == static_cast<std::size_t>(list.count);
                  },
              .measure =
                  [&] {
                    bytes = harness.call(line);
                    return bytes > 0;
                  }});
  state.counters["answer_bytes"] = static_cast<double>(bytes);
  state.counters["file_bytes"] = static_cast<double>(read.bytes);
}

[[maybe_unused]] const bool kListCasesRegistered = [] {
  for (const ListCase& list : list_cases())
    benchmark::RegisterBenchmark(("List/" + list.label + "/" + std::to_string(list.count)).c_str(),
                                 [&list](benchmark::State& state) { run_list_case(state, list); })
        ->Iterations(15)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
  return true;
}();

constexpr int kLargeFolder = 100000;

// The project p1 and `count` tasks of it.
void seed_project_tasks(Seeding& data, int count) {
  data.project("p1");
  seed_tasks(data, count);
}

// The harness over the folder of kLargeFolder tasks that the benchmarks of that size share, made
// at the first that asks; `take` hands it over for good (the deletion ends its use).
std::unique_ptr<Harness>& large_folder() {
  static std::unique_ptr<Harness> harness;
  return harness;
}
Harness& large_harness() {
  std::unique_ptr<Harness>& shared = large_folder();
  if (!shared)
    shared = std::make_unique<Harness>(
        "large", [](Seeding& data) { seed_project_tasks(data, kLargeFolder); });
  return *shared;
}

void BM_CreateTask(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::unique_ptr<Harness> own;
  if (count != kLargeFolder)
    own = std::make_unique<Harness>("create-" + std::to_string(count),
                                    [&](Seeding& data) { seed_project_tasks(data, count); });
  Harness& harness = own ? *own : large_harness();
  if (!harness.ready() || harness.call(R"({"cmd":"list_tasks"})") == 0) {
    state.SkipWithError("no harness");
    return;
  }
  const std::string probe = harness.seeding().folder("tasks") + "/floor-probe.bin";  // no record
  const std::string probe_bytes(harness.seeding().record_bytes(), 'x');
  bench::side_by_side(
      state,
      {.floor = [&] { return store::fs::write_atomic(probe, probe_bytes).has_value(); },
       .measure =
           [&] {
             return harness.call(
                        R"({"cmd":"create_task","args":{"projectId":"p1","title":"New","startNow":true}})") >
                    0;
           }});
  std::filesystem::remove(probe);
}
BENCHMARK(BM_CreateTask)
    ->Arg(10000)
    ->Arg(kLargeFolder)
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// The first create_task of a harness just started beside the large folder (a call of another kind
// before it, so that the start is not counted). The create places the task after the last of all
// tasks, and a task file that does not decode fails it, so it reads every file; floor: listing
// and reading those files (bench/list_read_floor.h).
void BM_FirstCreateTask(benchmark::State& state) {
  Harness& harness = large_harness();
  if (!harness.ready()) {
    state.SkipWithError("no harness");
    return;
  }
  const std::string tasks = harness.seeding().folder("tasks");
  bench::side_by_side(
      state,
      {.floor =
           [&] {
             bench::FloorRead read;
             return bench::list_and_read(tasks, read) &&
                    read.files >= static_cast<std::size_t>(kLargeFolder);
           },
       .measure =
           [&] {
             return harness.call(
                        R"({"cmd":"create_task","args":{"projectId":"p1","title":"New","startNow":true}})") >
                    0;
           },
       .prepare_measure =
           [&] {
             harness.restart();
             static_cast<void>(harness.call(R"({"cmd":"list_statuses"})"));
           }});
}
BENCHMARK(BM_FirstCreateTask)
    ->Name("FirstCreateTask")
    ->Arg(kLargeFolder)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// Once: the deletion cannot be repeated over the same folder, and the floor removes its files.
void BM_DeleteProject(benchmark::State& state) {
  large_harness();
  std::unique_ptr<Harness> harness = std::move(large_folder());
  if (!harness->ready() || harness->call(R"({"cmd":"list_tasks"})") == 0) {
    state.SkipWithError("no harness");
    return;
  }
  const std::string tasks = harness->seeding().folder("tasks");
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    const auto start = Clock::now();
    if (harness->call(R"({"cmd":"delete_project","args":{"id":"p1"}})") == 0) {
      state.SkipWithError("delete_project failed");
      return;
    }
    const std::chrono::duration<double> measure = Clock::now() - start;
    const auto floor_start = Clock::now();
    std::size_t removed = 0;
    for (const std::filesystem::directory_entry& entry :
         std::filesystem::directory_iterator(tasks)) {
      if (::unlink(entry.path().c_str()) == 0)
        ++removed;
    }
    const std::chrono::duration<double> floor = Clock::now() - floor_start;
    if (removed < static_cast<std::size_t>(kLargeFolder)) {
      state.SkipWithError("the floor removed fewer files than the folder held");
      return;
    }
    state.SetIterationTime(measure.count());
    state.counters["floor_ms"] = floor.count() * 1e3;
    state.counters["measure_ms"] = measure.count() * 1e3;
    state.counters["ratio"] = measure.count() / floor.count();
  }
}
BENCHMARK(BM_DeleteProject)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();

void run_create_node(benchmark::State& state, bool chain) {
  const int count = static_cast<int>(state.range(0));
  Harness harness(chain ? "chain" : "flat", [&](Seeding& data) {
    data.project("p1");
    data.put("p1/wiki", sample_node_page(count, chain));
  });
  const std::string call =
      R"({"cmd":"create_node","args":{"req":{"type":"urn:qd:node:text","parentId":")" +
      numbered("node", count - 1) +
      R"(","contextId":"page-nodes","contextType":"wiki","content":null,"position":-1}}})";
  if (!harness.ready() || harness.call(call) == 0) {
    state.SkipWithError("no harness, or create_node failed");
    return;
  }
  const std::string folder = harness.seeding().folder("p1/wiki");
  const std::string probe = folder + "/floor-probe.bin";
  // The page's own size: the average of the files written would count the project's too.
  const std::string probe_bytes(std::filesystem::file_size(folder + "/page-nodes.json"), 'x');
  bench::side_by_side(
      state, {.floor = [&] { return store::fs::write_atomic(probe, probe_bytes).has_value(); },
              .measure = [&] { return harness.call(call) > 0; }});
  std::filesystem::remove(probe);
}
void BM_CreateNodeChain(benchmark::State& state) {
  run_create_node(state, true);
}
void BM_CreateNodeFlat(benchmark::State& state) {
  run_create_node(state, false);
}
BENCHMARK(BM_CreateNodeChain)
    ->Name("CreateNode/chain")
    ->Arg(10000)
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(BM_CreateNodeFlat)
    ->Name("CreateNode/flat")
    ->Arg(10000)
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// The save of one block's text in the middle of a long page.
void BM_UpdateNodeContent(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Harness harness("update", [&](Seeding& data) {
    data.project("p1");
    data.put("p1/wiki", sample_block_page(count));
  });
  const std::string call =
      R"({"cmd":"update_node_content","args":{"contextId":"page-blocks","contextType":"wiki","id":")" +
      numbered("block", count / 2) +
      R"(-cg","content":{"nodes":[{"type":"paragraph","children":[{"type":"text","text":"Block written again, a sentence of ordinary length"}]}]}}})";
  if (!harness.ready() || harness.call(call) == 0) {
    state.SkipWithError("no harness, or update_node_content failed");
    return;
  }
  const std::string folder = harness.seeding().folder("p1/wiki");
  const std::string probe = folder + "/floor-probe.bin";
  const std::string probe_bytes(std::filesystem::file_size(folder + "/page-blocks.json"), 'x');
  bench::side_by_side(
      state, {.floor = [&] { return store::fs::write_atomic(probe, probe_bytes).has_value(); },
              .measure = [&] { return harness.call(call) > 0; }});
  std::filesystem::remove(probe);
}
BENCHMARK(BM_UpdateNodeContent)
    ->Name("UpdateNodeContent")
    ->Arg(1000)
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

void run_first_list(benchmark::State& state, bool with_content) {
  const int count = static_cast<int>(state.range(0));
  Harness harness(with_content ? "first-content" : "first-plain", [&](Seeding& data) {
    for (int i = 0; i < count; ++i)
      data.put("tasks", with_content ? sample_content_task(i) : sample_task(i));
  });
  const std::string folder = harness.seeding().folder("tasks");
  bench::side_by_side(state,
                      {.floor =
                           [&] {
                             auto names = store::fs::list_json_names(folder);
                             if (!names || !*names)
                               return false;
                             std::size_t parsed = 0;
                             for (const std::string& path : **names) {
                               auto text = store::fs::read_file(path);
                               if (!text)
                                 return false;
                               rapidjson::Document document;
                               document.Parse(text->data(), text->size());
                               if (document.HasParseError() || !document.IsObject())
                                 return false;
                               ++parsed;
                             }
                             return parsed == static_cast<std::size_t>(count);
                           },
                       .measure = [&] { return harness.call(R"({"cmd":"list_tasks"})") > 0; },
                       .prepare_measure =
                           [&] {
                             harness.restart();
                             // Any answer will do: the call only waits for the start to finish.
                             static_cast<void>(harness.call(R"({"cmd":"list_statuses"})"));
                           }});
}
void BM_FirstListPlain(benchmark::State& state) {
  run_first_list(state, false);
}
void BM_FirstListWithContent(benchmark::State& state) {
  run_first_list(state, true);
}
BENCHMARK(BM_FirstListPlain)
    ->Name("FirstList/plain")
    ->Arg(10000)
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(BM_FirstListWithContent)
    ->Name("FirstList/with_content")
    ->Arg(10000)
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

}  // namespace
