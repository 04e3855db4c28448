// Content commands from name and payload to answer text, as the page calls them: the tree of a
// page of 2,000 nodes, and the backlink search over 20 projects of 200 pages each. Both run
// over the record store in a temporary data folder, so file reads and decoding are included.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "commands/call.h"
#include "commands/command_table.h"
#include "commands/dispatcher.h"
#include "commands/state.h"
#include "null_hosts.h"
#include "store/clock.h"
#include "store/ids.h"

namespace {

using bench::NoChannels;
using bench::NoDialogs;
using bench::NoLauncher;

namespace fs = std::filesystem;
using gocompat::json::GoAny;
using gocompat::json::GoAnyArray;
using gocompat::json::GoAnyMap;

// A paragraph with a line of text and a mention of `mentioned`, as the editor stores it.
GoAnyMap block_content(int i, const std::string& mentioned) {
  // The mentioned page id ends up deep in the content: nodes, then the paragraph, its children,
  // the mention, its attrs and there the id. A search for mentions has to go down that far to find
  // it.
  GoAnyMap text{{"type", GoAny("urn:qd:node:rtt:text")},
                {"text", GoAny("line " + std::to_string(i))},
                {"marks", GoAny(GoAnyArray{})}};
  GoAnyMap mention{{"type", GoAny("urn:qd:node:rtt:wiki-mention")},
                   {"attrs", GoAny(GoAnyMap{{"id", GoAny(mentioned)}, {"title", GoAny("t")}})}};
  GoAnyMap paragraph{{"type", GoAny("urn:qd:node:rtt:paragraph")},
                     {"children", GoAny(GoAnyArray{GoAny(text), GoAny(mention)})}};
  return GoAnyMap{{"nodes", GoAny(GoAnyArray{GoAny(paragraph)})}};
}

// Blocks with one content group each: `count` nodes in all.
domain::NodeList page_nodes(int count, const std::string& page_id, const std::string& mentioned) {
  // Even indexes are blocks and the odd one after each is its content group: nodes 6 and 7 share
  // position 3, and node 7 names node 6 as its parent. The list itself is flat, with each parent
  // before its child, and parent_id alone carries the nesting. An odd count leaves the last block
  // without a group.
  domain::NodeList nodes;
  for (int i = 0; i < count; ++i) {
    domain::Node n;
    n.id = page_id + "-n" + std::to_string(i);
    n.context_id = page_id;
    n.context_type = "wiki";
    n.position = i / 2;
    if (i % 2 == 0) {
      n.type = "urn:qd:node:wiki-block";
      n.content = GoAnyMap{};
    } else {
      n.type = "urn:qd:node:wiki-content-group";
      n.parent_id = page_id + "-n" + std::to_string(i - 1);
      n.content = block_content(i, mentioned);
    }
    nodes.emplace_back(std::move(n));
  }
  return nodes;
}

// Holds the temporary folder and the state over it for one benchmark. The path depends on the
// process id alone, so one Data must be gone before the next is made: a second one alive in the
// same process would clear the folder under the first.
struct Data {
  fs::path folder;
  std::unique_ptr<commands::AppState> state;
  NoDialogs dialogs;
  NoLauncher launcher;
  NoChannels channels;

  Data() {
    folder = fs::temp_directory_path() / ("commands_content_bench_" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left behind, for instance after an
    // abort, where no destructor runs.
    fs::remove_all(folder);
    fs::create_directories(folder / "settings");
    ::settings::SettingsLocation location{
        .file = (folder / "settings" / "settings.json").string(),
        .folder = (folder / "settings").string(),
        .token_key_file = (folder / "key").string(),
    };
    auto made = commands::AppState::create(std::move(location), (folder / "data").string(),
                                           std::make_shared<store::SystemClock>(),
                                           std::make_shared<store::RandomIds>());
    if (!made)
      std::abort();
    state = std::move(*made);
  }
  // The body runs before the members are destroyed, so the files are removed while the state still
  // exists.
  ~Data() { fs::remove_all(folder); }

  std::string project(int i) {
    domain::Project p;
    p.id = "project-" + std::to_string(i);
    p.name = "Project " + std::to_string(i);
    return state->record_store->projects().create(p)->id;
  }
  // Takes two steps, the page record first and then its nodes, because set_nodes addresses the
  // page by its id.
  void page(const std::string& project_id, const std::string& id, domain::NodeList nodes) {
    domain::WikiPage p;
    p.id = id;
    p.project_id = project_id;
    p.title = id;
    (void)state->record_store->wiki().create(p);
    (void)state->record_store->wiki().set_nodes(id, std::move(nodes), std::nullopt);
  }

  // One call as the dispatcher runs it, on this thread.
  commands::Answer call(std::string_view name, const std::string& payload_json) {
    const commands::CommandEntry* entry = commands::find_command(name);
    auto payload = dto::Payload::parse(payload_json);
    // An unknown command name or an unreadable payload is a mistake in the benchmark and stops the
    // program. An error of the command itself comes back in the Answer, for the caller to report.
    if (entry == nullptr || !payload)
      std::abort();
    const commands::Call call{entry->name, *payload, *state, dialogs, launcher, channels};
    return commands::run_command(*entry, call);
  }
};

void BM_GetNodeTreeOfAPageOf2000Nodes(benchmark::State& state) {
  Data data;
  // Stores 1,000 blocks and 1,000 content groups before the loop, so an iteration covers the
  // payload parse and the command but not the writing of the page.
  data.page(data.project(0), "big", page_nodes(2000, "big", "elsewhere"));
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto answer = data.call("get_node_tree", R"({"contextId":"big","contextType":"wiki"})");
    if (!answer) {
      state.SkipWithError(answer.error().c_str());
      break;
    }
    // Set and not added up, so the counter shows the size of one answer whatever the number of
    // iterations.
    bytes = answer->size();
  }
  state.counters["answer_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_GetNodeTreeOfAPageOf2000Nodes)->Unit(benchmark::kMillisecond);

// Every tenth page mentions the searched page: 400 sources in the answer.
void BM_FindWikiBacklinksOver20ProjectsOf200Pages(benchmark::State& state) {
  Data data;
  for (int p = 0; p < 20; ++p) {
    const std::string project = data.project(p);
    for (int k = 0; k < 200; ++k) {
      // The project number is part of the id, which keeps page ids distinct across projects. With
      // k = 0, 10 and so on to 190, 20 pages in each project mention the target, and each does so
      // in ten content groups: 4,000 mentions in 400 pages.
      const std::string id = "page-" + std::to_string(p) + "-" + std::to_string(k);
      data.page(project, id, page_nodes(20, id, k % 10 == 0 ? "target" : "elsewhere"));
    }
  }
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto answer = data.call("find_wiki_backlinks", R"({"pageId":"target"})");
    if (!answer) {
      state.SkipWithError(answer.error().c_str());
      break;
    }
    bytes = answer->size();
  }
  state.counters["answer_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FindWikiBacklinksOver20ProjectsOf200Pages)->Unit(benchmark::kMillisecond);

}  // namespace
