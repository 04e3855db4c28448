// The program with its link previews answered by a stand-in of the cloud service: a TLS server on
// the loopback, with a certificate authority of its own made at start, that every preview
// request reaches in place of the network. Everything else is the program itself. For the
// end-to-end tests only; the program proper has no way to reach a stand-in.
//
// The stand-in answers an issue as "Summary of {KEY}", in progress, a bug of the issue's
// project, and a page as "Page {ID}" in the space "Stand-in space"; a request without Basic
// credentials gets 401 and any other one 404.

#include <string>
#include <string_view>

#include "commands/state.h"
#include "linkpreview/testing/tls_stand_in.h"
#include "shell/startup.h"

namespace {

using linkpreview::testing::Reply;
using linkpreview::testing::SeenRequest;

constexpr std::string_view kIssuePath = "/rest/api/3/issue/";
constexpr std::string_view kPagePath = "/wiki/rest/api/content/";

Reply json(int status, std::string body) {
  return Reply{
      .status = status, .headers = {{"Content-Type", "application/json"}}, .body = std::move(body)};
}

// The id in `target` after `prefix`, up to the query.
std::string id_after(std::string_view target, std::string_view prefix) {
  target.remove_prefix(prefix.size());
  return std::string(target.substr(0, target.find('?')));
}

Reply answer(const SeenRequest& request) {
  if (!request.header("Authorization").starts_with("Basic ")) {
    return json(401, R"({"message":"Client must be authenticated"})");
  }
  const std::string_view target = request.target;
  if (target.starts_with(kIssuePath)) {
    const std::string key = id_after(target, kIssuePath);
    const std::string project = key.substr(0, key.find('-'));
    return json(200, R"({"key":")" + key + R"(","fields":{"summary":"Summary of )" + key +
                         R"(","status":{"name":"In Progress"},"issuetype":{"name":"Bug"},)"
                         R"("project":{"key":")" +
                         project + R"("}}})");
  }
  if (target.starts_with(kPagePath)) {
    return json(200, R"({"title":"Page )" + id_after(target, kPagePath) +
                         R"(","space":{"name":"Stand-in space"}})");
  }
  return json(404, R"({"errorMessages":["not found"]})");
}

}  // namespace

int main(int argc, char** argv) {
  // Never destroyed: the process ends inside the window's loop.
  auto* stand_in = new linkpreview::testing::TlsStandIn(answer);
  return shell::main_entry(argc, argv, [stand_in](commands::AppState& state) {
    state.preview_transport = stand_in->transport();
  });
}
