// Content rules over realistic owners: one block edit on a page of 5,000 nodes (through the
// record store in a temporary data folder, and over in-memory repositories to show the rules'
// own share), and a backlink search over 20 projects of 200 pages each.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "service/backlinks.h"
#include "service/node_tree.h"
#include "service/service.h"
#include "service/testing/fake_repositories.h"
#include "side_by_side.h"
#include "store/clock.h"
#include "store/fs.h"
#include "store/ids.h"
#include "store/record_memory.h"
#include "store/store.h"

namespace {

namespace fs = std::filesystem;
using service::ContextType;

// A rich-text block such as the editor writes: a paragraph with text and a mention.
gocompat::json::GoAnyMap block_content(int i, const std::string& mentioned) {
  using gocompat::json::GoAny;
  using gocompat::json::GoAnyArray;
  using gocompat::json::GoAnyMap;
  // The text follows `i` and the mention follows `mentioned`, so a caller can change a block's
  // wording while its link target stays the same.
  GoAnyMap text{{"type", GoAny("urn:qd:node:rtt:text")},
                {"attrs", GoAny(GoAnyMap{{"text", GoAny("line " + std::to_string(i))}})}};
  GoAnyMap mention{{"type", GoAny("urn:qd:node:rtt:wiki-mention")},
                   {"attrs", GoAny(GoAnyMap{{"id", GoAny(mentioned)}})}};
  GoAnyMap paragraph{{"type", GoAny("urn:qd:node:rtt:paragraph")},
                     {"children", GoAny(GoAnyArray{GoAny(text), GoAny(mention)})}};
  // The result is the content's outer map: "nodes" holds one paragraph, whose "children" are the
  // text and then the mention. A search for mentions has to descend two levels to reach the id.
  return GoAnyMap{{"nodes", GoAny(GoAnyArray{GoAny(paragraph)})}};
}

// Builds a two-level page: every tenth node is a root and the nine after it are its children, so
// 5,000 nodes give 500 roots. Parents come before their children in the list. Ids start with
// `page_id`, which keeps them distinct between pages and lets a benchmark name a node directly.
domain::NodeList page_nodes(int count, const std::string& page_id, const std::string& mentioned) {
  domain::NodeList nodes;
  for (int i = 0; i < count; ++i) {
    domain::Node n;
    n.id = page_id + "-n" + std::to_string(i);
    n.type = "urn:qd:node:wiki-content-group";
    // Rounds down to the nearest ten: node 27 gets parent n20, while node 20 gets none and stays a
    // root.
    if (i % 10 != 0)
      n.parent_id = page_id + "-n" + std::to_string(i - i % 10);
    n.context_id = page_id;
    n.context_type = "wiki";
    n.content = block_content(i, mentioned);
    // Positions run through the whole page instead of restarting under each parent; they still
    // rise among siblings, as in 21 to 29 under n20.
    n.position = i;
    nodes.emplace_back(std::move(n));
  }
  return nodes;
}

// Owns a temporary path named after the process id, so benchmark processes running at once do not
// share data. The constructor only clears what an earlier process with the same id left there; it
// does not create the folder.
struct DataFolder {
  fs::path path;
  DataFolder() {
    path = fs::temp_directory_path() / ("service_content_bench_" + std::to_string(::getpid()));
    fs::remove_all(path);
  }
  ~DataFolder() { fs::remove_all(path); }
};

// A service over a real store in its own temporary folder. The member order matters: `folder` is
// declared first and so destroyed last, after the service and the store that use it.
struct OnDisk {
  DataFolder folder;
  std::shared_ptr<store::SystemClock> clock = std::make_shared<store::SystemClock>();
  std::shared_ptr<store::RandomIds> ids = std::make_shared<store::RandomIds>();
  std::shared_ptr<store::Store> store;
  std::unique_ptr<service::Service> service;

  OnDisk() {
    store = *store::Store::open(folder.path.string(), clock, ids);
    service = std::make_unique<service::Service>(store, clock, ids);
  }
  std::string project(int i) {
    domain::Project p;
    p.id = "project-" + std::to_string(i);
    p.name = "Project " + std::to_string(i);
    return store->projects().create(p)->id;
  }
  // Creates the page without nodes and then sets them in a second call, so filling a page goes
  // through the store twice. The project must have been created before, as its id is taken as
  // given.
  void page(const std::string& project_id, const std::string& id, domain::NodeList nodes) {
    domain::WikiPage p;
    p.id = id;
    p.project_id = project_id;
    p.title = id;
    (void)store->wiki().create(p);
    (void)store->wiki().set_nodes(id, std::move(nodes), std::nullopt);
  }
};

void BM_EditOnOwnerOf5000Nodes_Store(benchmark::State& state) {
  OnDisk disk;
  std::string project = disk.project(0);
  disk.page(project, "big", page_nodes(5000, "big", "other"));
  int i = 0;
  for (auto _ : state) {
    auto done = service::nodes::update_content(*disk.service, "big", ContextType::Wiki, "big-n2500",
                                               block_content(++i, "other"));
    if (!done)
      state.SkipWithError(done.error().display().c_str());
  }
}
BENCHMARK(BM_EditOnOwnerOf5000Nodes_Store)->Unit(benchmark::kMillisecond);

void BM_EditOnOwnerOf5000Nodes_InMemory(benchmark::State& state) {
  service::testing::ServiceFixture f;
  domain::WikiPage p;
  p.id = "big";
  p.nodes = page_nodes(5000, "big", "other");
  // Put straight into the fake's map, so the setup runs no service rule; the key must equal the
  // page's id, which the edit looks up.
  f.store->wiki_.records["big"] = p;
  int i = 0;
  for (auto _ : state) {
    auto done = service::nodes::update_content(f.service, "big", ContextType::Wiki, "big-n2500",
                                               block_content(++i, "other"));
    if (!done)
      state.SkipWithError(done.error().display().c_str());
  }
}
BENCHMARK(BM_EditOnOwnerOf5000Nodes_InMemory)->Unit(benchmark::kMillisecond);

void BM_GetTreeOf5000Nodes_InMemory(benchmark::State& state) {
  service::testing::ServiceFixture f;
  domain::WikiPage p;
  p.id = "big";
  p.nodes = page_nodes(5000, "big", "other");
  f.store->wiki_.records["big"] = p;
  for (auto _ : state)
    benchmark::DoNotOptimize(service::nodes::get_tree(f.service, "big", ContextType::Wiki));
}
BENCHMARK(BM_GetTreeOf5000Nodes_InMemory)->Unit(benchmark::kMillisecond);

// 20 projects x 200 pages of 20 blocks each; every tenth page mentions the searched page. Beside
// its floor: listing the folders the search lists and reading every record file it reads (each
// project's file and its pages, and the tasks).
void BM_BacklinkSearch20x200_Store(benchmark::State& state) {
  OnDisk disk;
  for (int p = 0; p < 20; ++p) {
    std::string project = disk.project(p);
    for (int k = 0; k < 200; ++k) {
      std::string id = "page-" + std::to_string(p) + "-" + std::to_string(k);
      // Pages 0, 10, 20 and so on match: 20 per project, 400 of the 4,000. Each of them mentions
      // the target in all 20 of its blocks.
      disk.page(project, id, page_nodes(20, id, k % 10 == 0 ? "target" : "elsewhere"));
    }
  }
  // Files of an earlier session: older than the time in which the store checks a kept record
  // against the file's bytes.
  std::this_thread::sleep_for(std::chrono::nanoseconds(store::RecordMemory::kSettleNs) +
                              std::chrono::milliseconds(200));
  (void)service::wiki::find_backlinks(*disk.service, "target");  // the store's first reading
  const std::string data = disk.folder.path.string();
  // Overwritten by each measured run, so the counter reports the last search, or 0 if that one
  // failed.
  std::size_t found = 0;
  bench::side_by_side(
      state, {.floor =
                  [&] {
                    std::size_t read = 0;
                    auto folders = store::fs::read_dir_sorted(data);
                    if (!folders)
                      return false;
                    for (const store::fs::FolderEntry& entry : *folders) {
                      const std::string folder = store::fs::join_native(data, entry.name);
                      if (!entry.is_folder)
                        continue;
                      // A folder without a project file adds zero bytes and does not end the run.
                      read += store::fs::read_file(folder + "/project.json").value_or("").size();
                      for (const char* kind : {"wiki", "meetings", "topics", "standups"}) {
                        auto names =
                            store::fs::list_json_names(store::fs::join_native(folder, kind));
                        // Only a failed listing stops the floor; a listing that succeeds without
                        // names falls through to the empty vector below.
                        if (!names)
                          return false;
                        for (const std::string& path : names->value_or(std::vector<std::string>{}))
                          read += store::fs::read_file(path).value_or("").size();
                      }
                    }
                    auto tasks = store::fs::list_json_names(store::fs::join_native(data, "tasks"));
                    if (!tasks)
                      return false;
                    for (const std::string& path : tasks->value_or(std::vector<std::string>{}))
                      read += store::fs::read_file(path).value_or("").size();
                    // Keeps the byte total observable, so the compiler cannot discard the summing
                    // as unused work.
                    benchmark::DoNotOptimize(read);
                    return true;
                  },
              .measure =
                  [&] {
                    auto links = service::wiki::find_backlinks(*disk.service, "target");
                    found = links ? links->size() : 0;
                    return links.has_value();
                  }});
  state.counters["backlinks"] = static_cast<double>(found);
}
// With manual time the library reports the durations handed to it instead of timing the loop
// itself, which here also covers the floor's reads.
BENCHMARK(BM_BacklinkSearch20x200_Store)
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

}  // namespace
