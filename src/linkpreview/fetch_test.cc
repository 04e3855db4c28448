/*
 * Runs fetch_preview end to end against a TLS server that plays the service, and compares the
 * preview or the exact error text. Most tests fill a Service with one reply per request target,
 * fetch a link through the server's transport, then look at the requests the server recorded.
 * Request counts carry much of the proof: they show that a failure came before any request, or
 * that exactly one was made. Later tests cover the body limit, the time limit, certificate checks
 * and a server that is gone. Some error texts are also searched for credentials.
 */
#include "linkpreview/fetch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "linkpreview/testing/tls_stand_in.h"

namespace linkpreview {
namespace {

using testing::Reply;
using testing::SeenRequest;
using testing::TlsStandIn;
using namespace std::chrono_literals;

constexpr std::string_view kEmail = "me@example.org";
constexpr std::string_view kJiraToken = "jira-SECRET-token-1";
constexpr std::string_view kConfluenceToken = "conf-SECRET-token-2";
const Credentials kCredentials{kEmail, kJiraToken, kConfluenceToken};

const std::string kIssueQuery = "?fields=summary,status,issuetype,project";

// The query belongs to the link only: the REST address is built from the key and carries
// kIssueQuery instead.
std::string issue_link(std::string_view key) {
  return "https://team1.atlassian.net/browse/" + std::string(key) + "?focusedCommentId=5";
}
// The full address as it appears in error texts; issue_target gives the same address without
// scheme and host, as the server sees it.
std::string issue_rest(std::string_view key) {
  return "https://team1.atlassian.net/rest/api/3/issue/" + std::string(key) + kIssueQuery;
}
std::string issue_target(std::string_view key) {
  return "/rest/api/3/issue/" + std::string(key) + kIssueQuery;
}

Reply answer(int status, std::string body = {},
             std::vector<std::pair<std::string, std::string>> headers = {}) {
  return Reply{.status = status, .headers = std::move(headers), .body = std::move(body)};
}

// A stand-in that answers each request target from a table the test fills; any other target
// gets 418.
class Service {
 public:
  // The handler uses mutex_ and replies_ through this. They are declared before stand_in_, so they
  // exist before the server is built and outlive it on destruction; moving stand_in_ above them
  // would break that.
  Service()
      : stand_in_([this](const SeenRequest& request) {
          // The table may be filled between fetches while the server is running, so both the
          // handler and on() take the lock. The reply is copied out before the lock is released.
          std::lock_guard lock(mutex_);
          const auto found = replies_.find(request.target);
          // With 418 a wrong target turns into a status error that no test expects, so it cannot
          // pass unnoticed.
          return found == replies_.end() ? answer(418) : found->second;
        }) {}

  void on(const std::string& target, Reply reply) {
    std::lock_guard lock(mutex_);
    replies_[target] = std::move(reply);
  }
  TlsStandIn& stand_in() { return stand_in_; }

  std::expected<LinkPreview, PreviewError> fetch(std::string_view link,
                                                 const Credentials& credentials = kCredentials) {
    return fetch_preview(link, credentials, stand_in_.transport());
  }

 private:
  std::mutex mutex_;
  std::map<std::string, Reply> replies_;
  TlsStandIn stand_in_;
};

std::string failure_text(const std::expected<LinkPreview, PreviewError>& fetched) {
  return fetched ? std::string("(a preview)") : fetched.error().display();
}

// What must never show in a text the user or a log sees.
void expect_no_secret(std::string_view text) {
  const std::vector<std::string> secrets = {
      std::string(kJiraToken), std::string(kConfluenceToken), "SECRET",
      basic_authorization({kEmail, kJiraToken}).substr(6, 20),
      basic_authorization({kEmail, kConfluenceToken}).substr(6, 20)};
  for (const std::string& secret : secrets)
    EXPECT_EQ(text.find(secret), std::string_view::npos) << text;
}

// Padding depends on the length of user, colon and password together: a:b is 3 bytes and needs
// none, ab:c is 4 and ends in ==. With both parts empty the colon is still encoded, as Og==.
TEST(BasicAuthorization, IsPaddedBase64OfUserColonPassword) {
  EXPECT_EQ(basic_authorization({"a", "b"}), "Basic YTpi");
  EXPECT_EQ(basic_authorization({"ab", "c"}), "Basic YWI6Yw==");
  EXPECT_EQ(basic_authorization({"me@example.org", "tok"}), "Basic bWVAZXhhbXBsZS5vcmc6dG9r");
  EXPECT_EQ(basic_authorization({"", ""}), "Basic Og==");
}

// Every status the service answers, each with the preview or the exact text, one request each,
// carrying the Basic credentials of the link's kind and the JSON accept header.
TEST(FetchPreview, AnswersOfTheService) {
  Service service;
  const std::string full = R"({"key":"PROJ-1","fields":{"summary":"Fix the thing",
      "status":{"name":"In Progress"},"issuetype":{"name":"Bug"},"project":{"key":"PROJ"}}})";
  service.on(issue_target("PROJ-1"), answer(200, full));
  // An empty 204 counts as a success status and fails only in the decoder, at byte 0.
  service.on(issue_target("PROJ-2"), answer(204));
  service.on(issue_target("PROJ-3"), answer(401, R"({"message":"no"})"));
  service.on(issue_target("PROJ-4"), answer(403, "<html>forbidden</html>"));
  service.on(issue_target("PROJ-5"), answer(404, "not json"));
  service.on(issue_target("PROJ-6"), answer(500, R"({"error":"boom"})"));
  // A null body decodes to empty fields, so a preview comes back whose title is just the
  // separator.
  service.on(issue_target("PROJ-7"), answer(200, "null"));
  service.on(issue_target("PROJ-8"), answer(200, R"({"key":"PROJ-8","fields":{"summary":5}})"));
  service.on(issue_target("PROJ-9"), answer(200, R"({"key":"PROJ-9","fields":{"summary":"s"}})"));
  // 299 is the last status whose body is decoded and 300 the first refused. The 300 reply carries
  // a complete issue, so a preview there would show that the status had been ignored.
  service.on(issue_target("PROJ-10"), answer(299, R"({"key":"PROJ-10"})"));
  service.on(issue_target("PROJ-11"), answer(300, full));
  service.on("/wiki/rest/api/content/123?expand=space",
             answer(200, R"({"title":"Release Notes","space":{"name":"Engineering"}})"));
  service.on("/wiki/rest/api/content/124?expand=space", answer(200, R"({"title":"Alone"})"));
  service.on("/wiki/rest/api/content/125?expand=space", answer(200, R"({"space":"x"})"));

  struct Case {
    std::string link;
    std::string target;  // what the stand-in must have been asked
    std::string_view token;
    std::variant<LinkPreview, std::string> expected;
  };
  const std::string page_link =
      "https://team1.atlassian.net/wiki/spaces/ENG/pages/123/Release+Notes";
  // Page 124 is linked with http, yet its request must arrive at the TLS server, and the link is
  // kept unchanged as the url of the preview.
  const std::vector<Case> cases = {
      {issue_link("PROJ-1"), issue_target("PROJ-1"), kJiraToken,
       LinkPreview{LinkKind::Jira, "PROJ-1: Fix the thing", "PROJ", "In Progress", "Bug",
                   issue_link("PROJ-1")}},
      {issue_link("PROJ-2"), issue_target("PROJ-2"), kJiraToken,
       "parse Jira response: invalid JSON at byte 0: expected a value"},
      {issue_link("PROJ-3"), issue_target("PROJ-3"), kJiraToken,
       "authentication failed — check your Atlassian email and API token in Settings"},
      {issue_link("PROJ-4"), issue_target("PROJ-4"), kJiraToken,
       "authentication failed — check your Atlassian email and API token in Settings"},
      {issue_link("PROJ-5"), issue_target("PROJ-5"), kJiraToken,
       "not found — check the link and your account's access"},
      {issue_link("PROJ-6"), issue_target("PROJ-6"), kJiraToken,
       "Atlassian API returned status 500"},
      {issue_link("PROJ-7"), issue_target("PROJ-7"), kJiraToken,
       LinkPreview{LinkKind::Jira, ": ", "", "", "", issue_link("PROJ-7")}},
      {issue_link("PROJ-8"), issue_target("PROJ-8"), kJiraToken,
       "parse Jira response: cannot read number into string"},
      {issue_link("PROJ-9"), issue_target("PROJ-9"), kJiraToken,
       LinkPreview{LinkKind::Jira, "PROJ-9: s", "", "", "", issue_link("PROJ-9")}},
      {issue_link("PROJ-10"), issue_target("PROJ-10"), kJiraToken,
       LinkPreview{LinkKind::Jira, "PROJ-10: ", "", "", "", issue_link("PROJ-10")}},
      {issue_link("PROJ-11"), issue_target("PROJ-11"), kJiraToken,
       "Atlassian API returned status 300"},
      {page_link, "/wiki/rest/api/content/123?expand=space", kConfluenceToken,
       LinkPreview{LinkKind::Confluence, "Release Notes", "Engineering", "", "", page_link}},
      {"http://team1.atlassian.net/wiki/spaces/X/pages/124",
       "/wiki/rest/api/content/124?expand=space", kConfluenceToken,
       LinkPreview{LinkKind::Confluence, "Alone", "", "", "",
                   "http://team1.atlassian.net/wiki/spaces/X/pages/124"}},
      {"https://team1.atlassian.net/wiki/spaces/X/pages/125",
       "/wiki/rest/api/content/125?expand=space", kConfluenceToken,
       "parse Confluence response: cannot read string into struct"},
  };
  std::size_t asked = 0;
  for (const Case& c : cases) {
    const auto fetched = service.fetch(c.link);
    if (const auto* preview = std::get_if<LinkPreview>(&c.expected)) {
      ASSERT_TRUE(fetched) << c.link << ": " << failure_text(fetched);
      EXPECT_EQ(*fetched, *preview) << c.link;
    } else {
      EXPECT_EQ(failure_text(fetched), std::get<std::string>(c.expected)) << c.link;
      expect_no_secret(failure_text(fetched));
    }
    const std::vector<SeenRequest> seen = service.stand_in().requests();
    // The server keeps its requests across cases, so the count must grow by exactly one each time;
    // a retry or a skipped request fails here. It is an ASSERT because back() below needs an
    // entry.
    ASSERT_EQ(seen.size(), ++asked) << c.link;
    const SeenRequest& request = seen.back();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, c.target);
    EXPECT_EQ(request.header("Host"), "team1.atlassian.net");
    EXPECT_EQ(request.header("Authorization"), basic_authorization({kEmail, c.token}));
    EXPECT_EQ(request.header("Accept"), "application/json");
  }
}

// A redirect is answered with its status and never followed: the credentials would go with the
// request to wherever the Location points, another host or plain http included.
TEST(FetchPreview, NoRedirectIsFollowed) {
  Service service;
  // OK-1 answers with a preview, so following a redirect to the https address of the same host
  // would show up as a success as well as an extra request.
  service.on(issue_target("OK-1"), answer(200, R"({"key":"OK-1"})"));
  const std::vector<std::string> locations = {
      "http://team1.atlassian.net" + issue_target("OK-1"),
      "https://team1.atlassian.net" + issue_target("OK-1"),
      "https://docs.atlassian.net" + issue_target("OK-1"),
      "https://elsewhere.example/collect",
  };
  std::size_t asked = 0;
  for (int status : {301, 302, 303, 307, 308}) {
    for (const std::string& location : locations) {
      // The key is shared by the four locations of a status; each on() replaces the reply before
      // it. Five statuses and four locations make 20 requests.
      const std::string key = "R-" + std::to_string(status);
      service.on(issue_target(key), answer(status, "moved", {{"Location", location}}));
      const auto fetched = service.fetch(issue_link(key));
      EXPECT_EQ(failure_text(fetched), "Atlassian API returned status " + std::to_string(status))
          << location;
      asked += 1;
      EXPECT_EQ(service.stand_in().request_count(), asked) << status << " " << location;
    }
  }
}

// Nothing is asked for a link that is not recognised or without the credentials of its kind;
// recognition comes first, and blanks count as given.
TEST(FetchPreview, RecognitionAndCredentialsComeBeforeAnyRequest) {
  Service service;
  service.on(issue_target("PROJ-1"), answer(200, R"({"key":"PROJ-1"})"));
  service.on("/wiki/rest/api/content/9?expand=space", answer(200, R"({"title":"T"})"));
  const std::string issue = issue_link("PROJ-1");
  const std::string page = "https://team1.atlassian.net/wiki/spaces/S/pages/9";
  const std::string jira_missing =
      "Jira credentials not configured — add your email and Jira API token in Settings";
  const std::string confluence_missing =
      "Confluence credentials not configured — add your email and Confluence API token in "
      "Settings";
  struct Case {
    std::string link;
    Credentials credentials;
    std::string expected;  // empty: a preview
  };
  // Each kind is tried with its own token missing, which fails, and with only the other kind's
  // missing, which gives a preview. Unrecognised links come once with full credentials and once
  // with none and get the same text, so recognition is seen to come first. The case with blanks
  // must stay last, as the check after the loop reads the last request.
  const std::vector<Case> cases = {
      {"https://example.org/browse/PROJ-1", kCredentials,
       "not a recognized Confluence or Jira link"},
      {"not a link", {}, "not a recognized Confluence or Jira link"},
      {issue, {"", kJiraToken, kConfluenceToken}, jira_missing},
      {issue, {kEmail, "", kConfluenceToken}, jira_missing},
      {issue, {}, jira_missing},
      {page, {kEmail, kJiraToken, ""}, confluence_missing},
      {page, {"", "", kConfluenceToken}, confluence_missing},
      {issue, {kEmail, kJiraToken, ""}, ""},
      {page, {kEmail, "", kConfluenceToken}, ""},
      {issue, {" ", " ", ""}, ""},
  };
  std::size_t asked = 0;
  for (const Case& c : cases) {
    const auto fetched = service.fetch(c.link, c.credentials);
    if (c.expected.empty()) {
      EXPECT_TRUE(fetched) << c.link << ": " << failure_text(fetched);
      // Only a preview adds a request, so a failing case must leave the server's count as it was.
      ++asked;
    } else {
      EXPECT_EQ(failure_text(fetched), c.expected) << c.link;
    }
    EXPECT_EQ(service.stand_in().request_count(), asked) << c.link;
  }
  EXPECT_EQ(service.stand_in().requests().back().header("Authorization"),
            basic_authorization({" ", " "}));
}

// A JSON answer of exactly `size` bytes whose summary fills it.
std::string answer_of_size(std::size_t size) {
  const std::string head = R"({"key":"BIG-1","fields":{"summary":")";
  const std::string tail = R"("}})";
  return head + std::string(size - head.size() - tail.size(), 'x') + tail;
}

// The body is read up to its limit and no further, whether its length is declared or it comes
// in pieces without end; the text is the body error's, without an address.
TEST(FetchPreview, TheBodyIsCapped) {
  Service service;
  const std::string at_limit_body = answer_of_size(kBodyLimit);
  service.on(issue_target("BIG-1"), answer(200, at_limit_body));
  // One byte over the limit in a well-formed answer: only the size can make it fail.
  service.on(issue_target("BIG-2"), answer(200, answer_of_size(kBodyLimit + 1)));
  service.on(issue_target("BIG-3"), Reply{.mode = Reply::Mode::Stream,
                                          .stream_bytes = 100'000'000,
                                          .pause = 1ms,
                                          .declare_length = false});
  service.on(issue_target("BIG-4"), Reply{.mode = Reply::Mode::Stream,
                                          .stream_bytes = 100'000'000,
                                          .pause = 1ms,
                                          .declare_length = true});
  service.on(issue_target("BIG-5"), Reply{.mode = Reply::Mode::Stream,
                                          .stream_bytes = ~std::uint64_t{0},
                                          .declare_length = false});
  // An oversized 404 must report the body error, not NotFound, because the status is looked at
  // only after the whole body has been read.
  service.on(issue_target("BIG-6"), answer(404, answer_of_size(kBodyLimit + 1)));

  const auto at_limit = service.fetch(issue_link("BIG-1"));
  ASSERT_TRUE(at_limit) << failure_text(at_limit);
  // Neither head nor tail contains an x, so counting them in the body gives the length of the
  // summary.
  EXPECT_EQ(
      at_limit->title,
      "BIG-1: " + std::string(std::count(at_limit_body.begin(), at_limit_body.end(), 'x'), 'x'));

  for (std::string key : {"BIG-2", "BIG-3", "BIG-4", "BIG-5", "BIG-6"}) {
    const std::uint64_t streamed_before = service.stand_in().streamed_bytes();
    EXPECT_EQ(failure_text(service.fetch(issue_link(key))), "request or response body error")
        << key;
    // What the stand-in managed to write before the client hung up: the limit and what the
    // socket buffers hold, far from the 100 MB or the endless stream on offer.
    EXPECT_LT(service.stand_in().streamed_bytes() - streamed_before, 3 * kBodyLimit) << key;
  }
}

// The request has ten seconds in all: a peer that never finishes the handshake or never answers
// fails as a request that was not answered, with its address; a body still arriving when the
// time is up fails as the body error. The three run side by side.
TEST(FetchPreview, TheTimeLimitEndsStalledRequests) {
  TlsStandIn answering([](const SeenRequest& request) {
    if (request.target == issue_target("SLOW-1"))
      return Reply{.mode = Reply::Mode::StallAnswer};
    // 1000 bytes, one every 100 ms, would take about 100 seconds, ten times the limit, so data is
    // still arriving when the time runs out. This shows that the limit covers the whole request
    // and not just the silence between pieces.
    return Reply{.mode = Reply::Mode::Stream, .stream_bytes = 1000, .piece = 1, .pause = 100ms};
  });
  TlsStandIn handshaking([](const SeenRequest&) { return answer(200); });
  handshaking.stall_handshakes();

  struct Case {
    std::string key;
    const TlsStandIn* stand_in;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"SLOW-1", &answering, "error sending request for url (" + issue_rest("SLOW-1") + ")"},
      {"SLOW-2", &answering, "request or response body error"},
      {"SLOW-3", &handshaking, "error sending request for url (" + issue_rest("SLOW-3") + ")"},
  };
  std::vector<std::future<std::pair<std::string, std::chrono::steady_clock::duration>>> runs;
  for (const Case& c : cases) {
    // Each run holds a reference into cases, which outlives the futures. std::launch::async gives
    // each run a thread of its own; a deferred run would start only at get() and the waits would
    // add up.
    runs.push_back(std::async(std::launch::async, [&c] {
      const auto start = std::chrono::steady_clock::now();
      const auto fetched = fetch_preview(issue_link(c.key), kCredentials, c.stand_in->transport());
      return std::pair(failure_text(fetched), std::chrono::steady_clock::now() - start);
    }));
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto [text, took] = runs[i].get();
    EXPECT_EQ(text, cases[i].expected);
    expect_no_secret(text);
    // The lower bound shows that the time limit ended the request and not some early failure, with
    // 100 ms allowed for timer differences. The upper one leaves 10 seconds for a busy machine.
    EXPECT_GE(took, kTimeLimit - 100ms) << cases[i].key;
    EXPECT_LT(took, kTimeLimit + 10s) << cases[i].key;
  }
}

// The server's certificate is checked against the trusted authorities and the host's name: the
// stand-in's own authority is unknown to the system's store, and a name its certificate does not
// carry is refused even when the authority is trusted. Nothing reaches the stand-in either way.
TEST(FetchPreview, TheServerIsVerified) {
  Service service;
  service.on(issue_target("PROJ-1"), answer(200, R"({"key":"PROJ-1"})"));
  Transport system_store = service.stand_in().transport();
  system_store.ca_file.clear();
  EXPECT_EQ(failure_text(fetch_preview(issue_link("PROJ-1"), kCredentials, system_store)),
            "error sending request for url (" + issue_rest("PROJ-1") + ")");
  const std::string stranger = "https://stranger.atlassian.net/browse/PROJ-1";
  EXPECT_EQ(
      failure_text(service.fetch(stranger)),
      "error sending request for url (https://stranger.atlassian.net/rest/api/3/issue/PROJ-1" +
          kIssueQuery + ")");
  // Zero means that both connections ended before the request with its Authorization header was
  // sent.
  EXPECT_EQ(service.stand_in().request_count(), 0u);
  // The same server and reply work once authority and name both fit, so the failures above came
  // from the checks.
  EXPECT_TRUE(service.fetch(issue_link("PROJ-1")));
  EXPECT_TRUE(service.fetch("https://ACME.atlassian.net/browse/PROJ-1"))
      << "names match in any case";
}

// A refused connection, and nothing written to the standard streams by any fetch.
TEST(FetchPreview, FailuresNameOnlyTheRestAddress) {
  Transport nowhere;
  {
    TlsStandIn closed([](const SeenRequest&) { return answer(200); });
    // The transport is copied out and the server destroyed at the end of the block, so the fetch
    // below goes to an address where nothing answers any more.
    nowhere = closed.transport();
  }
  ::testing::internal::CaptureStderr();
  ::testing::internal::CaptureStdout();
  const auto fetched = fetch_preview(issue_link("PROJ-1"), kCredentials, nowhere);
  // Both captures end before the first check, so that a failing check can still print its message.
  const std::string err = ::testing::internal::GetCapturedStderr();
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(failure_text(fetched), "error sending request for url (" + issue_rest("PROJ-1") + ")");
  EXPECT_EQ(err, "");
  EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace linkpreview
