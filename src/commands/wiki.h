#pragma once
// The bodies of the wiki commands: a project's tree of titled pages and the search for what
// mentions a page. The one rule of their own: an empty parent id creates a top-level page.
// Every check, trim and order is the wiki operations'. Safe from any thread.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_result.h"
#include "dto/backlink_records.h"
#include "dto/content_records.h"
#include "service/service.h"

namespace commands::wiki {

using dto::content::BacklinkDto;
using dto::content::WikiPageDto;

// The project's pages by position, then id, without their nodes.
CommandResult<std::vector<WikiPageDto>> list_wiki_pages(const service::Service& services,
                                                        std::string_view project_id);

// The same pages, each with its nodes (written as WikiPageDto is, from the store's kept records);
// the first page that cannot be read fails the call.
CommandResult<std::vector<dto::content::SharedWikiPage>> list_wiki_pages_with_nodes(
    const service::Service& services, std::string_view project_id);

CommandResult<WikiPageDto> get_wiki_page(const service::Service& services, std::string_view id);

// Every source that mentions the page, in the search's order; fails only when the projects
// cannot be listed.
CommandResult<std::vector<BacklinkDto>> find_wiki_backlinks(const service::Service& services,
                                                            std::string_view page_id);

// A page after its siblings; an empty `parent_page_id` makes it a top-level page, any other
// text is kept as the parent unlooked-up.
CommandResult<WikiPageDto> create_wiki_page(const service::Service& services,
                                            std::string_view project_id,
                                            std::string_view parent_page_id,
                                            std::string_view title);

CommandResult<void> rename_wiki_page(const service::Service& services, std::string_view id,
                                     std::string_view title);

// Deletes the page and every page below it; what was deleted before a failure stays deleted.
CommandResult<void> delete_wiki_page(const service::Service& services, std::string_view id);

}  // namespace commands::wiki
