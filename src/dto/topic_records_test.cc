/*
 * Builds domain values, converts them and compares the JSON they write, mostly as whole texts so
 * that key order, escaping and omitted members are all pinned at once. The helpers supply a topic
 * with fixed members and a variable stored description, and write a converted topic while
 * expecting success. Failing descriptions are tested through conversion alone, since no record
 * exists to write then.
 */
#include "dto/topic_records.h"

#include <gtest/gtest.h>

namespace dto::topics {
namespace {

namespace json = gocompat::json;

// Both times are the same instant; they differ in offset alone. Adding 7200 seconds to 22:13:20
// crosses midnight, so kT1 prints as 00:13:20 on the following day with `+02:00`.
constexpr json::GoTime kT0{.seconds = 1700000000};
constexpr json::GoTime kT1{.seconds = 1700000000, .offset = 7200};
constexpr const char* kTimes =
    R"("createdAt":"2023-11-14T22:13:20Z","updatedAt":"2023-11-15T00:13:20+02:00")";

// The name and description hold `<`, `>` and `&`, so each exact comparison also shows that
// ordinary texts keep them unescaped. The empty resolution shows that an empty text is still
// written.
domain::Topic topic(std::optional<std::string> description_nodes) {
  domain::Topic t{.id = "tp1",
                  .project_id = "p1",
                  .name = "A<B>&C",
                  .description = "d & <e>",
                  .state = "open",
                  .resolution = "",
                  .created_at = kT0,
                  .updated_at = kT1};
  // Wrapping happens only for a given value, so std::nullopt stays absent while "" becomes a
  // stored record with empty text. Those are separate inputs to the conversion.
  if (description_nodes)
    t.description_nodes = json::RawJson{std::move(*description_nodes)};
  return t;
}

std::string written(const TopicDto& dto) {
  std::string out;
  EXPECT_TRUE(dto.serialize(out).has_value());
  return out;
}

TEST(TopicRecord, DescriptionNodesCompactedAndEmbedded) {
  const std::string head =
      R"({"id":"tp1","projectId":"p1","name":"A<B>&C","description":"d & <e>",)";
  const std::string tail = std::string(R"("state":"open","resolution":"",)") + kTimes + "}";
  const struct {
    std::optional<std::string> stored;
    std::string json;
  } cases[] = {
      {std::nullopt, head + tail},
      {"", head + tail},
      {"null", head + R"("descriptionNodes":null,)" + tail},
      {"[ {\"z\" : 1.50, \"a\" :\n\t\"x<y\\u0041\"} ]",
       head + R"("descriptionNodes":[{"z":1.50,"a":"x\u003cy\u0041"}],)" + tail},
  };
  for (const auto& c : cases) {
    auto dto = TopicDto::from_topic(topic(c.stored));
    ASSERT_TRUE(dto.has_value()) << (c.stored ? *c.stored : "absent");
    EXPECT_EQ(written(*dto), c.json);
  }
}

TEST(TopicRecord, UnreadableDescriptionFailsTheTopicAndTheList) {
  auto one = TopicDto::from_topic(topic("[1,"));
  ASSERT_FALSE(one.has_value());
  // The check stops at the parenthesis because what follows is the scanner's own message.
  EXPECT_TRUE(one.error().starts_with("unsupported value: RawMessage is not JSON ("))
      << one.error();

  // The bad entry sits in the middle, after one that converts, to show that a partial list is not
  // returned.
  std::vector<domain::Topic> three = {topic("[]"), topic("{"), topic(std::nullopt)};
  auto list = TopicDto::from_topics(std::move(three));
  ASSERT_FALSE(list.has_value());
  EXPECT_TRUE(list.error().starts_with("unsupported value: RawMessage is not JSON ("))
      << list.error();
}

TEST(TopicRecord, NodesKeepNullEntriesAndLinksFollowTimes) {
  domain::Topic stored = topic(std::nullopt);
  stored.nodes.push_back(domain::Node{.id = "a", .created_at = kT0, .updated_at = kT0});
  // A missing node holds its place between the two real ones and must come out as `null`, not be
  // skipped.
  stored.nodes.push_back(std::nullopt);
  stored.nodes.push_back(domain::Node{.id = "b", .created_at = kT0, .updated_at = kT0});
  stored.links.push_back({.id = "l1",
                          .topic_id = "tp1",
                          .resource_id = "w1",
                          .resource_type = "wiki",
                          .resource_title = "Page & co"});
  auto dto = TopicDto::from_topic(std::move(stored));
  ASSERT_TRUE(dto.has_value());
  ASSERT_EQ(dto->nodes.size(), 3u);
  EXPECT_FALSE(dto->nodes[1].has_value());
  const std::string text = written(*dto);
  // Node members after the id are not spelled out, so this looks for fragments instead of
  // comparing the whole text.
  EXPECT_NE(text.find(R"("resolution":"","nodes":[{"id":"a",)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"(},null,{"id":"b",)"), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with(
      std::string(kTimes) +
      R"(,"links":[{"id":"l1","topicId":"tp1","resourceId":"w1","resourceType":"wiki","resourceTitle":"Page & co"}]})"))
      << text;
}

TEST(ThreadAndMessageRecords, AuthorAbsentOrEmpty) {
  std::string out;
  ASSERT_TRUE(ThreadDto::from_thread({.id = "th", .topic_id = "tp", .name = "N", .created_at = kT1})
                  .serialize(out));
  EXPECT_EQ(out,
            R"({"id":"th","topicId":"tp","name":"N","createdAt":"2023-11-15T00:13:20+02:00"})");
  const struct {
    std::optional<std::string> author;
    const char* json;
  } cases[] = {
      {std::nullopt,
       R"({"id":"m","threadId":"th","body":"<b>","createdAt":"2023-11-14T22:13:20Z"})"},
      {"",
       R"({"id":"m","threadId":"th","body":"<b>","author":"","createdAt":"2023-11-14T22:13:20Z"})"},
  };
  for (const auto& c : cases) {
    // The writers append, so without clearing, the second case would follow the first case's text.
    out.clear();
    ASSERT_TRUE(
        MessageDto::from_message(
            {.id = "m", .thread_id = "th", .body = "<b>", .author = c.author, .created_at = kT0})
            .serialize(out));
    EXPECT_EQ(out, c.json);
  }
}

}  // namespace
}  // namespace dto::topics
