/*
 * Calls the topic commands by name with JSON payloads and compares the text they answer, above all
 * the description nodes. The fixture makes a project through the service and a topic through its
 * command before each test and keeps both ids. The tests then save node text and check it through
 * get_topic, the topic list or the stored file.
 */
#include "commands/topics.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "commands/testing/command_rig.h"
#include "dto/wire_writer.h"
#include "service/projects.h"
#include "store/test_support.h"

namespace commands::topics {
namespace {

using store::testing::file_text;
using ::testing::HasSubstr;

// Folds success and failure into one string, so that a single comparison covers both.
std::string shown(const Answer& answer) {
  return answer ? *answer : "error: " + answer.error();
}

// The text as a JSON string, for a payload.
std::string quoted(std::string_view text) {
  std::string out;
  dto::wire::write_string(out, text);
  return out;
}

class TopicDescriptionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto project = service::projects::create(fixture.state().services, "Home");
    ASSERT_TRUE(project);
    project_id = project->id;
    auto topic = fixture.call(
        "create_topic", R"({"projectId":")" + project_id + R"(","name":"Plan","description":""})");
    ASSERT_TRUE(topic) << topic.error();
    std::smatch id;
    // Takes the first "id" member of the answer. The raw string needs its own delimiter because
    // the pattern contains a parenthesis followed by a quote, which would end a plain one.
    ASSERT_TRUE(std::regex_search(*topic, id, std::regex(R"re("id":"([^"]*)")re")));
    topic_id = id[1];
  }

  // The node text is JSON itself but crosses as a string member, so it is quoted first; otherwise
  // its own quotes would end that string early.
  Answer save(std::string_view nodes_json) {
    return fixture.call(
        "save_topic_description_nodes",
        R"({"topicId":")" + topic_id + R"(","nodesJson":)" + quoted(nodes_json) + "}");
  }

  // The descriptionNodes member of get_topic's answer, or "(none)".
  std::string description_nodes() {
    auto topic = fixture.call("get_topic", R"({"id":")" + topic_id + "\"}");
    if (!topic)
      return "error: " + topic.error();
    const std::string key = R"("descriptionNodes":)";
    // Cuts the raw text instead of parsing it, so that spacing and escapes are compared too. This
    // relies on "state" following the nodes directly: from "descriptionNodes":[],"state": it takes
    // [].
    const auto from = topic->find(key);
    const auto to = topic->find(R"(,"state":)");
    if (from == std::string::npos || to == std::string::npos)
      return "(none)";
    return topic->substr(from + key.size(), to - from - key.size());
  }

  std::string topic_file() const {
    return fixture.data() + "/" + project_id + "/topics/" + topic_id + ".json";
  }

  testing::CommandRig fixture;
  std::string project_id;
  std::string topic_id;
};

TEST_F(TopicDescriptionTest, StoredTextComesBackCompactAndEscaped) {
  // Before the first save the member is absent, which differs from the "[]" that saving an empty
  // text gives.
  EXPECT_EQ(description_nodes(), "(none)");
  struct Case {
    std::string saved;
    std::string answered;
  };
  // Whitespace goes only outside strings, while key order and number spellings such as 1.50 and
  // 1e3 stay. The order of the cases matters: the last one leaves the 7 that the list check below
  // expects.
  const std::vector<Case> cases = {
      {"", "[]"},
      {"[\n  {\n    \"type\" : \"p\",\t\"text\": \"two  spaces\\n\"\r\n  }\n]",
       R"([{"type":"p","text":"two  spaces\n"}])"},
      {R"([{"text":"a<b & c>d"}])", R"([{"text":"a\u003cb \u0026 c\u003ed"}])"},
      {"[\"\xE2\x80\xA8\xE2\x80\xA9\"]", R"(["\u2028\u2029"])"},
      {R"({"z":1,"a":2,"m":[1.50,-0,1e3]})", R"({"z":1,"a":2,"m":[1.50,-0,1e3]})"},
      {"7", "7"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shown(save(c.saved)), "null") << c.saved;
    EXPECT_EQ(description_nodes(), c.answered) << c.saved;
  }
  // The list answers the same compact form.
  auto listed = fixture.call("list_topics", R"({"projectId":")" + project_id + "\"}");
  ASSERT_TRUE(listed) << listed.error();
  EXPECT_THAT(*listed, HasSubstr(R"("descriptionNodes":7,)"));
}

TEST_F(TopicDescriptionTest, TextThatIsNotOneJsonValueIsRefusedAndTheFileStaysAsItWas) {
  // A valid value is stored first, so that the refused saves have known file bytes to be compared
  // with.
  ASSERT_EQ(shown(save(R"([{"type":"p"}])")), "null");
  const auto before = file_text(topic_file());
  ASSERT_TRUE(before);
  // In turn: a blank that is not empty, a value cut short, two values, single quotes and a
  // trailing comma.
  for (std::string text : {" ", "[{\"type\":", "[] []", "{'a':1}", "[1,]"}) {
    const std::string answer = shown(save(text));
    EXPECT_THAT(answer, ::testing::StartsWith("error: " + topic_file() + ": ")) << text;
    EXPECT_EQ(file_text(topic_file()), before) << text;
  }
  EXPECT_EQ(description_nodes(), R"([{"type":"p"}])");
  EXPECT_EQ(
      shown(fixture.call("save_topic_description_nodes", R"({"topicId":"nope","nodesJson":"[]"})")),
      "error: not found");
  // An id with a path step in it gets the same answer as an unknown one.
  EXPECT_EQ(
      shown(fixture.call("save_topic_description_nodes", R"({"topicId":"../x","nodesJson":"[]"})")),
      "error: not found");
}

}  // namespace
}  // namespace commands::topics
