#include "commands/link_preview.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "commands/dispatcher.h"
#include "commands/testing/command_rig.h"
#include "linkpreview/testing/tls_stand_in.h"
#include "settings/settings_store.h"

namespace commands {
namespace {

using linkpreview::testing::Reply;
using linkpreview::testing::SeenRequest;
using linkpreview::testing::TlsStandIn;
using namespace std::chrono_literals;

// The query is not part of the API request that service_answer expects, but the preview's url must
// still carry it.
const std::string kIssue = "https://team1.atlassian.net/browse/PROJ-7?filter=open";
const std::string kPage = "https://docs.atlassian.net/wiki/spaces/ENG/pages/4242/Release+Notes";

// The service: the issue and the page answer, any other request stalls until released.
Reply service_answer(const SeenRequest& request) {
  if (request.target == "/rest/api/3/issue/PROJ-7?fields=summary,status,issuetype,project")
    return Reply{.body = R"({"key":"PROJ-7","fields":{"summary":"Tab \"Save\" stays off",
        "status":{"name":"In Review"},"issuetype":{"name":"Bug"},"project":{"key":"PROJ"}}})"};
  if (request.target == "/wiki/rest/api/content/4242?expand=space")
    return Reply{.body = R"({"title":"Release Notes","space":{"name":"Engineering"}})"};
  // Stalling keeps a preview in flight until release_stalls(), which lets a test hold many of them
  // at the same moment.
  return Reply{.mode = Reply::Mode::StallAnswer};
}

// The command rig with its previews going to a stand-in.
class PreviewFixture {
 public:
  explicit PreviewFixture(std::size_t shared_workers = 4)
      : stand_in_(service_answer),
        rig_({.workers = shared_workers, .adjust = [this](AppState& state) {
                state.preview_transport = stand_in_.transport();
              }}) {}

  TlsStandIn& stand_in() { return stand_in_; }
  const ::settings::SettingsLocation& location() const { return rig_.state().settings_location; }

  std::future<Answer> post(std::string_view name, std::string payload_json) {
    return rig_.post(name, std::move(payload_json));
  }
  // Blocks until the answer is in, so successive calls reach the service one after another.
  Answer call(std::string_view name, std::string payload_json) {
    return post(name, std::move(payload_json)).get();
  }
  // The url is pasted into the JSON as it is, so it must hold no quotes or backslashes.
  Answer fetch(const std::string& url) {
    return call("fetch_link_preview", R"({"url":")" + url + R"("})");
  }

 private:
  TlsStandIn stand_in_;
  // After the stand-in, so that calls still running end before it goes.
  testing::CommandRig rig_;
};

// A call that unexpectedly succeeds yields its answer in brackets, so a failed comparison shows
// what came back.
std::string error_of(const Answer& answer) {
  return answer ? "(answered " + *answer + ")" : answer.error();
}

// The whole answer, with the credentials saved through the settings command (and so stored
// protected) reaching the service as the Basic header.
TEST(FetchLinkPreview, AnswersThePreviewWithTheStoredCredentials) {
  PreviewFixture fixture;
  ASSERT_EQ(
      fixture.call("save_atlassian_config", R"({"email":"me@example.org","jiraToken":"jira-tok",)"
                                            R"("confluenceToken":"conf-tok"})"),
      Answer("null"));

  EXPECT_EQ(fixture.fetch(kIssue),
            Answer(R"({"type":"jira","title":"PROJ-7: Tab \"Save\" stays off","subtitle":"PROJ",)"
                   R"("status":"In Review","issueType":"Bug","url":")" +
                   kIssue + R"("})"));
  EXPECT_EQ(fixture.fetch(kPage),
            Answer(R"({"type":"confluence","title":"Release Notes","subtitle":"Engineering",)"
                   R"("url":")" +
                   kPage + R"("})"));

  const std::vector<SeenRequest> seen = fixture.stand_in().requests();
  // fetch() waits for each answer, so the first request belongs to the issue and the second to the
  // page.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].header("Authorization"),
            linkpreview::basic_authorization({"me@example.org", "jira-tok"}));
  // Same e-mail but the other token: each service must be sent its own.
  EXPECT_EQ(seen[1].header("Authorization"),
            linkpreview::basic_authorization({"me@example.org", "conf-tok"}));
  EXPECT_EQ(seen[1].header("Host"), "docs.atlassian.net");
}

// Each call reads the settings afresh: a failure to read them answers their error before the
// link is even looked at, and credentials saved between two calls count from the next one.
TEST(FetchLinkPreview, ReadsTheSettingsOnEveryCall) {
  PreviewFixture fixture;
  const std::string missing =
      "Jira credentials not configured — add your email and Jira API token in Settings";
  EXPECT_EQ(error_of(fixture.fetch(kIssue)), missing);
  // No credentials are stored yet, and still the link is what gets reported: an unknown link is
  // refused before credentials are looked for.
  EXPECT_EQ(error_of(fixture.fetch("https://example.org/")),
            "not a recognized Confluence or Jira link");

  // The empty last argument leaves the Confluence token unset, so the issue now works while the
  // page still reports missing credentials.
  ASSERT_TRUE(::settings::update_atlassian_credentials(fixture.location(), "me@example.org",
                                                       "jira-tok", ""));
  // The fetch in the message runs only if the first one failed.
  EXPECT_TRUE(fixture.fetch(kIssue)) << error_of(fixture.fetch(kIssue));
  EXPECT_EQ(error_of(fixture.fetch(kPage)),
            "Confluence credentials not configured — add your email and Confluence API token in "
            "Settings");

  std::filesystem::remove(fixture.location().file);
  // A directory in place of the settings file makes reading it fail even for a user who may read
  // everything.
  std::filesystem::create_directories(fixture.location().file);
  const std::string unreadable =
      "reading " + fixture.location().file + ": Is a directory (os error 21)";
  EXPECT_EQ(error_of(fixture.fetch(kIssue)), unreadable);
  // The text is no link at all, yet the settings error is the answer, which shows that the
  // settings are read first.
  EXPECT_EQ(error_of(fixture.fetch("not a link")), unreadable);
  // Removes the empty directory, so that a file can be created under the same path.
  std::filesystem::remove(fixture.location().file);
  {
    std::FILE* broken = std::fopen(fixture.location().file.c_str(), "w");
    ASSERT_NE(broken, nullptr);
    // The JSON breaks off after the colon, so the file can be read but not parsed.
    std::fputs("{\"atlassianEmail\": ", broken);
    std::fclose(broken);
  }
  const Answer parse = fixture.fetch("not a link");
  // Compares the beginning alone, since the parser's own reason follows it.
  EXPECT_EQ(error_of(parse).rfind(fixture.location().file + ": invalid JSON", 0), 0u)
      << error_of(parse);
}

// Previews wait on the service on a lane of their own: twenty of them, all waiting at once on
// a dispatcher of two shared workers, hold up no other command.
TEST(FetchLinkPreview, WaitingPreviewsHoldUpNoOtherCommand) {
  // With two shared workers, previews run on the shared pool could have at most two requests
  // waiting, and the wait for twenty below would time out.
  PreviewFixture fixture(2);
  ASSERT_TRUE(::settings::update_atlassian_credentials(fixture.location(), "me@example.org",
                                                       "jira-tok", "conf-tok"));
  std::vector<std::future<Answer>> previews;
  for (int i = 0; i < 20; ++i) {
    previews.push_back(fixture.post(
        "fetch_link_preview",
        R"({"url":"https://team1.atlassian.net/browse/WAIT-)" + std::to_string(i) + R"("})"));
  }
  EXPECT_TRUE(fixture.stand_in().wait_for_requests(20, 5s))
      << fixture.stand_in().request_count() << " of 20 previews reached the service";

  // Posted while all twenty previews are stalled, so it can finish only if a shared worker is
  // free.
  std::future<Answer> info = fixture.post("get_info", "{}");
  EXPECT_EQ(info.wait_for(5s), std::future_status::ready);
  // A wait of zero just asks for the state: timeout means the preview is still pending, so
  // get_info did not finish merely because the previews had.
  for (std::future<Answer>& preview : previews)
    EXPECT_EQ(preview.wait_for(0s), std::future_status::timeout) << "a preview did not wait";

  // One reply serves all twenty. It has no fields, so the title is "WAIT-1: " with an empty
  // summary, the subtitle is empty, and status and issue type are left out; the url still differs
  // by call.
  fixture.stand_in().release_stalls(Reply{.body = R"({"key":"WAIT-1"})"});
  for (std::size_t i = 0; i < previews.size(); ++i) {
    EXPECT_EQ(previews[i].get(), Answer(R"({"type":"jira","title":"WAIT-1: ","subtitle":"",)"
                                        R"("url":"https://team1.atlassian.net/browse/WAIT-)" +
                                        std::to_string(i) + R"("})"));
  }
  EXPECT_TRUE(info.get());
}

}  // namespace
}  // namespace commands
