// The wiki commands: a project's page tree and the pages' backlinks.
#include "commands/wiki.h"

#include "commands/answer.h"
#include "commands/arguments.h"
#include "commands/state.h"

namespace commands::areas {
namespace {

namespace body = commands::wiki;

// Gives the pages of one project through the services.
Answer list_wiki_pages(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(project_id, args.text("projectId"));
  return answer(body::list_wiki_pages(call.state.services, project_id));
}

// Takes the same argument as list_wiki_pages but calls a body of its own, so callers choose by
// command name whether they want the nodes too.
Answer list_wiki_pages_with_nodes(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(project_id, args.text("projectId"));
  return answer(body::list_wiki_pages_with_nodes(call.state.services, project_id));
}

// The page id is enough, and no project is checked here.
Answer get_wiki_page(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(id, args.text("id"));
  return answer(body::get_wiki_page(call.state.services, id));
}

// The key is "pageId" where the neighbouring page commands use "id", so a payload for
// get_wiki_page is refused here with a missing key.
Answer find_wiki_backlinks(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(page_id, args.text("pageId"));
  return answer(body::find_wiki_backlinks(call.state.services, page_id));
}

// The parent must be sent as a string even for a page at the top of the tree, because a null or a
// missing key is refused. Parent and title are both texts, and their order in the call is not
// checked by the compiler.
Answer create_wiki_page(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(project_id, args.text("projectId"));
  ORDELIN_ARG(parent_page_id, args.text("parentPageId"));
  ORDELIN_ARG(title, args.text("title"));
  return answer(body::create_wiki_page(call.state.services, project_id, parent_page_id, title));
}

// Changes the title only; the parent is not an argument, so this cannot move a page.
Answer rename_wiki_page(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(id, args.text("id"));
  ORDELIN_ARG(title, args.text("title"));
  return answer(body::rename_wiki_page(call.state.services, id, title));
}

// The payload does not say what happens to child pages, so that rule lies with the body.
Answer delete_wiki_page(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(id, args.text("id"));
  return answer(body::delete_wiki_page(call.state.services, id));
}

// The names are matched to handlers of the same name, which keeps a wrong pairing easy to spot.
constexpr CommandEntry kRows[] = {
    {"list_wiki_pages", list_wiki_pages},
    {"list_wiki_pages_with_nodes", list_wiki_pages_with_nodes},
    {"get_wiki_page", get_wiki_page},
    {"find_wiki_backlinks", find_wiki_backlinks},
    {"create_wiki_page", create_wiki_page},
    {"rename_wiki_page", rename_wiki_page},
    {"delete_wiki_page", delete_wiki_page},
};

}  // namespace

// Like the other area functions, it exposes static rows that the caller need not free.
std::span<const CommandEntry> wiki_commands() {
  return kRows;
}

}  // namespace commands::areas
