#include "linkpreview/link.h"

#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace linkpreview {
namespace {

struct Shape {
  std::string text;
  std::optional<CloudLink> link;
  std::string rest;  // the REST address of a recognised link
};

CloudLink jira(std::string site, std::string id) {
  return {std::move(site), std::move(id), LinkKind::Jira};
}
CloudLink confluence(std::string site, std::string id) {
  return {std::move(site), std::move(id), LinkKind::Confluence};
}

const std::vector<Shape>& recognised_shapes() {
  const std::string issue = "?fields=summary,status,issuetype,project";
  static const std::vector<Shape> shapes = {
      {"https://team1.atlassian.net/browse/PROJ-42?focusedCommentId=1", jira("team1", "PROJ-42"),
       "https://team1.atlassian.net/rest/api/3/issue/PROJ-42" + issue},
      {"https://team1.atlassian.net/browse/PROJ-42", jira("team1", "PROJ-42"),
       "https://team1.atlassian.net/rest/api/3/issue/PROJ-42" + issue},
      {"http://team1.atlassian.net/browse/PROJ-42", jira("team1", "PROJ-42"),
       "https://team1.atlassian.net/rest/api/3/issue/PROJ-42" + issue},
      {"https://team1.atlassian.net/browse/PROJ-42abc", jira("team1", "PROJ-42"),
       "https://team1.atlassian.net/rest/api/3/issue/PROJ-42" + issue},
      {"https://team1.atlassian.net/browse/A-1", jira("team1", "A-1"),
       "https://team1.atlassian.net/rest/api/3/issue/A-1" + issue},
      {"https://team1.atlassian.net/browse/AB2C3-0071 trailing words", jira("team1", "AB2C3-0071"),
       "https://team1.atlassian.net/rest/api/3/issue/AB2C3-0071" + issue},
      {"https://TeAm-1.atlassian.net/browse/X9-5#frag", jira("TeAm-1", "X9-5"),
       "https://TeAm-1.atlassian.net/rest/api/3/issue/X9-5" + issue},
      {"https://team1.atlassian.net/wiki/spaces/ENG/pages/123456/Release+Notes",
       confluence("team1", "123456"),
       "https://team1.atlassian.net/wiki/rest/api/content/123456?expand=space"},
      {"http://team1.atlassian.net/wiki/spaces/ENG/pages/123456", confluence("team1", "123456"),
       "https://team1.atlassian.net/wiki/rest/api/content/123456?expand=space"},
      {"https://docs.atlassian.net/wiki/spaces/~me/pages/7?x=1", confluence("docs", "7"),
       "https://docs.atlassian.net/wiki/rest/api/content/7?expand=space"},
      {"https://docs.atlassian.net/wiki/spaces/Été 2024/pages/0012abc", confluence("docs", "0012"),
       "https://docs.atlassian.net/wiki/rest/api/content/0012?expand=space"},
      {"https://docs.atlassian.net/wiki/spaces/E/pages/99/browse/PROJ-1", confluence("docs", "99"),
       "https://docs.atlassian.net/wiki/rest/api/content/99?expand=space"},
  };
  return shapes;
}

TEST(ParseLink, RecognisedShapesAndTheirRestAddresses) {
  for (const Shape& shape : recognised_shapes()) {
    const std::optional<CloudLink> parsed = parse_link(shape.text);
    ASSERT_EQ(parsed, shape.link) << shape.text;
    EXPECT_EQ(api_url(*parsed), shape.rest) << shape.text;
  }
}

// Texts that name an issue or a page some other way, or not quite in the recognised form.
const std::vector<std::string>& refused_texts() {
  static const std::vector<std::string> texts = {
      "",
      "https://team1.atlassian.net/browse/proj-42",           // lower-case key
      "https://team1.atlassian.net/browse/1PROJ-42",          // key begins with a digit
      "https://team1.atlassian.net/browse/PROJ42",            // no number
      "https://team1.atlassian.net/browse/PROJ-",             // no digits after the dash
      "https://team1.atlassian.net/browse/-42",               // no project part
      "https://a.team1.atlassian.net/browse/PROJ-42",         // two labels before the domain
      "https://www.team1.atlassian.net/browse/PROJ-42",       // "www." in front
      "https://team1.atlassian.net:443/browse/PROJ-42",       // a port
      "https://me@team1.atlassian.net/browse/PROJ-42",        // user information
      "HTTPS://team1.atlassian.net/browse/PROJ-42",           // upper-case scheme
      "https://team1.Atlassian.net/browse/PROJ-42",           // upper-case domain
      "https://team1.atlassian.net/Browse/PROJ-42",           // upper-case path word
      " https://team1.atlassian.net/browse/PROJ-42",          // a leading blank
      "see https://team1.atlassian.net/browse/PROJ-42",       // a word before the link
      "https://team1.atlassianXnet/browse/PROJ-42",           // the domain's dot is literal
      "https://team1atlassian.net/browse/PROJ-42",            // no dot before the domain
      "https://.atlassian.net/browse/PROJ-42",                // empty site label
      "https://team_1.atlassian.net/browse/PROJ-42",          // "_" is no site character
      "https://team1.atlassian.net.evil.com/browse/PROJ-42",  // another host
      "ftp://team1.atlassian.net/browse/PROJ-42",             // another scheme
      "https//team1.atlassian.net/browse/PROJ-42",            // no colon
      "https://team1.atlassian.net/jira/software/projects/PROJ/boards/1?selectedIssue=PROJ-42",
      "https://team1.atlassian.net/browse/",                            // no key
      "https://team1.atlassian.net/wiki/x/AbCd",                        // a short link
      "https://team1.atlassian.net/wiki/spaces/ENG/overview",           // a space overview
      "https://team1.atlassian.net/wiki/spaces/ENG",                    // a space
      "https://team1.atlassian.net/wiki/spaces/ENG/pages/edit/123456",  // a word before the id
      "https://team1.atlassian.net/wiki/spaces//pages/123456",          // empty space key
      "https://team1.atlassian.net/wiki/spaces/A/B/pages/123456",       // "/" in the space key
      "https://team1.atlassian.net/wiki/spaces/ENG/pages/",             // no digits
  };
  return texts;
}

TEST(ParseLink, RefusedShapes) {
  for (const std::string& text : refused_texts())
    EXPECT_EQ(parse_link(text), std::nullopt) << text;
}

// The shapes as regular expressions with leftmost-first, greedy matching, anchored at the start
// only; the hand-written matcher must agree with them on every text of both tables and on every
// text one edit away from one.
std::optional<CloudLink> by_pattern(const std::string& text) {
  static const std::regex page(
      R"(^https?://([A-Za-z0-9-]+)\.atlassian\.net/wiki/spaces/[^/]+/pages/([0-9]+))");
  static const std::regex issue(
      R"(^https?://([A-Za-z0-9-]+)\.atlassian\.net/browse/([A-Z][A-Z0-9]*-[0-9]+))");
  std::smatch match;
  if (std::regex_search(text, match, page, std::regex_constants::match_continuous))
    return confluence(match[1], match[2]);
  if (std::regex_search(text, match, issue, std::regex_constants::match_continuous))
    return jira(match[1], match[2]);
  return std::nullopt;
}

TEST(ParseLink, AgreesWithThePatternsOnEveryTextOneEditAway) {
  std::vector<std::string> texts = refused_texts();
  for (const Shape& shape : recognised_shapes())
    texts.push_back(shape.text);
  std::size_t compared = 0;
  for (const std::string& text : texts) {
    std::vector<std::string> variants = {text};
    for (std::size_t i = 0; i <= text.size(); ++i) {
      variants.push_back(text.substr(0, i));
      if (i == text.size())
        break;
      variants.push_back(text.substr(0, i) + text.substr(i + 1));
      for (char c : std::string("/-.:Aa1 ")) {
        std::string changed = text;
        changed[i] = c;
        variants.push_back(changed);
        variants.push_back(text.substr(0, i) + c + text.substr(i));
      }
    }
    for (const std::string& variant : variants) {
      ASSERT_EQ(parse_link(variant), by_pattern(variant)) << variant;
      ++compared;
    }
  }
  EXPECT_GT(compared, 10000u);
}

TEST(LinkKind, Words) {
  EXPECT_EQ(kind_word(LinkKind::Jira), "jira");
  EXPECT_EQ(kind_word(LinkKind::Confluence), "confluence");
}

}  // namespace
}  // namespace linkpreview
