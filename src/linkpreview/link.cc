#include "linkpreview/link.h"

#include <cstddef>

namespace linkpreview {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_upper(char c) {
  return c >= 'A' && c <= 'Z';
}
bool is_site_char(char c) {
  return is_digit(c) || is_upper(c) || (c >= 'a' && c <= 'z') || c == '-';
}

// A cursor over the text; every step either consumes what it asks for or leaves `ok` false.
// Each piece of the shapes is a run of one character class followed by a character outside it,
// so taking the longest run is the only way a match can go on: no step needs to back up.
struct Cursor {
  std::string_view text;
  std::size_t at = 0;
  bool ok = true;

  void literal(std::string_view word) {
    if (ok && text.substr(at, word.size()) == word)
      at += word.size();
    else
      ok = false;
  }
  void optional(char c) {
    if (ok && at < text.size() && text[at] == c)
      ++at;
  }
  template <class Class>
  void one(Class in_class) {
    if (ok && at < text.size() && in_class(text[at]))
      ++at;
    else
      ok = false;
  }
  template <class Class>
  void any(Class in_class) {
    while (ok && at < text.size() && in_class(text[at]))
      ++at;
  }
  // One or more characters of the class; the run taken, or empty when there was none.
  template <class Class>
  std::string_view run(Class in_class) {
    const std::size_t start = at;
    one(in_class);
    any(in_class);
    return ok ? text.substr(start, at - start) : std::string_view();
  }
};

// "http[s]://{site}.{domain}": the site label, or empty when the text does not begin so.
std::string_view site_of(Cursor& cursor) {
  cursor.literal("http");
  cursor.optional('s');
  cursor.literal("://");
  const std::string_view site = cursor.run(is_site_char);
  cursor.literal(".");
  cursor.literal(kCloudDomain);
  return cursor.ok ? site : std::string_view();
}

std::optional<CloudLink> confluence_page(std::string_view text) {
  Cursor cursor{text};
  const std::string_view site = site_of(cursor);
  cursor.literal("/wiki/spaces/");
  cursor.run([](char c) { return c != '/'; });
  cursor.literal("/pages/");
  const std::string_view id = cursor.run(is_digit);
  if (!cursor.ok)
    return std::nullopt;
  return CloudLink{std::string(site), std::string(id), LinkKind::Confluence};
}

std::optional<CloudLink> jira_issue(std::string_view text) {
  Cursor cursor{text};
  const std::string_view site = site_of(cursor);
  cursor.literal("/browse/");
  const std::size_t key_start = cursor.at;
  cursor.one(is_upper);
  cursor.any([](char c) { return is_upper(c) || is_digit(c); });
  cursor.literal("-");
  cursor.run(is_digit);
  if (!cursor.ok)
    return std::nullopt;
  return CloudLink{std::string(site), std::string(text.substr(key_start, cursor.at - key_start)),
                   LinkKind::Jira};
}

}  // namespace

std::string_view kind_word(LinkKind kind) noexcept {
  return kind == LinkKind::Jira ? "jira" : "confluence";
}

std::optional<CloudLink> parse_link(std::string_view text) {
  if (auto page = confluence_page(text))
    return page;
  return jira_issue(text);
}

std::string api_url(const CloudLink& link) {
  std::string url = "https://";
  url += link.site;
  url += '.';
  url += kCloudDomain;
  if (link.kind == LinkKind::Jira) {
    url += "/rest/api/3/issue/";
    url += link.id;
    url += "?fields=summary,status,issuetype,project";
  } else {
    url += "/wiki/rest/api/content/";
    url += link.id;
    url += "?expand=space";
  }
  return url;
}

}  // namespace linkpreview
