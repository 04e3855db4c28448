/*
 * Checks that each priority and its word convert both ways, that near misses are refused with the
 * input quoted, and that a task with such a word counts as None.
 */
#include <gtest/gtest.h>

#include <string>

#include "store/priority.h"

namespace domain {
namespace {

TEST(PriorityWords, ParseAndRank) {
  struct Case {
    const char* word;
    Priority priority;
  };
  const Case cases[] = {{"urgent", Priority::Urgent},
                        {"high", Priority::High},
                        {"normal", Priority::Normal},
                        {"low", Priority::Low},
                        {"none", Priority::None}};
  for (const Case& c : cases) {
    auto p = priority::parse(c.word);
    ASSERT_TRUE(p.has_value()) << c.word;
    EXPECT_EQ(*p, c.priority);
    EXPECT_EQ(priority::word(c.priority), c.word);
    EXPECT_TRUE(priority::is_known(c.word));
  }
  // Pins the number behind the rank, which is also the index into the word table; reordering the
  // enum would break both.
  EXPECT_EQ(static_cast<int>(Priority::Low), 3);
  EXPECT_LT(Priority::Urgent, Priority::High);
}

TEST(PriorityWords, UnknownWords) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Each text misses a word by case, by a trailing space or by being empty. The quotes in the
  // message make that space and the empty input visible.
  const Case cases[] = {
      {"High", R"(unknown priority "High")"},
      {"urgent ", R"(unknown priority "urgent ")"},
      {"", R"(unknown priority "")"},
      {"NONE", R"(unknown priority "NONE")"},
  };
  for (const Case& c : cases) {
    auto p = priority::parse(c.text);
    ASSERT_FALSE(p.has_value()) << c.text;
    EXPECT_EQ(p.error().display(), c.message);
    EXPECT_FALSE(priority::is_known(c.text));
  }
}

TEST(PriorityWords, OfTaskOrNone) {
  // A local type with just a `priority` text is enough for the template.
  struct TaskLike {
    std::string priority;
  };
  EXPECT_EQ(priority::of_task_or_none(TaskLike{""}), Priority::None);
  EXPECT_EQ(priority::of_task_or_none(TaskLike{"High"}), Priority::None);
  EXPECT_EQ(priority::of_task_or_none(TaskLike{"urgent"}), Priority::Urgent);
  EXPECT_EQ(priority::of_task_or_none(TaskLike{"low"}), Priority::Low);
}

}  // namespace
}  // namespace domain
