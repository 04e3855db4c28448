// Reading records whose content nests as deep as the scanner admits, on threads whose own stack
// is far too small for that depth: the decoders must continue on fresh segments, and give the
// same records and errors as on an ample stack.

#include <gtest/gtest.h>
#include <pthread.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "json/error.h"
#include "store/codec/record_echo.h"

namespace store::codec {
namespace {

// Runs `work` on a new thread with a stack of `stack_size` bytes and waits for it.
void run_on_thread(std::size_t stack_size, const std::function<void()>& work) {
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, stack_size), 0);
  pthread_t thread;
  auto* task = new std::function<void()>(work);
  ASSERT_EQ(pthread_create(
                &thread, &attr,
                [](void* arg) -> void* {
                  auto* fn = static_cast<std::function<void()>*>(arg);
                  (*fn)();
                  delete fn;
                  return nullptr;
                },
                task),
            0);
  pthread_attr_destroy(&attr);
  ASSERT_EQ(pthread_join(thread, nullptr), 0);
}

std::string echo_compact(std::string_view kind, std::string_view text) {
  auto echoed = echo_record(kind, text, EchoForm::Compact);
  if (!echoed.has_value()) {
    return "unknown kind";
  }
  if (!echoed->has_value()) {
    return "error: " + gocompat::json::to_string(echoed->error());
  }
  return **echoed;
}

constexpr std::string_view kTimes =
    R"("createdAt":"2024-01-01T00:00:00Z","updatedAt":"2024-01-02T00:00:00.5+01:00")";

// A wiki page in the writer's compact form whose nodes hang `levels` deep, each node holding the
// next in its children; the record object and its nodes array come first, then two containers
// per level.
std::string deep_page(std::size_t levels) {
  const std::string open_node = R"({"id":"n","type":"urn:qd:node:text","contextId":"p",)"
                                R"("contextType":"wiki","content":{"text":"x"},"position":1,)" +
                                std::string(kTimes);
  std::string text = R"({"id":"p","projectId":"q","title":"Deep","position":0,)" +
                     std::string(kTimes) + R"(,"nodes":[)";
  text.reserve(levels * (open_node.size() + 16) + 256);
  for (std::size_t level = 1; level <= levels; ++level) {
    text += open_node;
    if (level < levels) {
      text += R"(,"children":[)";
    }
  }
  for (std::size_t level = 1; level <= levels; ++level) {
    text += "}";
    if (level < levels) {
      text += "]";
    }
  }
  text += "]}";
  return text;
}

constexpr std::size_t kSmallStack = 256 * 1024;

TEST(DeepRecordReading, DeepestAdmissibleNodeTreeReadsAndWritesBackOnASmallStack) {
  const std::string page = deep_page(4999);
  std::string echoed;
  run_on_thread(kSmallStack, [&] { echoed = echo_compact("wiki", page); });
  EXPECT_EQ(echoed.size(), page.size());
  EXPECT_TRUE(echoed == page) << echoed.substr(0, 200);
}

TEST(DeepRecordReading, OneLevelDeeperFailsInTheScanner) {
  const std::string page = deep_page(5000);
  std::string echoed;
  run_on_thread(kSmallStack, [&] { echoed = echo_compact("wiki", page); });
  EXPECT_EQ(echoed, "error: JSON nested too deeply");
}

TEST(DeepRecordReading, ErrorAtTheBottomOfADeepTreeComesBackUnchanged) {
  std::string page = deep_page(4999);
  const auto last = page.rfind(R"("position":1)");
  ASSERT_NE(last, std::string::npos);
  page.replace(last, 12, R"("position":1.5)");
  std::string echoed;
  run_on_thread(kSmallStack, [&] { echoed = echo_compact("wiki", page); });
  EXPECT_EQ(echoed, "error: cannot read number 1.5 into int");
}

TEST(DeepRecordReading, DeepFreeValuesInsideContentReadOnASmallStack) {
  // The actor object and its attributes object take two containers; the value fills the rest.
  const std::size_t depth = gocompat::json::kMaxNesting - 2;
  std::string nested(depth, '[');
  nested += std::string(depth, ']');
  const std::string actor = R"({"id":"a","projectId":"p","name":"n","lastName":"l",)"
                            R"("attributes":{"deep":)" +
                            nested + "}," + std::string(kTimes) + "}";
  std::string echoed;
  run_on_thread(kSmallStack, [&] { echoed = echo_compact("actor", actor); });
  EXPECT_TRUE(echoed == actor) << echoed.substr(0, 200);
}

TEST(DeepRecordReading, SeveralSmallThreadsReadDeepPagesAtOnce) {
  // Each thread keeps its own chain of segments; none may see another's.
  const std::string page = deep_page(3000);
  constexpr int kThreads = 4;
  std::string echoed[kThreads];
  std::vector<pthread_t> threads(kThreads);
  struct Job {
    const std::string* page;
    std::string* out;
  } jobs[kThreads];
  for (int i = 0; i < kThreads; ++i) {
    jobs[i] = {&page, &echoed[i]};
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, kSmallStack), 0);
    ASSERT_EQ(pthread_create(
                  &threads[i], &attr,
                  [](void* arg) -> void* {
                    auto* job = static_cast<Job*>(arg);
                    *job->out = echo_compact("wiki", *job->page);
                    return nullptr;
                  },
                  &jobs[i]),
              0);
    pthread_attr_destroy(&attr);
  }
  for (auto& thread : threads) {
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
  }
  for (const auto& out : echoed) {
    EXPECT_TRUE(out == page) << out.substr(0, 200);
  }
}

TEST(DeepRecordReading, StarvedThreadGivesTheSameResultsAsAnAmpleOne) {
  // With almost no stack left, every guarded step moves to a segment at once.
  const std::string_view files[][2] = {
      {"task",
       R"({"id":"t","projectId":"p","deadlineId":"","priority":"high","dependsOn":["a",null],)"
       R"("title":"T","position":1536.5,"checklist":[{"id":"c","text":"x","done":true}, null],)"
       R"("startedAt":"2024-01-01T00:00:00Z","attributes":{"b":[1,{"c":null}],"a":"s"},)"
       R"("nodes":[null,{"id":"n","children":[{"id":"m","content":{}}]}]})"},
      {"task", R"({"checklist": [{"done": "x"}], "checklist": [5]})"},
      {"project", R"({"id":"p","sections":["a"],"sections":[],"nodes":[{"id":"x"}]})"},
      {"topic", R"({"descriptionNodes":[ 1 ],"links":[{"id":"l"},null]})"},
      {"reminder", R"({"contextType":null,"contextType":"task","triggerAt":7})"},
      {"actor", R"({"attributes":{"a":1},"attributes":null,"attributes":{"b":2}})"},
  };
  for (const auto& file : files) {
    const std::string ample = echo_compact(file[0], file[1]);
    std::string starved;
    run_on_thread(64 * 1024, [&] { starved = echo_compact(file[0], file[1]); });
    EXPECT_EQ(starved, ample) << file[1];
  }
}

}  // namespace
}  // namespace store::codec
