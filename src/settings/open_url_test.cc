/*
 * Checks open_url from the outside: which texts it refuses and with what message, and which exact
 * text reaches the launcher for those it accepts. A table of cases runs row by row against a
 * launcher that starts nothing and records what it is given. Where a text breaks several rules,
 * the expected message pins down which check comes first. A second test makes the launcher fail
 * and checks the text that comes back.
 */
#include "settings/open_url.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace settings {
namespace {

class RecordingLauncher final : public opener::Launcher {
 public:
  opener::OpenResult open(std::string_view target) override {
    // Recorded ahead of the failure branch, so a call that goes on to fail still counts as a call.
    // The text is copied because `target` is only a view.
    opened.emplace_back(target);
    if (fail)
      return std::unexpected(opener::OpenError{
          std::string(target),
          opener::OpenError::Spawn{std::make_error_code(std::errc::no_such_file_or_directory)}});
    return {};
  }
  std::vector<std::string> opened;
  bool fail = false;
};

// Only one of the two expectations counts per row: with an empty `refusal` the launcher's record
// is compared with `opened`; otherwise `opened` is ignored and the record must be empty.
struct UrlCase {
  std::string url;
  std::string refusal;  // empty: opened
  std::string opened;   // what the opener receives
};

TEST(OpenUrlTest, RefusesInCheckOrderAndOpensTheReassembledText) {
  // The explicit length keeps the byte 0: ten visible characters plus the zero make 11. Built from
  // the bare literal, the string would end before it and the case would test an ordinary URL.
  const std::string nul("https://x/\0", 11);
  const std::vector<UrlCase> cases = {
      // 1. A byte 0 wins over everything, also over a text that would not parse.
      {nul, "null bytes not allowed in URL", ""},
      {std::string("http://a b\0", 11), "null bytes not allowed in URL", ""},
      // 2. Parsing.
      {"http://a b", "invalid URL format: invalid character \" \" in host name", ""},
      {"http://[::1", "invalid URL format: missing ']' in host", ""},
      // 3. Scheme, compared in lower case, before any character test.
      {"", "scheme not allowed", ""},
      {"/etc/passwd", "scheme not allowed", ""},
      {"//host/path", "scheme not allowed", ""},
      {"FILE:///etc/passwd", "scheme not allowed", ""},
      {"ftp://host/x", "scheme not allowed", ""},
      {"Data:text/html,x", "scheme not allowed", ""},
      {"JavaScript:alert(1)", "scheme not allowed", ""},
      {"https:///path", "missing host for https URL", ""},
      {"HTTP:///x", "missing host for http URL", ""},
      {"http:", "missing host for http URL", ""},
      // 6. Shell metacharacters in the re-assembled text.
      {"https://x/?q=a b", "shell metacharacters not allowed", ""},
      {"https://x/?a=$(id)", "shell metacharacters not allowed", ""},
      {"https://x/$HOME", "shell metacharacters not allowed", ""},
      {"https://x/?a=\\b", "shell metacharacters not allowed", ""},
      {"https://x/~user", "shell metacharacters not allowed", ""},
      {"https://x/#frag(1)", "shell metacharacters not allowed", ""},
      {"https://x/?a=!", "shell metacharacters not allowed", ""},
      {"https://x/?a=*", "shell metacharacters not allowed", ""},
      {"https://x/?a=;", "shell metacharacters not allowed", ""},
      {"https://x/?a=`id`", "shell metacharacters not allowed", ""},
      {"mailto:a@b.c?subject=hi there", "shell metacharacters not allowed", ""},
      // A space comes before an invisible character in check order.
      {"https://x/?a=\u200b b", "shell metacharacters not allowed", ""},
      // 7. Invisible and format characters, at the edges of their ranges.
      {"https://x/?a=\u200b", "unicode dangerous characters not allowed", ""},
      {"https://x/?a=\u00a0", "unicode dangerous characters not allowed", ""},
      {"https://x/?a=\u1680", "unicode dangerous characters not allowed", ""},
      {"https://x/?a=\u2000", "unicode dangerous characters not allowed", ""},
      {"https://x/?a=\u200f", "unicode dangerous characters not allowed", ""},
      {"https://x/?a=\u2028", "unicode dangerous characters not allowed", ""},
      {"https://x/?a=\u202e", "unicode dangerous characters not allowed", ""},
      {"https://x/?a=\u202f", "unicode dangerous characters not allowed", ""},
      {"https://x/?a=\u205f", "unicode dangerous characters not allowed", ""},
      {"https://x/?a=\u2060", "unicode dangerous characters not allowed", ""},
      {"https://x/?a=\u3000", "unicode dangerous characters not allowed", ""},
      {"https://x/?a=\ufeff", "unicode dangerous characters not allowed", ""},
      // Accepted: the opener gets the re-assembled text, not the given one.
      {"https://example.com/a b", "", "https://example.com/a%20b"},
      {"https://x/a\\b", "", "https://x/a%5Cb"},
      {"HTTPS://Example.com", "", "https://Example.com"},
      {"https://x/\xc3\xa9", "", "https://x/%C3%A9"},
      {"https://x/?a=\xc3\xa9", "", "https://x/?a=\xc3\xa9"},
      {"https://x/?a=\u2010\u2027\u2030\u205e", "", "https://x/?a=\u2010\u2027\u2030\u205e"},
      // Bytes that are not UTF-8 match no character set.
      {"https://x/?a=\xff", "", "https://x/?a=\xff"},
      {"https://x/%24HOME?b=%20", "", "https://x/%24HOME?b=%20"},
      {"mailto:a@b.c?subject=hi", "", "mailto:a@b.c?subject=hi"},
      {"slack://open", "", "slack://open"},
      {"news:comp.lang", "", "news:comp.lang"},
  };
  for (const auto& c : cases) {
    // A new launcher per row, so that a recorded call can only come from this row.
    RecordingLauncher launcher;
    const auto result = open_url(launcher, c.url);
    if (c.refusal.empty()) {
      // The streamed operands are evaluated only when the expectation fails, so error() is not
      // called on a result that holds a value.
      EXPECT_TRUE(result.has_value()) << c.url << ": " << result.error();
      // Comparing with a one-element list also proves that the launcher was called exactly once.
      EXPECT_EQ(launcher.opened, std::vector<std::string>{c.opened}) << c.url;
    } else {
      // ASSERT leaves the test here, since error() below needs a result without a value; the
      // remaining rows then do not run.
      ASSERT_FALSE(result.has_value()) << c.url;
      EXPECT_EQ(result.error(), c.refusal) << c.url;
      EXPECT_TRUE(launcher.opened.empty()) << c.url;
    }
  }
}

TEST(OpenUrlTest, AnOpenerFailureIsAnsweredWithItsText) {
  RecordingLauncher launcher;
  launcher.fail = true;
  const auto result = open_url(launcher, "https://example.com/a b");
  ASSERT_FALSE(result.has_value());
  // The message names the text handed to the launcher, with %20, not the one given to open_url.
  EXPECT_EQ(result.error(), "could not open https://example.com/a%20b: No such file or directory");
}

}  // namespace
}  // namespace settings
