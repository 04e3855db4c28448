// Encoding stored records into their file text: a batch of typical task files, and one wiki page
// holding a large flat node list (the shape the services keep: one flat list per owner).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "json/go_any.h"
#include "json/go_time.h"
#include "store/codec/record_writer.h"
#include "store/records.h"

namespace {

using gocompat::json::GoAny;
using gocompat::json::GoAnyMap;
using gocompat::json::GoTime;

// The middle field is nonzero here and zero in kUpdated, so each task and page encoded below holds
// times of both kinds.
const GoTime kCreated{1709631000, 250000000, 3600};
const GoTime kUpdated{1709634600, 0, 3600};

// Each node names the same parent and differs in id, text, level and position, so a list of these
// stays flat however long it grows.
domain::Node paragraph(int i, const std::string& context_id, const char* context_type) {
  domain::Node node;
  node.id = "node-" + std::to_string(i) + "-0f3c2a1e-4b7d-4e21-9a55-7c1d2e3f4a5b";
  node.type = "urn:qd:node:paragraph";
  node.parent_id = "node-root-0f3c2a1e";
  node.context_id = context_id;
  node.context_type = context_type;
  GoAnyMap content;
  // The text holds <, > and &, characters that Go's JSON encoder escapes by default.
  content.emplace("text", GoAny("Line " + std::to_string(i) + " with <b>some</b> text & more"));
  content.emplace("align", GoAny("left"));
  // The number is given as a double, as Go decodes JSON numbers into float64; i = 7 gives level 1.
  content.emplace("level", GoAny(static_cast<double>(i % 6)));
  node.content = std::move(content);
  node.position = i;
  node.created_at = kCreated;
  node.updated_at = kUpdated;
  return node;
}

// The optional fields come and go with the index: i = 0 has a deadline, dependencies and a start
// time, i = 3 just the deadline, i = 1 none of them, and the pattern repeats after 12 tasks.
// Changing a divisor changes the bytes per task and so the figures.
std::vector<domain::Task> typical_tasks(int count) {
  std::vector<domain::Task> tasks;
  tasks.reserve(count);
  for (int i = 0; i < count; ++i) {
    domain::Task t;
    t.id = "task-" + std::to_string(i) + "-6a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
    t.project_id = "project-3f2e1d0c-5b4a-4978-8695-a4b3c2d1e0f9";
    if (i % 3 == 0) {
      t.deadline_id = "deadline-11111111-2222-4333-8444-555555555555";
    }
    t.group_id = "group-aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee";
    t.priority = "normal";
    if (i % 4 == 0) {
      t.depends_on = {"task-1", "task-2"};
    }
    t.title = "Prepare the quarterly report, part " + std::to_string(i);
    // Positions lie 1024 apart: 1024 for the first task and 10240000 for the 10,000th, all exact
    // as doubles.
    t.position = 1024.0 * (i + 1);
    t.checklist = {{"c1", "Collect figures", true}, {"c2", "Write summary", false}};
    if (i % 2 == 0) {
      t.started_at = kCreated;
    }
    t.attributes.emplace("estimate", GoAny(3.5));
    t.attributes.emplace("owner", GoAny("ada"));
    for (int n = 0; n < 3; ++n) {
      // n starts at 0 again for each task, so node ids repeat from task to task and context_id
      // tells the owners apart.
      t.nodes.push_back(paragraph(n, t.id, "task"));
    }
    t.created_at = kCreated;
    t.updated_at = kUpdated;
    tasks.push_back(std::move(t));
  }
  return tasks;
}

void BM_EncodeTaskFiles(benchmark::State& state) {
  const std::vector<domain::Task> tasks = typical_tasks(10000);
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (const domain::Task& t : tasks) {
      auto text = store::codec::task::to_indented_json(t);
      // Summed over all iterations, so the total goes to SetBytesProcessed without a factor, while
      // the item count has to be multiplied by the iterations.
      bytes += text->size();
      benchmark::DoNotOptimize(text);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(tasks.size()));
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_EncodeTaskFiles)->Unit(benchmark::kMillisecond);

void BM_EncodeWikiPageOf10000Nodes(benchmark::State& state) {
  domain::WikiPage page;
  page.id = "wiki-0c1d2e3f-4a5b-4c6d-8e7f-8a9b0c1d2e3f";
  page.project_id = "project-3f2e1d0c-5b4a-4978-8695-a4b3c2d1e0f9";
  page.title = "Handbook";
  page.created_at = kCreated;
  page.updated_at = kUpdated;
  // The page is filled before the timed loop, so one iteration is the encoding of the whole page
  // and nothing else.
  for (int i = 0; i < 10000; ++i) {
    page.nodes.push_back(paragraph(i, page.id, "wiki"));
  }
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto text = store::codec::wiki_page::to_indented_json(page);
    bytes += text->size();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_EncodeWikiPageOf10000Nodes)->Unit(benchmark::kMillisecond);

}  // namespace
