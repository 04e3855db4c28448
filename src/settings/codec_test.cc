/*
 * Pins the settings file's exact bytes, its reading rules and its error texts through
 * encode_config and parse_config. One cipher seals in a repeatable way, so whole files can be
 * compared as text, and another refuses everything, as if the key were gone. The reading tables
 * compare whole records or whole messages, so a change in a field the case does not mention also
 * fails. The last tests follow tokens that cannot be opened or sealed.
 */
#include "settings/codec.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "json/writer.h"

namespace settings::codec {
namespace {

// Seals by reversing the bytes behind a tag; opens only what it sealed.
class FakeCipher final : public TokenCipher {
 public:
  // The same input always gives the same output, which lets a test spell out the file: "ab"
  // becomes "sealed:ba".
  std::expected<std::string, std::string> seal(std::string_view plain) const override {
    return "sealed:" + std::string(plain.rbegin(), plain.rend());
  }
  std::expected<std::string, std::string> open(std::string_view sealed) const override {
    if (!sealed.starts_with("sealed:"))
      return std::unexpected(std::string("not mine"));
    // The tag is 7 bytes long; reversing what follows undoes seal, so "sealed:ba" gives "ab"
    // again.
    sealed.remove_prefix(7);
    return std::string(sealed.rbegin(), sealed.rend());
  }
};

// Fails in both directions with one fixed reason, which the tests then look for in problems and
// error messages.
class RefusingCipher final : public TokenCipher {
 public:
  std::expected<std::string, std::string> seal(std::string_view) const override {
    return std::unexpected(std::string("no key"));
  }
  std::expected<std::string, std::string> open(std::string_view) const override {
    return std::unexpected(std::string("no key"));
  }
};

const FakeCipher kCipher;

// Even a record of zero values writes every key, and the nested objects are written out in full.
// There is no line feed after the closing brace.
constexpr std::string_view kZeroFile =
    "{\n"
    "  \"jsonDataDir\": \"\",\n"
    "  \"attachmentsDir\": \"\",\n"
    "  \"backupsDir\": \"\",\n"
    "  \"atlassianEmail\": \"\",\n"
    "  \"atlassianJiraToken\": \"\",\n"
    "  \"atlassianConfluenceToken\": \"\",\n"
    "  \"overviewFilters\": {\n"
    "    \"projectFilter\": \"\",\n"
    "    \"resourceType\": \"\",\n"
    "    \"priorityFilter\": \"\"\n"
    "  },\n"
    "  \"reminderPanelProject\": \"\",\n"
    "  \"dueWindows\": {\n"
    "    \"reminderDays\": 0,\n"
    "    \"deadlineDays\": 0\n"
    "  },\n"
    "  \"dataVersion\": 0,\n"
    "  \"theme\": \"\"\n"
    "}";

// An unexpected success comes back as "(parsed)", so the comparison fails with a readable text
// instead of reading an error that is not there. Token problems are dropped.
std::string parse_error(std::string_view bytes) {
  auto parsed = parse_config(bytes, {&kCipher, nullptr});
  return parsed ? "(parsed)" : gocompat::json::to_string(parsed.error());
}

TEST(SettingsCodecTest, ZeroRecordHasTheExactFileForm) {
  // Guards the expected text itself: an accidental edit to the literal shows up here before it can
  // be mistaken for a change in the encoder.
  ASSERT_EQ(kZeroFile.size(), 388u);
  auto encoded = encode_config(Config{}, kCipher);
  ASSERT_TRUE(encoded.has_value());
  EXPECT_EQ(*encoded, kZeroFile);
  // Read with the default context, which has no cipher; the empty tokens do not need one.
  auto parsed = parse_config(*encoded);
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(*parsed, Config{});
}

TEST(SettingsCodecTest, FilledRecordFormAndRoundTrip) {
  Config config;
  config.json_data_dir = "C:\\Users\\a \"b\"\\data";
  config.attachments_dir = "<a>&\u2028\u2029\x01\x1f\t\n";
  // Two-byte and four-byte UTF-8 characters must pass through as raw bytes, not as escapes.
  config.backups_dir = "/home/\xc3\xa9t\xc3\xa9/b\xf0\x9f\x98\x80";
  config.atlassian_email = "me@example.com";
  config.atlassian_jira_token = "jira-secret";
  config.atlassian_confluence_token = "conf-secret";
  config.overview_filters = {"p1", "tasks", "urgent"};
  config.reminder_panel_project = "proj";
  // The 64-bit limits here and in data_version catch any detour through a double, which would
  // round 9223372036854775807 up to 9223372036854775808.
  config.due_windows = {std::numeric_limits<std::int64_t>::min(), -3};
  config.data_version = std::numeric_limits<std::int64_t>::max();
  config.theme = "neon";

  auto encoded = encode_config(config, kCipher);
  ASSERT_TRUE(encoded.has_value());
  EXPECT_EQ(*encoded,
            "{\n"
            "  \"jsonDataDir\": \"C:\\\\Users\\\\a \\\"b\\\"\\\\data\",\n"
            "  \"attachmentsDir\": \"\\u003ca\\u003e\\u0026\\u2028\\u2029\\u0001\\u001f\\t\\n\",\n"
            "  \"backupsDir\": \"/home/\xc3\xa9t\xc3\xa9/b\xf0\x9f\x98\x80\",\n"
            "  \"atlassianEmail\": \"me@example.com\",\n"
            "  \"atlassianJiraToken\": \"ordelin-protected-v1:c2VhbGVkOnRlcmNlcy1hcmlq\",\n"
            "  \"atlassianConfluenceToken\": \"ordelin-protected-v1:c2VhbGVkOnRlcmNlcy1mbm9j\",\n"
            "  \"overviewFilters\": {\n"
            "    \"projectFilter\": \"p1\",\n"
            "    \"resourceType\": \"tasks\",\n"
            "    \"priorityFilter\": \"urgent\"\n"
            "  },\n"
            "  \"reminderPanelProject\": \"proj\",\n"
            "  \"dueWindows\": {\n"
            "    \"reminderDays\": -9223372036854775808,\n"
            "    \"deadlineDays\": -3\n"
            "  },\n"
            "  \"dataVersion\": 9223372036854775807,\n"
            "  \"theme\": \"neon\"\n"
            "}");
  // Needs the cipher that sealed the file; the record comes back with both tokens in plain text.
  auto parsed = parse_config(*encoded, {&kCipher, nullptr});
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(*parsed, config);
}

TEST(SettingsCodecTest, ReadsWhatTheDocumentGives) {
  struct Case {
    std::string name;
    std::string bytes;
    std::function<void(Config&)> expect;  // applied to the zero record
  };
  const auto zero = [](Config&) {};
  // The cases pin a few rules. Keys match without regard to case, and an exact match has no
  // priority: whichever spelling comes later in the document wins. A null leaves the value as it
  // was, so "neon" followed by null stays "neon", and a null document gives the zero record.
  // Unknown keys are skipped with everything nested in them. Each invalid byte or lone surrogate
  // becomes one U+FFFD, so the two bad bytes after "a" give two of them.
  const std::vector<Case> cases = {
      {"null", "null", zero},
      {"empty object", "{}", zero},
      {"final line feeds", "{}\r\n \t\n", zero},
      {"unknown key with nested array", R"({"extra":[[1,{"a":[]}],"x"],"theme":"neon"})",
       [](Config& c) { c.theme = "neon"; }},
      {"nested key at top level is skipped",
       R"({"reminderDays":5,"dueWindows":{"deadlineDays":2}})",
       [](Config& c) { c.due_windows.deadline_days = 2; }},
      {"case folded key", R"({"THEME":"paper"})", [](Config& c) { c.theme = "paper"; }},
      {"later folded key wins over earlier exact", R"({"theme":"a","Theme":"b"})",
       [](Config& c) { c.theme = "b"; }},
      {"later exact key wins over earlier folded", R"({"Theme":"a","theme":"b"})",
       [](Config& c) { c.theme = "b"; }},
      {"long s folds to s", "{\"dataVer\xc5\xbfion\":7}", [](Config& c) { c.data_version = 7; }},
      {"kelvin sign folds to k", "{\"bac\\u212aupsDir\":\"b\"}",
       [](Config& c) { c.backups_dir = "b"; }},
      {"escaped key", R"({"\u0074heme":"neon"})", [](Config& c) { c.theme = "neon"; }},
      {"null never clears", R"({"theme":"neon","theme":null})",
       [](Config& c) { c.theme = "neon"; }},
      {"all null", R"({"theme":null,"dataVersion":null,"dueWindows":null})", zero},
      {"smallest integer", R"({"dataVersion":-9223372036854775808})",
       [](Config& c) { c.data_version = std::numeric_limits<std::int64_t>::min(); }},
      {"due windows gathered from two objects",
       R"({"dueWindows":{"reminderDays":3},"dueWindows":{"deadlineDays":9}})",
       [](Config& c) {
         // The second object adds to the first instead of replacing it: 3 comes from the first and
         // 9 from the second.
         c.due_windows = {3, 9};
       }},
      {"negative windows kept", R"({"dueWindows":{"reminderDays":-3,"deadlineDays":0}})",
       [](Config& c) {
         // Neither a negative number nor a zero is clamped or replaced by a default.
         c.due_windows = {-3, 0};
       }},
      {"filters gathered, later wins",
       R"({"overviewFilters":{"resourceType":"a"},"overviewFilters":{"resourceType":"b","PROJECTFILTER":"p"}})",
       [](Config& c) {
         // Gathering works per key: resourceType is "a" and then "b", so "b" stays; PROJECTFILTER
         // matches by folding; priorityFilter is given by neither object and stays empty.
         c.overview_filters = {"p", "b", ""};
       }},
      {"invalid UTF-8 bytes", "{\"theme\":\"a\xff\xc3\"}",
       [](Config& c) { c.theme = "a\xef\xbf\xbd\xef\xbf\xbd"; }},
      {"lone surrogate", R"({"theme":"\ud800x"})", [](Config& c) { c.theme = "\xef\xbf\xbdx"; }},
      {"plain token kept", R"({"atlassianJiraToken":"plain-token"})",
       [](Config& c) { c.atlassian_jira_token = "plain-token"; }},
  };
  for (const auto& c : cases) {
    // Starts from the zero record for each case, so a case only has to name what its document
    // changes.
    Config expected;
    c.expect(expected);
    auto parsed = parse_config(c.bytes, {&kCipher, nullptr});
    // The error is read only when the assertion fails, since the streamed message is evaluated
    // just then; a successful result has no error to read.
    ASSERT_TRUE(parsed.has_value()) << c.name << ": " << gocompat::json::to_string(parsed.error());
    EXPECT_EQ(*parsed, expected) << c.name;
  }
}

TEST(SettingsCodecTest, RefusesWithTheFirstFaultInDocumentOrder) {
  struct Case {
    std::string bytes;
    std::string error;
  };
  // Syntax faults name a byte offset, while type faults name the kind found and the kind wanted.
  // Integers must be written as integers, so 13.0 and 1e2 are refused although their values are
  // whole, and 9223372036854775808 is one past the largest. A later good value does not rescue an
  // earlier bad one, as 1.5 followed by 3 shows, but a value of the wrong kind is reported ahead
  // of an unsuitable number: 1.5 followed by "x" complains about the string. The 10001 nested
  // arrays are refused for depth, not for being an array.
  const std::vector<Case> cases = {
      {"", "invalid JSON at byte 0: expected a value"},
      {"\xef\xbb\xbf{}", "invalid JSON at byte 0: expected a value"},
      {"{} x", "invalid JSON at byte 3: text after the top-level value"},
      {R"({"theme":"a" "x":1})", "invalid JSON at byte 14: expected , or } in object"},
      {"[]", "cannot read array into struct"},
      {"\"x\"", "cannot read string into struct"},
      {"1", "cannot read number into struct"},
      {"true", "cannot read bool into struct"},
      {R"({"theme":1,"theme":"neon"})", "cannot read number into string"},
      {R"({"dataVersion":13.0})", "cannot read number 13.0 into int"},
      {R"({"dataVersion":1e2})", "cannot read number 1e2 into int"},
      {R"({"dataVersion":9223372036854775808})", "cannot read number 9223372036854775808 into int"},
      {R"({"dataVersion":"13"})", "cannot read string into int"},
      {R"({"dataVersion":1.5,"dataVersion":3})", "cannot read number 1.5 into int"},
      {R"({"dataVersion":1.5,"dataVersion":"x"})", "cannot read string into int"},
      {R"({"dueWindows":"x"})", "cannot read string into struct"},
      {R"({"dueWindows":{"reminderDays":true}})", "cannot read bool into int"},
      {R"({"overviewFilters":[]})", "cannot read array into struct"},
      {R"({"dataVersion":"x","theme":5})", "cannot read string into int"},
      {R"({"theme":5,"dataVersion":"x"})", "cannot read number into string"},
      // The field first met decides, even when a later key of it comes after another field.
      {R"({"Theme":5,"dataVersion":"x","theme":"a"})", "cannot read number into string"},
      {R"({"atlassianJiraToken":{}})", "cannot read object into string"},
      {std::string(10001, '[') + std::string(10001, ']'), "JSON nested too deeply"},
  };
  // The message shows only the first 60 bytes because the nesting case is 20002 bytes long.
  for (const auto& c : cases)
    EXPECT_EQ(parse_error(c.bytes), c.error) << c.bytes.substr(0, 60);
}

TEST(SettingsCodecTest, ProtectedTokensOpenInTheBuildingRunOnly) {
  Config with_tokens;
  with_tokens.atlassian_jira_token = "j-token";
  with_tokens.atlassian_confluence_token = "c-token";
  const std::string file = *encode_config(with_tokens, kCipher);
  EXPECT_EQ(file.find("j-token"), std::string::npos);
  EXPECT_EQ(file.find("c-token"), std::string::npos);

  // Under another key neither token opens: both read empty, one problem each, no token text.
  const RefusingCipher other;
  std::vector<TokenProblem> problems;
  auto parsed = parse_config(file, {&other, &problems});
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(*parsed, Config{});
  // Two problems, not four, show that the checking run opened nothing. They come in the order of
  // the field table.
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0].field, "atlassianJiraToken");
  EXPECT_EQ(problems[1].field, "atlassianConfluenceToken");
  EXPECT_EQ(problems[0].reason, "no key");

  // Parsing appends to the list, so it has to be emptied between reads for the counts below to
  // hold.
  problems.clear();
  // With no cipher at all the read still succeeds and reports both tokens, just as with a cipher
  // that refuses.
  parsed = parse_config(file, {nullptr, &problems});
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->atlassian_jira_token, "");
  EXPECT_EQ(problems.size(), 2u);

  problems.clear();
  // The prefix alone makes the value count as protected. The reason differs from FakeCipher's own
  // "not mine", so the damage is found before the cipher has a say.
  parsed =
      parse_config(R"({"atlassianJiraToken":"ordelin-protected-v1:@@"})", {&kCipher, &problems});
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->atlassian_jira_token, "");
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].reason, "the protected value is damaged");
}

TEST(SettingsCodecTest, ATokenThatCannotBeProtectedIsNeverWrittenPlain) {
  Config config;
  config.theme = "neon";
  const RefusingCipher refusing;
  // Empty tokens need no protection.
  EXPECT_TRUE(encode_config(config, refusing).has_value());
  // The Jira token stays empty and passes, so the error has to name the Confluence field.
  config.atlassian_confluence_token = "secret";
  auto encoded = encode_config(config, refusing);
  ASSERT_FALSE(encoded.has_value());
  EXPECT_EQ(gocompat::json::to_string(encoded.error()),
            "protecting atlassianConfluenceToken: no key");
  // The writer scope must have ended on the failing path too; otherwise later writes on this
  // thread would run with the flag still set.
  EXPECT_FALSE(gocompat::json::ser::in_writer_scope());
}

}  // namespace
}  // namespace settings::codec
