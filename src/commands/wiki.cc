/*
 * Answers the wiki commands by calling the service's wiki operations and converting what comes
 * back. The file-local helpers do this for page lists, single pages and results without a value;
 * the lists with nodes and the backlinks have element types of their own and are converted in
 * place. A service error ends the command with its display text, before any conversion starts.
 */
#include "commands/wiki.h"

#include <optional>
#include <utility>

#include "service/backlinks.h"
#include "service/wiki.h"

namespace commands::wiki {
namespace {

// Takes the list by value so that each page can be moved into its DTO. Order and length are kept,
// and an empty list is a success with an empty answer.
CommandResult<std::vector<WikiPageDto>> pages(
    service::ServiceResult<std::vector<domain::WikiPage>> listed) {
  if (!listed)
    return std::unexpected(listed.error().display());
  std::vector<WikiPageDto> answer;
  answer.reserve(listed->size());
  for (domain::WikiPage& page : *listed)
    answer.push_back(WikiPageDto::from_wiki_page(std::move(page)));
  return answer;
}

CommandResult<WikiPageDto> one(service::ServiceResult<domain::WikiPage> page) {
  if (!page)
    return std::unexpected(page.error().display());
  return WikiPageDto::from_wiki_page(std::move(*page));
}

// The empty braces build the success state of a result that has no value to carry.
CommandResult<void> done(const service::ServiceResult<void>& result) {
  if (!result)
    return std::unexpected(result.error().display());
  return {};
}

}  // namespace

CommandResult<std::vector<WikiPageDto>> list_wiki_pages(const service::Service& services,
                                                        std::string_view project_id) {
  return pages(service::wiki::list(services, project_id));
}

CommandResult<std::vector<dto::content::SharedWikiPage>> list_wiki_pages_with_nodes(
    const service::Service& services, std::string_view project_id) {
  auto listed = service::wiki::list_with_nodes(services, project_id);
  if (!listed)
    return std::unexpected(listed.error().display());
  std::vector<dto::content::SharedWikiPage> answer;
  answer.reserve(listed->size());
  // Only the shared pointers are moved, so the page contents are not copied. Each answer element
  // holds its own share and keeps the page alive until the answer is gone; the pointee is const
  // and must not be changed through it.
  for (std::shared_ptr<const domain::WikiPage>& page : *listed)
    answer.push_back({std::move(page)});
  return answer;
}

CommandResult<WikiPageDto> get_wiki_page(const service::Service& services, std::string_view id) {
  return one(service::wiki::get(services, id));
}

CommandResult<std::vector<BacklinkDto>> find_wiki_backlinks(const service::Service& services,
                                                            std::string_view page_id) {
  auto found = service::wiki::find_backlinks(services, page_id);
  if (!found)
    return std::unexpected(found.error().display());
  // A page that nothing mentions answers an empty list, not an error.
  std::vector<BacklinkDto> answer;
  answer.reserve(found->size());
  for (service::wiki::Backlink& backlink : *found)
    answer.push_back(BacklinkDto::from_backlink(std::move(backlink)));
  return answer;
}

CommandResult<WikiPageDto> create_wiki_page(const service::Service& services,
                                            std::string_view project_id,
                                            std::string_view parent_page_id,
                                            std::string_view title) {
  // The service takes "no parent" as an empty optional, not as an empty string: "" leaves it unset
  // and creates a top-level page, while "p1" is passed on as the parent's id.
  std::optional<std::string> parent;
  if (!parent_page_id.empty())
    parent = std::string(parent_page_id);
  return one(service::wiki::create(services, project_id, std::move(parent), title));
}

CommandResult<void> rename_wiki_page(const service::Service& services, std::string_view id,
                                     std::string_view title) {
  return done(service::wiki::rename(services, id, title));
}

CommandResult<void> delete_wiki_page(const service::Service& services, std::string_view id) {
  return done(service::wiki::remove(services, id));
}

}  // namespace commands::wiki
