/*
 * Pins the link rules and their exact messages with a table of links, then tests the mail field
 * lookup on its own. The table goes through check_link only, so each row also depends on the order
 * of the checks inside it.
 */
#include "service/links.h"

#include <gtest/gtest.h>

namespace service::files {
namespace {

TEST(Links, WhichLinksOpenOutside) {
  struct Case {
    const char* link;
    const char* refusal;  // null: passes
  };
  // Accepted rows cover upper-case schemes and keys and a repeated "cc". Among the refused, "%20"
  // in a body fails the plain-text check although its key is allowed, while "Attach" gets as far
  // as the key check. A leading blank makes a web link unparsable, since nothing is trimmed, and
  // the tab in the last row appears escaped in the quoted link.
  const Case cases[] = {
      {"https://example.com/a?b=c#d", nullptr},
      {"HTTP://Example.com", nullptr},
      {"http:example.com", "not a web link: \"http:example.com\""},
      {"https:///path", "not a web link: \"https:///path\""},
      {"mailto:a@example.com", nullptr},
      {"mailto:a@example.com?subject=Hi&body=Text", nullptr},
      {"mailto:a@example.com?Subject=Hi", nullptr},
      {"mailto:a@example.com?cc=b@example.com&cc=c@example.com&bcc=d@x&to=e@x&in-reply-to=x",
       nullptr},
      {"MAILTO:a@example.com?BODY=x", nullptr},
      {"mailto:a@example.com?body=Hello%20there",
       "not a plain mail link: \"mailto:a@example.com?body=Hello%20there\""},
      {"mailto:a@example.com#frag", "not a plain mail link: \"mailto:a@example.com#frag\""},
      {"mailto:a@example.com?subject==?utf-8?B?SGk=?=",
       "not a plain mail link: \"mailto:a@example.com?subject==?utf-8?B?SGk=?=\""},
      {"mailto:a@example.com?subject=a;b", "not a mail link: \"mailto:a@example.com?subject=a;b\""},
      {"mailto:a@example.com?Attach=/etc/passwd",
       "a mail link may only fill in a draft, not \"Attach\": "
       "\"mailto:a@example.com?Attach=/etc/passwd\""},
      {"file:///etc/passwd",
       "only web and mail links open outside the app: \"file:///etc/passwd\""},
      {"javascript:alert(1)",
       "only web and mail links open outside the app: \"javascript:alert(1)\""},
      {"word", "only web and mail links open outside the app: \"word\""},
      {"", "only web and mail links open outside the app: \"\""},
      {" https://example.com", "not a link: \" https://example.com\""},
      {"http://[::1", "not a link: \"http://[::1\""},
      {"https://exa mple.com", "not a link: \"https://exa mple.com\""},
      {"ftp://example.com/\tx", "not a link: \"ftp://example.com/\\tx\""},
  };
  for (const Case& c : cases) {
    auto checked = check_link(c.link);
    if (c.refusal == nullptr) {
      // The streamed message is evaluated only when the expectation fails, so error() is not
      // called on a success.
      EXPECT_TRUE(checked.has_value()) << c.link << ": " << checked.error().display();
    } else {
      ASSERT_FALSE(checked.has_value()) << c.link;
      EXPECT_EQ(checked.error().display(), c.refusal);
    }
  }
}

TEST(Links, UnknownMailField) {
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  // Keys match whatever their case.
  EXPECT_FALSE(unknown_mail_field(Pairs{{"TO", "a"}, {"In-Reply-To", "b"}}).has_value());
  // Two unknown keys follow a known one: the first of them is returned, in its own upper case.
  auto found = unknown_mail_field(Pairs{{"cc", "a"}, {"X", "1"}, {"Y", "2"}});
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->first, "X");
}

}  // namespace
}  // namespace service::files
