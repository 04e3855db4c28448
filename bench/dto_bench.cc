// The answer of list_tasks: 10,000 stored tasks, each with five nodes and three checklist items,
// converted into wire records and written as one JSON array; and the answer of
// list_wiki_pages_with_nodes, 1,000 kept pages with a written document each, written as they are.

#include <benchmark/benchmark.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "demo/content_builders.h"
#include "dto/content_records.h"
#include "dto/task_records.h"
#include "dto/wire_writer.h"
#include "store/records.h"

namespace {

namespace json = gocompat::json;

// With five nodes and three checklist items on each task, this gives 50,000 nodes and 30,000
// checklist items for one answer.
constexpr int kTasks = 10000;

// Builds the content from the inside out, because each map is moved into its parent and must be
// complete by then: the mark goes into the text, the text into "nodes", and that into the content
// map.
domain::Node paragraph(int task, int index) {
  json::GoAnyMap mark;
  mark.emplace("type", json::GoAny("bold"));
  json::GoAnyMap text;
  text.emplace("type", json::GoAny("text"));
  // The quotation marks inside the text cannot stand as they are in a JSON string, so the writer
  // has escaping to do in every node.
  text.emplace("text",
               json::GoAny("Step " + std::to_string(index) + " of the plan, with \"care\""));
  text.emplace("marks", json::GoAny(json::GoAnyArray{json::GoAny(std::move(mark))}));
  json::GoAnyMap content;
  content.emplace("nodes", json::GoAny(json::GoAnyArray{json::GoAny(std::move(text))}));
  content.emplace("level", json::GoAny(static_cast<double>(index)));
  // The two instants differ in form on purpose of coverage: one carries a fraction and an offset
  // of 7200 seconds (+02:00), the other sets whole seconds only.
  return domain::Node{
      .id = "node-" + std::to_string(task) + "-" + std::to_string(index),
      .type = "urn:qd:node:paragraph",
      .context_id = "task-" + std::to_string(task),
      .context_type = "task",
      .content = std::move(content),
      .position = index,
      .created_at = {.seconds = 1715931687, .nanoseconds = 123000000, .offset = 7200},
      .updated_at = {.seconds = 1715931700}};
}

std::vector<domain::Task> stored_tasks() {
  std::vector<domain::Task> tasks;
  tasks.reserve(kTasks);
  for (int i = 0; i < kTasks; ++i) {
    // The number added to i has twelve digits and stays at twelve for every i below kTasks, so all
    // ids have the 36 characters of a UUID: i = 42 ends in 100000000042. The literal does not fit
    // a 32-bit int, so the sum is made in a wider type. Designated initializers must follow the
    // order in which the record declares its fields.
    domain::Task task{.id = "3f2b8c1e-0000-4000-8000-" + std::to_string(100000000000 + i),
                      .project_id = "project-" + std::to_string(i % 20),
                      .group_id = "group-1",
                      .priority = "normal",
                      .depends_on = {"3f2b8c1e-0000-4000-8000-100000000000"},
                      .title = "Task number " + std::to_string(i) + " <review & ship>",
                      .position = 1024.0 * (i + 1),
                      .started_at = json::GoTime{.seconds = 1715931687},
                      .created_at = {.seconds = 1715931687, .offset = -18000},
                      .updated_at = {.seconds = 1715935287, .nanoseconds = 5}};
    // Only item 0 is done, so both values of the flag occur in each task.
    for (int c = 0; c < 3; ++c)
      task.checklist.push_back({.id = "check-" + std::to_string(c),
                                .text = "Check item " + std::to_string(c),
                                .done = c == 0});
    for (int n = 0; n < 5; ++n)
      task.nodes.push_back(paragraph(i, n));
    task.attributes.emplace("estimate", json::GoAny(2.5));
    tasks.push_back(std::move(task));
  }
  return tasks;
}

// Times conversion and writing together. The conversion moves from its tasks, so each pass needs a
// new copy of the stored list, made while the timer is paused.
void BM_ListTasksConvertAndWrite(benchmark::State& state) {
  const std::vector<domain::Task> stored = stored_tasks();
  std::size_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<domain::Task> tasks = stored;  // the service hands over its own list
    state.ResumeTiming();
    std::vector<dto::tasks::TaskDto> answer;
    // Reserving up front keeps regrowth of the vector, and the moves it would cause, out of the
    // figure.
    answer.reserve(tasks.size());
    for (domain::Task& task : tasks)
      answer.push_back(dto::tasks::TaskDto::from_task(std::move(task)));
    auto text = dto::wire::list_to_json(std::span<const dto::tasks::TaskDto>(answer));
    // Kept outside the loop for the counters below. Every pass writes the same tasks, so the last
    // size stands for each of them.
    bytes = text->size();
    benchmark::DoNotOptimize(text);
    state.PauseTiming();
    // Without clearing here, the records would be destroyed at the end of the loop body, after the
    // timer has resumed. The text is still freed there, within the timed part.
    answer.clear();  // dropping the records is the caller's, not the answer's
    tasks.clear();
    state.ResumeTiming();
  }
  state.counters["answer_bytes"] = static_cast<double>(bytes);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ListTasksConvertAndWrite)->Unit(benchmark::kMillisecond);

// Converts once before the loop, so the passes time the writer alone. The writer sees the records
// through a span of const, which lets one list serve every pass.
void BM_ListTasksWriteOnly(benchmark::State& state) {
  std::vector<dto::tasks::TaskDto> answer;
  // The temporary list lives until the loop over it ends, so its tasks can be moved from one by
  // one.
  for (domain::Task& task : stored_tasks())
    answer.push_back(dto::tasks::TaskDto::from_task(std::move(task)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto text = dto::wire::list_to_json(std::span<const dto::tasks::TaskDto>(answer));
    bytes = text->size();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ListTasksWriteOnly)->Unit(benchmark::kMillisecond);

// The same conversion as in the combined benchmark with the writing left out, so that the cost of
// each half can be told apart.
void BM_ListTasksConvertOnly(benchmark::State& state) {
  const std::vector<domain::Task> stored = stored_tasks();
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<domain::Task> tasks = stored;
    state.ResumeTiming();
    std::vector<dto::tasks::TaskDto> answer;
    answer.reserve(tasks.size());
    for (domain::Task& task : tasks)
      answer.push_back(dto::tasks::TaskDto::from_task(std::move(task)));
    // Marks the result as used, since nothing else reads the records and the compiler could
    // otherwise drop work.
    benchmark::DoNotOptimize(answer.data());
    state.PauseTiming();
    answer.clear();
    tasks.clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ListTasksConvertOnly)->Unit(benchmark::kMillisecond);

// A page as a person writes one: a heading and four paragraphs, one phrase of each marked.
std::vector<dto::content::SharedWikiPage> kept_pages() {
  std::vector<dto::content::SharedWikiPage> pages;
  for (int i = 0; i < 1000; ++i) {
    json::GoAnyArray blocks;
    blocks.push_back(demo::heading_node(2, "A heading of a few words"));
    for (int k = 0; k < 4; ++k)
      blocks.push_back(demo::paragraph_node(
          {demo::text_node("A paragraph that says what this is about, in a sentence or two of "
                           "ordinary length, with "),
           demo::marked_text_node("a marked phrase", demo::Mark::Bold),
           demo::text_node(" in the middle of it.")}));
    // Each page is one second later than the one before: page 5 gets 1715931692.
    const json::GoTime at{.seconds = 1715931687 + i, .nanoseconds = 123000000};
    domain::WikiPage page{.id = "page-" + std::to_string(i),
                          .project_id = "p1",
                          .title = "Page " + std::to_string(i) + " about one part of the work",
                          .position = 1024,
                          .created_at = at,
                          .updated_at = at};
    // Filled in after the initializer because the content is built from the page's own id. The
    // blocks are moved away, and the next pass of the loop starts with an array of its own.
    page.nodes = demo::context_content(page.id, service::ContextType::Wiki, std::move(blocks), at);
    pages.push_back({std::make_shared<const domain::WikiPage>(std::move(page))});
  }
  return pages;
}

// No conversion step is timed: the entries share ownership of const pages, and the writer is given
// them directly.
void BM_WikiPagesWrite(benchmark::State& state) {
  const std::vector<dto::content::SharedWikiPage> pages = kept_pages();
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto text = dto::wire::list_to_json(std::span<const dto::content::SharedWikiPage>(pages));
    bytes = text->size();
    benchmark::DoNotOptimize(text);
  }
  state.counters["answer_bytes"] = static_cast<double>(bytes);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_WikiPagesWrite)->Unit(benchmark::kMillisecond);

}  // namespace
