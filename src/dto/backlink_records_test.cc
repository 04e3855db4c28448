/*
 * Checks the JSON text of backlinks, from service record through from_backlink() and serialize(),
 * and the check of project section names. Both tests run tables of cases and compare whole texts,
 * so a changed key, order or escape shows up as a failure.
 */
#include "dto/backlink_records.h"

#include <gtest/gtest.h>

#include "dto/project_sections.h"

namespace dto::content {
namespace {

namespace wiki = service::wiki;

// Each of the seven kinds has a case, and tasks have three, one for each state of their project.
TEST(BacklinkRecord, EveryKindTagFirstWithItsOwnFields) {
  const wiki::SourceProject p{.id = "p1", .name = "Plan"};
  // The JSON of `p`, shared by all cases but the tasks, whose project is written by state.
  const std::string pj = R"("project":{"id":"p1","name":"Plan"})";
  const struct {
    wiki::Backlink source;
    std::string json;
  } cases[] = {
      {wiki::PageBacklink{.id = "w2", .title = "Other", .project = p},
       R"({"kind":"page","id":"w2","title":"Other",)" + pj + "}"},
      {wiki::MeetingBacklink{.id = "m1", .title = "Sync", .project = p},
       R"({"kind":"meeting","id":"m1","title":"Sync",)" + pj + "}"},
      {wiki::TopicBacklink{.id = "t1", .name = "Q & A", .project = p},
       R"({"kind":"topic","id":"t1","name":"Q & A",)" + pj + "}"},
      {wiki::ThreadBacklink{
           .thread_id = "th", .name = "N", .topic_id = "t1", .topic_name = "T", .project = p},
       R"({"kind":"thread","threadId":"th","name":"N","topicId":"t1","topicName":"T",)" + pj + "}"},
      {wiki::StandupBacklink{.day = "2024-01-02", .project = p},
       R"({"kind":"standup","day":"2024-01-02",)" + pj + "}"},
      {wiki::HomeBacklink{.project = p}, R"({"kind":"home",)" + pj + "}"},
      {wiki::TaskBacklink{.id = "k", .title = "Do", .project = {}},
       R"({"kind":"task","id":"k","title":"Do","project":{"state":"none"}})"},
      {wiki::TaskBacklink{
           .id = "k",
           .title = "Do",
           .project = {.state = wiki::TaskProject::State::Known, .id = "p1", .name = "Plan"}},
       R"({"kind":"task","id":"k","title":"Do","project":{"state":"known","id":"p1","name":"Plan"}})"},
      {wiki::TaskBacklink{
           .id = "k",
           .title = "Do",
           .project = {.state = wiki::TaskProject::State::Unknown, .id = "gone", .name = ""}},
       R"({"kind":"task","id":"k","title":"Do","project":{"state":"unknown","id":"gone"}})"},
  };
  for (const auto& c : cases) {
    std::string out;
    // `c` is const, so the conversion works on a copy and the table stays whole. The ASSERT ends
    // the test at a failed write, while a wrong text lets the later cases run.
    ASSERT_TRUE(BacklinkDto::from_backlink(c.source).serialize(out));
    EXPECT_EQ(out, c.json);
  }
}

TEST(ProjectSectionCheck, ExactNamesPassOthersAreQuoted) {
  for (const char* name : {"wiki", "meetings", "topics", "actors", "deadlines", "standups"})
    EXPECT_EQ(check_project_section(name), std::string(name));
  // A name must match exactly: a capital or a leading space is enough to refuse it. The message
  // quotes the name as given, with an inner quote escaped.
  const struct {
    const char* requested;
    const char* error;
  } cases[] = {
      {"Wiki", R"(unknown project section "Wiki")"},
      {" wiki", R"(unknown project section " wiki")"},
      {"a\"b", R"(unknown project section "a\"b")"},
      {"", R"(unknown project section "")"},
      {"tasks", R"(unknown project section "tasks")"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(check_project_section(c.requested).error(), c.error);
}

}  // namespace
}  // namespace dto::content
