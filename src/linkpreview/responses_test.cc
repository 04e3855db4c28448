/*
 * Table tests that pin how the two parse functions treat well-formed, odd and broken bodies. Each
 * vector pairs a body with either the expected record or the expected error text, and a loop per
 * endpoint parses the body and checks the side that the vector holds. The Jira table carries the
 * detailed rules for keys, merging and error order; the Confluence table is shorter and repeats
 * the main ones for the other record.
 */
#include "linkpreview/responses.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace linkpreview {
namespace {

using gocompat::json::to_string;

// Builds the expected record from flat texts, with the trailing ones empty by default. All five
// are strings, so swapped arguments still compile: a project alone has to be written issue("", "",
// "", "", "PK").
JiraResponse issue(std::string key, std::string summary, std::string status = {},
                   std::string type = {}, std::string project = {}) {
  return JiraResponse{std::move(key),
                      JiraFields{std::move(summary), Named{std::move(status)},
                                 Named{std::move(type)}, Keyed{std::move(project)}}};
}

// One body and what it decodes to: the record, or the text of the first error.
struct JiraVector {
  std::string body;
  // The alternative held decides the check: a JiraResponse means that parsing must succeed, a
  // string that it must fail with just that text. A literal converts to the string alternative, so
  // error rows need no wrapper.
  std::variant<JiraResponse, std::string> expected;
};

TEST(ParseJiraResponse, Vectors) {
  // Some rows need tracing. The kelvin literal is split because e is a hex digit and would
  // otherwise join the escape \xaa. In "{} {}" the first object takes bytes 0 and 1 and the space
  // byte 2, so the error is at byte 3. With fields, key and fields again, both fields objects are
  // decoded together at the place of the first, so the number in the later one is reported before
  // the array under key. The 10001 brackets are never closed, yet the nesting limit is what must
  // be reported.
  const std::vector<JiraVector> vectors = {
      // Everything the preview takes, and nothing else.
      {R"({"id":"10001","key":"PROJ-42","self":"x","fields":{"summary":"Fix it",
          "status":{"name":"In Progress","id":"3"},"issuetype":{"name":"Bug","subtask":false},
          "project":{"key":"PROJ","name":"Project"},"labels":["a"]}})",
       issue("PROJ-42", "Fix it", "In Progress", "Bug", "PROJ")},
      // Null and empty records, at the top and inside.
      {"null", issue("", "")},
      {" {} ", issue("", "")},
      {R"({"key":null,"fields":null})", issue("", "")},
      {R"({"fields":{"status":null,"issuetype":{},"project":{"name":"P"}}})", issue("", "")},
      {R"({"fields":{"status":{"id":"1"}}})", issue("", "")},
      // Repeated keys: the last non-null text wins; objects given for one record merge.
      {R"({"fields":{"summary":null}})", issue("", "")},
      {R"({"fields":{"summary":"a","summary":null}})", issue("", "a")},
      {R"({"fields":{"summary":"a","summary":"b"}})", issue("", "b")},
      {R"({"fields":{"summary":"s"},"fields":{"status":{"name":"Done"}}})", issue("", "s", "Done")},
      {R"({"fields":{"status":{"name":"A"}},"fields":{"status":null}})", issue("", "", "A")},
      {R"({"fields":{"status":{"name":"A"}},"FIELDS":{"status":{"name":"B"}}})",
       issue("", "", "B")},
      {R"({"fields":{"summary":"s"},"fields":null})", issue("", "s")},
      // Keys in another case, with escapes, and with the two characters that fold to ASCII.
      {R"({"fields":{"Summary":"x"}})", issue("", "x")},
      {R"({"fields":{"SUMMARY":"x"}})", issue("", "x")},
      {R"({"fields":{"summary":"exact","SUMMARY":"variant"}})", issue("", "variant")},
      {R"({"fields":{"SUMMARY":"variant","summary":"exact"}})", issue("", "exact")},
      {R"({"fields":{"Summary":"variant","summary":null}})", issue("", "variant")},
      {R"({"fields":{"\u0073ummary":"escaped"}})", issue("", "escaped")},
      {"{\"fields\":{\"\xc5\xbfummary\":\"long s\"}}", issue("", "long s")},
      {"{\"\xe2\x84\xaa"
       "ey\":\"kelvin\"}",
       issue("kelvin", "")},
      {R"({"KEY":"K-1","Fields":{"IssueType":{"NAME":"Task"}}})", issue("K-1", "", "", "Task")},
      // String escapes are decoded; a lone surrogate becomes U+FFFD.
      {R"({"fields":{"summary":"caf\u00e9 \ud800 \"q\""}})",
       issue("", "caf\xc3\xa9 \xef\xbf\xbd \"q\"")},
      // Unknown keys are ignored whatever they hold.
      {R"({"x":[1,{"y":2}],"fields":{"summary":"s","extra":{"summary":5},"n":1e400}})",
       issue("", "s")},
      // A project's name is not its key.
      {R"({"fields":{"project":{"key":"PK","name":"Named"}}})", issue("", "", "", "", "PK")},
      // Values of the wrong kind.
      {"[]", "cannot read array into struct"},
      {R"("text")", "cannot read string into struct"},
      {"5", "cannot read number into struct"},
      {"true", "cannot read bool into struct"},
      {R"({"fields":{"summary":5}})", "cannot read number into string"},
      {R"({"fields":"text"})", "cannot read string into struct"},
      {R"({"fields":{"status":{"name":["a"]}}})", "cannot read array into string"},
      {R"({"fields":{"project":[]}})", "cannot read array into struct"},
      {R"({"key":{}})", "cannot read object into string"},
      // ... also when a later repetition would do.
      {R"({"fields":{"summary":5,"summary":"x"}})", "cannot read number into string"},
      {R"({"fields":{"summary":"x"},"fields":7})", "cannot read number into struct"},
      // The first error in the order the keys first appear, nested records first.
      {R"({"fields":{"summary":5},"key":7})", "cannot read number into string"},
      {R"({"key":true,"fields":{"summary":5}})", "cannot read bool into string"},
      {R"({"fields":{"status":{"name":1},"summary":true}})", "cannot read number into string"},
      {R"({"fields":{"status":{"name":"ok"}},"key":[],"fields":{"status":{"name":1}}})",
       "cannot read number into string"},
      // Bodies that are not one JSON value.
      {"", "invalid JSON at byte 0: expected a value"},
      {"<html><body>Sign in</body></html>", "invalid JSON at byte 0: expected a value"},
      {"{} {}", "invalid JSON at byte 3: text after the top-level value"},
      {std::string(10001, '['), "JSON nested too deeply"},
  };
  // A failed ASSERT ends the test at that vector, while a failed EXPECT lets the later ones run,
  // so one wrong outcome can hide others further down. The body is printed to tell which vector
  // failed.
  for (const JiraVector& vector : vectors) {
    const auto decoded = parse_jira_response(vector.body);
    if (const auto* record = std::get_if<JiraResponse>(&vector.expected)) {
      // This has to be an ASSERT, since the next line dereferences decoded, which is undefined
      // when it holds an error. The streamed message is evaluated only on failure, so error() is
      // not called on a success.
      ASSERT_TRUE(decoded) << vector.body << "\n" << to_string(decoded.error());
      // The defaulted comparison covers nested members too, so texts that the body lacks are
      // checked to be empty as well.
      EXPECT_EQ(*decoded, *record) << vector.body;
    } else {
      // The mirror case: error() may be called only once decoded is known to hold no record.
      ASSERT_FALSE(decoded) << vector.body;
      EXPECT_EQ(to_string(decoded.error()), std::get<std::string>(vector.expected)) << vector.body;
    }
  }
}

// Checks the same decoding rules on the content endpoint's smaller record, where the title is at
// the top level and the space is the one nested object.
TEST(ParseConfluenceResponse, Vectors) {
  struct Vector {
    std::string body;
    std::variant<ConfluenceResponse, std::string> expected;
  };
  // In the row with mixed case, Title and TITLE both fold to title and the later "b" wins. The
  // space and Space objects merge: the first gives the name "S", and the second adds a key that
  // Named has no field for, so it is dropped. The same happens to "ENG" in the first row, where
  // the space's name is kept, unlike a Jira project, which keeps its key.
  const std::vector<Vector> vectors = {
      {R"({"id":"123456","type":"page","title":"Release Notes",
          "space":{"key":"ENG","name":"Engineering"},"_links":{"webui":"/x"}})",
       ConfluenceResponse{"Release Notes", Named{"Engineering"}}},
      {R"({"title":"Alone"})", ConfluenceResponse{"Alone", Named{}}},
      {R"({"title":"T","space":null})", ConfluenceResponse{"T", Named{}}},
      {R"({"Title":"a","TITLE":"b","space":{"NAME":"S"},"Space":{"key":"K"}})",
       ConfluenceResponse{"b", Named{"S"}}},
      {"null", ConfluenceResponse{}},
      {R"({"space":"ENG"})", "cannot read string into struct"},
      {R"({"title":12})", "cannot read number into string"},
      {"[]", "cannot read array into struct"},
      {"", "invalid JSON at byte 0: expected a value"},
  };
  for (const Vector& vector : vectors) {
    const auto decoded = parse_confluence_response(vector.body);
    if (const auto* record = std::get_if<ConfluenceResponse>(&vector.expected)) {
      // As in the Jira loop, the ASSERT guards the access to decoded that follows it, here and in
      // the other branch.
      ASSERT_TRUE(decoded) << vector.body << "\n" << to_string(decoded.error());
      EXPECT_EQ(*decoded, *record) << vector.body;
    } else {
      ASSERT_FALSE(decoded) << vector.body;
      EXPECT_EQ(to_string(decoded.error()), std::get<std::string>(vector.expected)) << vector.body;
    }
  }
}

}  // namespace
}  // namespace linkpreview
