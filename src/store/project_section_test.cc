/*
 * Checks list normalisation against a table of inputs, then that each section word converts to its
 * section and back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/project_section.h"

namespace domain {
namespace {

TEST(ProjectSections, WordsAndNormalisation) {
  using enum ProjectSection;
  struct Case {
    std::vector<std::string> texts;
    std::vector<ProjectSection> sections;
  };
  // The third case loses every text because letter case and a leading space count; the last names
  // all six out of order, with "actors" twice, and gets each once.
  const Case cases[] = {
      {{"standups", "wiki", "bogus", "wiki"}, {Wiki, Standups}},
      {{}, {}},
      {{"Wiki", "bogus", " topics"}, {}},
      {{"deadlines", "actors", "topics", "meetings", "wiki", "standups", "actors"},
       {Wiki, Meetings, Topics, Actors, Deadlines, Standups}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(section::normalize_list(c.texts), c.sections);

  for (const char* word : {"wiki", "meetings", "topics", "actors", "deadlines", "standups"}) {
    auto s = section::from_word(word);
    ASSERT_TRUE(s.has_value()) << word;
    EXPECT_EQ(section::word(*s), word);
  }
  EXPECT_FALSE(section::from_word("Meetings").has_value());
}

}  // namespace
}  // namespace domain
