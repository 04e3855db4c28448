// Reading record files: each case is a file's text for one record kind and what the read gives,
// shown as the record's compact stored form (the writer's output before indentation) or as
// "error: " and the error's display text.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "json/error.h"
#include "json/go_any.h"
#include "store/codec/record_echo.h"
#include "store/codec/record_reader.h"

namespace store::codec {
namespace {

// Folds the three outcomes of echo_record into one string, so that a table can state successes and
// failures in the same column. The result is nested: the outer level tells whether the kind is
// known, the inner one whether the text could be read.
std::string read_back(std::string_view kind, std::string_view text) {
  auto echoed = echo_record(kind, text, EchoForm::Compact);
  // The outer level has to be tested before the inner one is touched. A misspelled kind in a table
  // yields this text, which no case expects, so the case fails instead of passing unnoticed.
  if (!echoed.has_value()) {
    return "unknown kind";
  }
  if (!echoed->has_value()) {
    return "error: " + gocompat::json::to_string(echoed->error());
  }
  // The first star opens the outer level and the second the inner one; both were tested above.
  return **echoed;
}

// The views own nothing. Many tables build their expected text from temporary strings, which live
// until the end of the statement that calls run_cases. A table kept in a named variable and used
// in a later statement would hold dangling views.
struct Case {
  std::string_view kind;
  std::string_view text;
  std::string_view expected;
};

void run_cases(std::initializer_list<Case> cases) {
  for (const auto& c : cases) {
    // EXPECT_EQ does not stop the loop, so one run reports every failing row, and the streamed
    // kind and input tell which row it was.
    EXPECT_EQ(read_back(c.kind, c.text), c.expected) << c.kind << " " << c.text;
  }
}

// The stored form of a task with nothing set. The optional members (deadlineId, dependsOn,
// startedAt, doneAt, attributes, checklist) are left out altogether, so a case expecting this text
// also proves that such a member ended up absent.
constexpr std::string_view kZeroTask =
    R"({"id":"","projectId":"","priority":"","title":"","position":0,)"
    R"("createdAt":"0001-01-01T00:00:00Z","updatedAt":"0001-01-01T00:00:00Z"})";
// A fragment with neither braces nor a trailing comma: what is joined to it must bring the
// separator or the closing brace. It is wrapped in std::string where it is concatenated, because
// the operands beside it are literals or views.
constexpr std::string_view kZeroTimes =
    R"("createdAt":"0001-01-01T00:00:00Z","updatedAt":"0001-01-01T00:00:00Z")";

// A top-level null reads as the zero record just as {} does, while any other kind than an object
// is an error. The zero forms also show which empty members are still written: a project gives
// "sections":null and an actor "attributes":null, but a task drops its attributes.
TEST(RecordReading, TopLevelValueDecidesBetweenRecordZeroRecordAndError) {
  // Byte positions in the errors count from 0 and point at the offending character. In {} x the
  // braces are bytes 0 and 1 and the space is 2, so x is reported at 3; in {"id":"a",} the comma
  // is byte 9 and the brace standing where a key should be is byte 10.
  run_cases({
      {"task", "null", kZeroTask},
      {"task", "{}", kZeroTask},
      {"task", " \n{ }\t", kZeroTask},
      {"task", "[]", "error: cannot read array into struct"},
      {"task", "5", "error: cannot read number into struct"},
      {"task", R"("x")", "error: cannot read string into struct"},
      {"task", "true", "error: cannot read bool into struct"},
      {"task", "", "error: invalid JSON at byte 0: expected a value"},
      {"task", "{} x", "error: invalid JSON at byte 3: text after the top-level value"},
      {"task", R"({"id":"a",})", "error: invalid JSON at byte 10: expected a string key"},
      {"taskgroup", "null", R"({"id":"","projectId":"","name":""})"},
      {"status", "{}", R"({"id":"","name":""})"},
      {"deadline", "{}",
       R"({"id":"","projectId":"","name":"","date":"0001-01-01T00:00:00Z","description":"",)"
       R"("done":false,"createdAt":"0001-01-01T00:00:00Z"})"},
      {"thread", "{}", R"({"id":"","topicId":"","name":"","createdAt":"0001-01-01T00:00:00Z"})"},
      {"message", "null",
       R"({"id":"","threadId":"","body":"","createdAt":"0001-01-01T00:00:00Z"})"},
      {"reminder", "{}",
       R"({"id":"","message":"","triggerAt":"0001-01-01T00:00:00Z","dismissed":false,)"
       R"("createdAt":"0001-01-01T00:00:00Z"})"},
      {"project", "{}",
       std::string_view(R"({"id":"","name":"","sections":null,)"
                        R"("createdAt":"0001-01-01T00:00:00Z",)"
                        R"("updatedAt":"0001-01-01T00:00:00Z"})")},
      {"actor", "{}",
       R"({"id":"","projectId":"","name":"","lastName":"","attributes":null,)"
       R"("createdAt":"0001-01-01T00:00:00Z","updatedAt":"0001-01-01T00:00:00Z"})"},
      {"wiki", "{}",
       R"({"id":"","projectId":"","title":"","position":0,)"
       R"("createdAt":"0001-01-01T00:00:00Z","updatedAt":"0001-01-01T00:00:00Z"})"},
      {"meeting", "{}",
       R"({"id":"","projectId":"","title":"","date":"0001-01-01T00:00:00Z",)"
       R"("createdAt":"0001-01-01T00:00:00Z","updatedAt":"0001-01-01T00:00:00Z"})"},
      {"standup", "{}",
       R"({"id":"","projectId":"","day":"","createdAt":"0001-01-01T00:00:00Z",)"
       R"("updatedAt":"0001-01-01T00:00:00Z"})"},
      {"topic", "{}",
       R"({"id":"","projectId":"","name":"","description":"","state":"","resolution":"",)"
       R"("createdAt":"0001-01-01T00:00:00Z","updatedAt":"0001-01-01T00:00:00Z"})"},
      {"checklistitem", "null", R"({"id":"","text":"","done":false})"},
      {"topiclink", "{}",
       R"({"id":"","topicId":"","resourceId":"","resourceType":"","resourceTitle":""})"},
      {"node", "{}",
       R"({"id":"","type":"","contextId":"","contextType":"","content":null,"position":0,)"
       R"("createdAt":"0001-01-01T00:00:00Z","updatedAt":"0001-01-01T00:00:00Z"})"},
  });
}

// Spelling decides which field a key belongs to, not which occurrence wins: among the exact and
// folded keys of one field the later in the text prevails. So "id":"a" followed by "ID":"b" gives
// b, and the same pair in the other order gives a. For a plain text field null changes nothing,
// which is why "NAME": null leaves Later in place.
TEST(RecordReading, KeysMatchExactlyThenByFoldAndRepeatsMerge) {
  run_cases({
      // Worked example: exact, folded and repeated keys of one field share one history; an
      // undeclared key is dropped unseen.
      {"taskgroup", R"({"name": "Later", "ID": "g1", "projectId": "p1", "NAME": null, "color": 3})",
       R"({"id":"g1","projectId":"p1","name":"Later"})"},
      {"taskgroup", R"({"id": "a", "ID": "b"})", R"({"id":"b","projectId":"","name":""})"},
      {"taskgroup", R"({"ID": "b", "id": "a"})", R"({"id":"a","projectId":"","name":""})"},
      {"taskgroup", R"({"id": "a", "id": null})", R"({"id":"a","projectId":"","name":""})"},
      {"taskgroup", R"({"id": null})", R"({"id":"","projectId":"","name":""})"},
      // The key is matched by its unquoted text; the long s and the Kelvin sign fold to S and K.
      {"taskgroup", R"({"\u0069d": "x", "nAME": "n"})", R"({"id":"x","projectId":"","name":"n"})"},
      {"topic", "{\"\xC5\xBFtate\": \"open\"}",
       R"({"id":"","projectId":"","name":"","description":"","state":"open","resolution":"",)"
       R"("createdAt":"0001-01-01T00:00:00Z","updatedAt":"0001-01-01T00:00:00Z"})"},
      {"topiclink", "{\"resource\xE2\x84\xAAind\": 1, \"resourceType\": \"wi\\u006bi\"}",
       R"({"id":"","topicId":"","resourceId":"","resourceType":"wiki","resourceTitle":""})"},
      // A dotted capital I folds to nothing ASCII, so it matches no field.
      {"taskgroup",
       "{\"\xC4\xB0"
       "d\": \"x\"}",
       R"({"id":"","projectId":"","name":""})"},
      {"task", R"({"Title": "b", "PROJECTID": "p"})",
       R"({"id":"","projectId":"p","priority":"","title":"b","position":0,)" +
           std::string(kZeroTimes) + "}"},
      {"task", R"({"title": "a", "TITLE": "c"})",
       R"({"id":"","projectId":"","priority":"","title":"c","position":0,)" +
           std::string(kZeroTimes) + "}"},
      // An unknown key is ignored whatever it holds, even numbers no decoder could read.
      {"status", R"({"colour": [1e999, {"a": [true, "x"]}], "id": "s"})",
       R"({"id":"s","name":""})"},
      // Escaped key whose text is a field, and raw bytes that are not UTF-8 in an ignored key.
      {"status", "{\"n\\u0061me\": \"N\", \"\xFF\": 5}", R"({"id":"","name":"N"})"},
  });
}

// The value that wins does not hide a bad one it overrides: {"deadlineId": 5, "deadlineId": null}
// fails although its last occurrence is fine. The cases also pin which error is reported when
// there are several, so a change to the order of the checks shows up here even if the same files
// are still rejected.
TEST(RecordReading, CheckingPassSeesEveryOccurrenceAndReportsTheFirstGroupMet) {
  // Rows with two faults give them different messages where the order is to be proved. For
  // "dependsOn": ["a", 1] and then [true], index 0 collects "a" and true and fails on the bool
  // before index 1 reaches the number; document order would have named the number. Inside a
  // free-value array the expected report is the last bad number: [1, 2e999, 3e999] names 3e999.
  run_cases({
      {"taskgroup", R"({"name": 5, "NAME": "B"})", "error: cannot read number into string"},
      {"taskgroup", R"({"name": 5, "name": "B"})", "error: cannot read number into string"},
      {"taskgroup", R"({"projectId": true, "id": 5})", "error: cannot read bool into string"},
      {"taskgroup", R"({"name": 1, "id": true})", "error: cannot read number into string"},
      {"task", R"({"position": "x", "id": 5})", "error: cannot read string into float64"},
      {"task", R"({"id": 5, "position": "x"})", "error: cannot read number into string"},
      // The group of a field is placed where its first key stood, even when a later key of the
      // same field (another letter case) holds the bad value.
      {"task", R"({"title": "ok", "id": 5, "TITLE": 7})", "error: cannot read number into string"},
      {"task", R"({"position": "x", "title": 1, "POSITION": 2})",
       "error: cannot read string into float64"},
      // A nested record's own kind check runs over all occurrences of the element before any of
      // its fields.
      {"task", R"({"checklist": [{"done": "x"}], "checklist": [5]})",
       "error: cannot read number into struct"},
      {"task", R"({"checklist": [{"done": "x"}], "id": 5})", "error: cannot read string into bool"},
      // Elements are checked index by index across all arrays, not in document order.
      {"task", R"({"dependsOn": ["a", 1], "dependsOn": [true]})",
       "error: cannot read bool into string"},
      // Overridden and reset occurrences are checked too.
      {"task", R"({"dependsOn": [1], "dependsOn": null, "dependsOn": ["a"]})",
       "error: cannot read number into string"},
      {"task", R"({"deadlineId": 5, "deadlineId": null})", "error: cannot read number into string"},
      {"task", R"({"attributes": {"a": 1e400}, "attributes": null})",
       "error: cannot read number 1e400 into float64"},
      {"task", R"({"attributes": {"a": 1e999}, "attributes": {"a": 1}})",
       "error: cannot read number 1e999 into float64"},
      {"task", R"({"checklist": [{"id": 1}], "checklist": []})",
       "error: cannot read number into string"},
      {"task", R"({"startedAt": 5, "startedAt": null})", "error: time: input is not a JSON string"},
      {"wiki", R"({"nodes": [{"position": 1.5}], "nodes": [null]})",
       "error: cannot read number 1.5 into int"},
      {"actor", R"({"attributes": {"x": [1, 2e999, 3e999]}, "attributes": null})",
       "error: cannot read number 3e999 into float64"},
      {"project", R"({"sections": [1], "sections": null})",
       "error: cannot read number into string"},
      // The error of a later field is never reached when an earlier group fails.
      {"node", R"({"children": [{"id": 1}], "position": 1.5})",
       "error: cannot read number into string"},
  });
}

// A field given many times: the first occurrences of a history are held apart from the rest, so
// every count on both sides of that keeps document order, the last word and every check.
TEST(RecordReading, ManyRepeatsOfOneFieldKeepTheirOrder) {
  // The title is pasted between quotes as it stands, so it must not hold anything that JSON would
  // escape.
  const auto titled = [](std::string_view title) {
    return R"({"id":"","projectId":"","priority":"","title":")" + std::string(title) +
           R"(","position":0,)" + std::string(kZeroTimes) + "}";
  };
  // deadlineId is written between projectId and priority, and only when present. The row whose
  // last deadlineId is null therefore compares with kZeroTask instead of using this helper.
  const auto with_deadline = [](std::string_view deadline) {
    return R"({"id":"","projectId":"","deadlineId":")" + std::string(deadline) +
           R"(","priority":"","title":"","position":0,)" + std::string(kZeroTimes) + "}";
  };
  // Takes the whole array as JSON text, brackets included.
  const auto depends = [](std::string_view list) {
    return R"({"id":"","projectId":"","priority":"","dependsOn":)" + std::string(list) +
           R"(,"title":"","position":0,)" + std::string(kZeroTimes) + "}";
  };
  // The list row with four arrays shows how histories split by index. Index 0 collects a, c, d, e
  // and ends as e; index 1 collects b and null, and since null leaves a text alone it stays b. The
  // last array has two elements, so the result is ["e","b"]. The title rows run through one, two,
  // three and six occurrences.
  run_cases({
      {"task", R"({"title":"1"})", titled("1")},
      {"task", R"({"title":"1","title":"2"})", titled("2")},
      {"task", R"({"title":"1","title":"2","title":"3"})", titled("3")},
      {"task", R"({"title":"1","TITLE":"2","title":"3","Title":"4","title":"5","title":"6"})",
       titled("6")},
      // The bad value in the fifth occurrence fails the read though a later one is good.
      {"task", R"({"title":"1","title":"2","title":"3","title":"4","title":5,"title":"6"})",
       "error: cannot read number into string"},
      {"task", R"({"deadlineId":"a","deadlineId":"b","deadlineId":null,"deadlineId":"c"})",
       with_deadline("c")},
      {"task", R"({"deadlineId":"a","deadlineId":"b","deadlineId":"c","deadlineId":null})",
       kZeroTask},
      {"task",
       R"({"deadlineId":"a","deadlineId":"b","deadlineId":"c","deadlineId":5,)"
       R"("deadlineId":null})",
       "error: cannot read number into string"},
      // Element histories past the held ones: index 0 met four times, index 1 twice.
      {"task",
       R"({"dependsOn":["a","b"],"dependsOn":["c"],"dependsOn":["d"],)"
       R"("dependsOn":["e",null]})",
       depends(R"(["e","b"])")},
      {"task", R"({"dependsOn":["a"],"dependsOn":["b"],"dependsOn":["c"],"dependsOn":[7]})",
       "error: cannot read number into string"},
  });
}

// Records far larger than the usual file, read between small ones on one thread: what one
// reading leaves for the next (its scan's lists, its tree's storage) never shows in another.
TEST(RecordReading, HugeRecordsBetweenSmallOnesReadWhole) {
  // Builds a compact checklist with fields in stored order, so that one helper can make both the
  // input and the expected output. The text is inserted raw, which lets invalid bytes reach the
  // reader.
  const auto items = [](int count, std::string_view text) {
    std::string list = "[";
    for (int i = 0; i < count; ++i) {
      // The comma goes before each element except the first, so a count of 1 yields a valid
      // one-element array.
      if (i > 0)
        list += ",";
      // Even indexes are done and odd ones not: element 0 becomes
      // {"id":"c0","text":"...","done":true} and element 1 has "done":false. The varying ids and
      // flags expose elements that were swapped, lost or read twice.
      list += R"({"id":"c)" + std::to_string(i) + R"(","text":")" + std::string(text) +
              R"(","done":)" + (i % 2 == 0 ? "true" : "false") + "}";
    }
    return list + "]";
  };
  // The list stands after position and before the times, which is where the stored form puts a
  // checklist.
  const auto checklist = [](std::string_view list) {
    return R"({"id":"","projectId":"","priority":"","title":"","position":0,"checklist":)" +
           std::string(list) + "," + std::string(kZeroTimes) + "}";
  };
  // Its one item sets nothing but an id. If text or a done flag were left over from a huge record
  // read just before, it would appear in the members that must come out empty and false.
  const std::string small = R"({"title":"s","checklist":[{"id":"x"}]})";
  const std::string small_read =
      R"({"id":"","projectId":"","priority":"","title":"s",)"
      R"("position":0,"checklist":[{"id":"x","text":"","done":false}],)" +
      std::string(kZeroTimes) + "}";
  // Invalid UTF-8 in a text is read as the replacement character, in a huge record as in any.
  const std::string bad_text =
      "a\xFF"
      "b";
  // The sizes rise to 40000 and then drop to 3, so a modest list is also read after the largest
  // one, when storage kept from earlier readings would be at its biggest.
  for (int count : {1, 2000, 40000, 3}) {
    // The expected texts can be enormous; the trace names the size in a failure, so it need not be
    // worked out from the output.
    SCOPED_TRACE(count);
    EXPECT_EQ(read_back("task", small), small_read);
    // Input and expectation differ in the item text alone: the single byte FF must come back as
    // the three bytes EF BF BD. The literals are split before b because it would otherwise be read
    // as one more digit of the hexadecimal escape.
    EXPECT_EQ(read_back("task", R"({"checklist":)" + items(count, bad_text) + "}"),
              checklist(items(count,
                              "a\xEF\xBF\xBD"
                              "b")));
    // The same small record is read again right after the huge one, while the first read in the
    // loop body covers the state left by the previous size.
    EXPECT_EQ(read_back("task", small), small_read);
  }
}

// Text, bool and number fields that are not optional share one rule: null leaves the earlier
// value, or the zero value if there is none. Thus "done": true followed by null stays true, and
// "position": 2.5 followed by null stays 2.5.
TEST(RecordReading, PlainValues) {
  run_cases({
      {"taskgroup", R"({"name": "a", "name": null})", R"({"id":"","projectId":"","name":"a"})"},
      {"taskgroup", R"({"name": 5})", "error: cannot read number into string"},
      {"taskgroup", R"({"name": "tab\there \u00e9 \ud83d\ude00 \ude00 \/"})",
       "{\"id\":\"\",\"projectId\":\"\",\"name\":\"tab\\there \xC3\xA9 \xF0\x9F\x98\x80 "
       "\xEF\xBF\xBD /\"}"},
      {"deadline", R"({"done": true, "done": null})",
       R"({"id":"","projectId":"","name":"","date":"0001-01-01T00:00:00Z","description":"",)"
       R"("done":true,"createdAt":"0001-01-01T00:00:00Z"})"},
      {"deadline", R"({"done": "yes"})", "error: cannot read string into bool"},
      {"wiki", R"({"position": 12, "position": 7})",
       R"({"id":"","projectId":"","title":"","position":7,)" + std::string(kZeroTimes) + "}"},
      {"wiki", R"({"position": -9223372036854775808})",
       R"({"id":"","projectId":"","title":"","position":-9223372036854775808,)" +
           std::string(kZeroTimes) + "}"},
      {"wiki", R"({"position": 9223372036854775808})",
       "error: cannot read number 9223372036854775808 into int"},
      {"wiki", R"({"position": 1.5})", "error: cannot read number 1.5 into int"},
      {"wiki", R"({"position": 1e2})", "error: cannot read number 1e2 into int"},
      {"wiki", R"({"position": "1"})", "error: cannot read string into int"},
      // Every kind is tested before any number is converted.
      {"wiki", R"({"position": 1.5, "position": "x"})", "error: cannot read string into int"},
      {"task", R"({"position": 1e400})", "error: cannot read number 1e400 into float64"},
      {"task", R"({"position": 2.5, "position": null})",
       R"({"id":"","projectId":"","priority":"","title":"","position":2.5,)" +
           std::string(kZeroTimes) + "}"},
      {"task", R"({"position": 2048.0, "priority": "URGENT"})",
       R"({"id":"","projectId":"","priority":"URGENT","title":"","position":2048,)" +
           std::string(kZeroTimes) + "}"},
      {"standup", R"({"day": "2024-02-30"})",
       R"({"id":"","projectId":"","day":"2024-02-30",)" + std::string(kZeroTimes) + "}"},
  });
}

// Null means two things here. A required instant such as createdAt keeps its earlier value, while
// an optional one such as startedAt becomes absent and disappears from the output.
TEST(RecordReading, Instants) {
  run_cases({
      {"thread", R"({"createdAt": "2024-01-01T00:00:00Z", "createdAt": null})",
       R"({"id":"","topicId":"","name":"","createdAt":"2024-01-01T00:00:00Z"})"},
      {"thread", R"({"createdAt": "2024-03-05T10:20:30.500+05:30"})",
       R"({"id":"","topicId":"","name":"","createdAt":"2024-03-05T10:20:30.5+05:30"})"},
      {"thread", R"({"createdAt": null})",
       R"({"id":"","topicId":"","name":"","createdAt":"0001-01-01T00:00:00Z"})"},
      {"thread", R"({"createdAt": 5})", "error: time: input is not a JSON string"},
      {"thread", R"({"createdAt": "2023-02-29T07:05:09Z"})",
       R"(error: time: cannot parse "2023-02-29T07:05:09Z" as RFC 3339)"},
      // The text between the quotes is read as it stands: an escape is not undone.
      {"thread", R"({"createdAt": "\u0032024-01-01T00:00:00Z"})",
       R"(error: time: cannot parse "\\u0032024-01-01T00:00:00Z" as RFC 3339)"},
      // Optional instants: absent when the last occurrence is null.
      {"task", R"({"startedAt": "2024-01-01T00:00:00Z", "startedAt": null})", kZeroTask},
      {"task", R"({"doneAt": null, "doneAt": "2024-01-02T03:04:05Z"})",
       R"({"id":"","projectId":"","priority":"","title":"","position":0,)"
       R"("doneAt":"2024-01-02T03:04:05Z",)" +
           std::string(kZeroTimes) + "}"},
  });
}

// An optional text can be absent, which differs from being empty: "deadlineId": "" is written back
// as an empty string, whereas null removes the member. So null after "a" clears the value here,
// though it would leave a plain text field untouched.
TEST(RecordReading, OptionalTexts) {
  // Everything a task writes from priority onward. It is a named string, so it is still alive
  // while the table's views are being read.
  const std::string tail = R"("priority":"","title":"","position":0,)" + std::string(kZeroTimes);
  run_cases({
      {"task", R"({"deadlineId": "a", "deadlineId": null})", kZeroTask},
      {"task", R"({"deadlineId": null, "deadlineId": "b"})",
       R"({"id":"","projectId":"","deadlineId":"b",)" + tail + "}"},
      {"task", R"({"deadlineId": ""})", R"({"id":"","projectId":"","deadlineId":"",)" + tail + "}"},
      {"task", R"({"deadlineId": null})", kZeroTask},
      {"reminder", R"({"contextType": "anything"})",
       R"({"id":"","contextType":"anything","message":"","triggerAt":"0001-01-01T00:00:00Z",)"
       R"("dismissed":false,"createdAt":"0001-01-01T00:00:00Z"})"},
      {"message", R"({"author": "", "author": "me"})",
       R"({"id":"","threadId":"","body":"","author":"me","createdAt":"0001-01-01T00:00:00Z"})"},
  });
}

// Merging is by top-level key alone. {"a":{"x":1}} followed by {"a":{"y":2}} gives {"a":{"y":2}},
// because the later value replaces the earlier one whole. Null between two maps discards what came
// before it, so only the keys after it survive.
TEST(RecordReading, MapsMergeAfterTheLastNullAndContentMapsKeepNullApartFromEmpty) {
  // A task writes attributes only when the map has entries, so the rows ending in null or {}
  // expect kZeroTask and never pass through this helper.
  const auto task_with = [](std::string_view attributes) {
    return R"({"id":"","projectId":"","priority":"","title":"","position":0,"attributes":)" +
           std::string(attributes) + "," + std::string(kZeroTimes) + "}";
  };
  // An actor writes the member in every case, which is how null and {} can be told apart in the
  // result.
  const auto actor_with = [](std::string_view attributes) {
    return R"({"id":"","projectId":"","name":"","lastName":"","attributes":)" +
           std::string(attributes) + "," + std::string(kZeroTimes) + "}";
  };
  // Map keys, unlike field names, are not folded: a and A are two entries. Output is sorted by
  // byte value, so capitals come first and b, a, B is written as B, a, b. A null inside a map is a
  // value in its own right: {"a":1,"a":null} ends as {"a":null}. Numbers are rewritten from their
  // value, 1.50 as 1.5 and 1e2 as 100.
  run_cases({
      {"task", R"({"attributes": {"a": 1}, "attributes": {"b": 2}})",
       task_with(R"({"a":1,"b":2})")},
      {"task", R"({"attributes": {"a": 1}, "attributes": null, "attributes": {"b": 2}})",
       task_with(R"({"b":2})")},
      {"task", R"({"attributes": {"a": {"x": 1}}, "attributes": {"a": {"y": 2}}})",
       task_with(R"({"a":{"y":2}})")},
      {"task", R"({"attributes": {"a": 1, "A": 2}})", task_with(R"({"A":2,"a":1})")},
      {"task", R"({"attributes": {"b": 1, "a": 2, "B": 3}})", task_with(R"({"B":3,"a":2,"b":1})")},
      {"task", R"({"attributes": {"a": 1, "a": null}})", task_with(R"({"a":null})")},
      {"task", R"({"attributes": {"k": 1, "k": {"x": 2}}})", task_with(R"({"k":{"x":2}})")},
      {"task", R"({"attributes": {"a": 1}, "attributes": null})", kZeroTask},
      {"task", R"({"attributes": {}})", kZeroTask},
      {"task", R"({"attributes": [1]})", "error: cannot read array into map"},
      {"task", R"({"attributes": {"n": 1.50, "m": 1e2, "o": [true, null, "x"]}})",
       task_with(R"({"m":100,"n":1.5,"o":[true,null,"x"]})")},
      {"actor", R"({"attributes": {"a": 1}, "attributes": null})", actor_with("null")},
      {"actor", R"({"attributes": {}})", actor_with("{}")},
      {"actor", R"({"attributes": null})", actor_with("null")},
      {"actor", R"({"attributes": null, "attributes": {"b": true}})", actor_with(R"({"b":true})")},
      {"actor", R"({"attributes": "x"})", "error: cannot read string into map"},
  });
}

// The last array fixes the length, but each element is merged from the elements at its index in
// earlier arrays. An array that is shorter does not erase the higher indexes, while an empty one
// clears them all.
TEST(RecordReading, ListsAreRebuiltElementByElement) {
  // Used just for lists that end with elements, since a task whose list ends empty or null omits
  // the member.
  const auto depends = [](std::string_view list) {
    return R"({"id":"","projectId":"","priority":"","dependsOn":)" + std::string(list) +
           R"(,"title":"","position":0,)" + std::string(kZeroTimes) + "}";
  };
  const auto checklist = [](std::string_view list) {
    return R"({"id":"","projectId":"","priority":"","title":"","position":0,"checklist":)" +
           std::string(list) + "," + std::string(kZeroTimes) + "}";
  };
  // A project writes sections even without elements, so null and [] remain distinct, unlike the
  // lists of a task.
  const auto sections = [](std::string_view list) {
    return R"({"id":"","name":"","sections":)" + std::string(list) + "," + std::string(kZeroTimes) +
           "}";
  };
  // In the first checklist row index 0 collects a with done true, then c, then d, and index 1
  // collects b with done true, then e. Both keep done true under their new ids, although the
  // middle array had a single item. The next row has [] in the middle, and the same final array
  // then gives done false twice. A null element with nothing before it becomes a zero item, not a
  // gap.
  run_cases({
      {"task", R"({"dependsOn": ["a","b"], "dependsOn": ["c"], "dependsOn": ["d",null]})",
       depends(R"(["d","b"])")},
      {"task", R"({"dependsOn": ["a"], "dependsOn": []})", kZeroTask},
      {"task", R"({"dependsOn": ["a"], "dependsOn": null})", kZeroTask},
      {"task", R"({"dependsOn": ["a", null]})", depends(R"(["a",""])")},
      {"task", R"({"dependsOn": [1]})", "error: cannot read number into string"},
      {"task", R"({"dependsOn": {}})", "error: cannot read object into slice"},
      {"project", R"({"sections": ["a"], "sections": null})", sections("null")},
      {"project", R"({"sections": ["a"], "sections": []})", sections("[]")},
      {"project", R"({"sections": ["x", "y"]})", sections(R"(["x","y"])")},
      {"task",
       R"({"checklist": [{"id":"a","done":true},{"id":"b","done":true}],)"
       R"( "checklist": [{"id":"c"}], "checklist": [{"id":"d"},{"id":"e"}]})",
       checklist(R"([{"id":"d","text":"","done":true},{"id":"e","text":"","done":true}])")},
      {"task",
       R"({"checklist": [{"id":"a","done":true},{"id":"b","done":true}],)"
       R"( "checklist": [], "checklist": [{"id":"d"},{"id":"e"}]})",
       checklist(R"([{"id":"d","text":"","done":false},{"id":"e","text":"","done":false}])")},
      {"task", R"({"checklist": [null]})", checklist(R"([{"id":"","text":"","done":false}])")},
      {"task", R"({"checklist": [{"id":"1","text":"a"}, null, {"id":"2"}]})",
       checklist(R"([{"id":"1","text":"a","done":false},{"id":"","text":"","done":false},)"
                 R"({"id":"2","text":"","done":false}])")},
      {"task", R"({"checklist": [{"id":"1","text":"a"}], "checklist": [{"done":true}]})",
       checklist(R"([{"id":"1","text":"a","done":true}])")},
      {"task", R"({"checklist": [{"id":"1"},{"id":"2"}], "checklist": [{"text":"x"}]})",
       checklist(R"([{"id":"1","text":"x","done":false}])")},
      {"task",
       R"({"checklist": [{"id":"1"},{"id":"2"}], "checklist": [], "checklist": [{"text":"x"}]})",
       checklist(R"([{"id":"","text":"x","done":false}])")},
      {"task",
       R"({"checklist": [{"id":"1"},{"id":"2"}], "checklist": [{"text":"x"}],)"
       R"( "checklist": [{"done":true},{"done":true}]})",
       checklist(R"([{"id":"1","text":"x","done":true},{"id":"2","text":"","done":true}])")},
      {"task", R"({"checklist": {}})", "error: cannot read object into slice"},
      {"topic", R"({"links": [1]})", "error: cannot read number into struct"},
      {"topic", R"({"links": [null]})",
       R"({"id":"","projectId":"","name":"","description":"","state":"","resolution":"",)" +
           std::string(kZeroTimes) +
           R"(,"links":[{"id":"","topicId":"","resourceId":"","resourceType":"",)"
           R"("resourceTitle":""}]})"},
  });
}

// A null node stays null in the list, whereas a null checklist item turns into a zero record. It
// also cuts off the history at its index: {"id":"x"}, then null, then {"type":"t"} yields a node
// with type t and an empty id, while without the null the id would have been kept.
TEST(RecordReading, NodeListsKeepAbsentEntriesInPlace) {
  // The extra text is placed after the times and must begin with its own comma, as the children
  // row does.
  const auto node = [](std::string_view id, std::string_view type, std::string_view extra) {
    return R"({"id":")" + std::string(id) + R"(","type":")" + std::string(type) +
           R"(","contextId":"","contextType":"","content":null,"position":0,)" +
           std::string(kZeroTimes) + std::string(extra) + "}";
  };
  // Takes the array with its brackets, because a null entry has to be written between the results
  // of the node helper.
  const auto page = [](const std::string& nodes) {
    return R"({"id":"","projectId":"","title":"","position":0,)" + std::string(kZeroTimes) +
           R"(,"nodes":)" + nodes + "}";
  };
  // The content rows keep null and {} apart, and sort the keys of a filled map, so b, a comes back
  // as a, b. For the optional texts, a null parentId vanishes while an empty actorId is written.
  // Children follow the same null rule as the nodes of a page.
  run_cases({
      {"wiki", R"({"nodes": [{"id":"one"}, null]})", page("[" + node("one", "", "") + ",null]")},
      {"wiki", R"({"nodes": [{"id":"a"}, null, {"id":"b"}]})",
       page("[" + node("a", "", "") + ",null," + node("b", "", "") + "]")},
      {"wiki", R"({"nodes": [{"id":"one"}], "nodes": [null]})", page("[null]")},
      {"wiki", R"({"nodes": [{"id":"one"}], "nodes": [{"type":"t"}]})",
       page("[" + node("one", "t", "") + "]")},
      {"wiki", R"({"nodes": [null], "nodes": [{"type":"t"}]})",
       page("[" + node("", "t", "") + "]")},
      {"wiki", R"({"nodes": [{"id":"x"}], "nodes": [null], "nodes": [{"type":"t"}]})",
       page("[" + node("", "t", "") + "]")},
      {"wiki", R"({"nodes": [], "nodes": null})",
       R"({"id":"","projectId":"","title":"","position":0,)" + std::string(kZeroTimes) + "}"},
      {"node", R"({"id":"p","children": [null, {"id": "b"}]})",
       node("p", "", ",\"children\":[null," + node("b", "", "") + "]")},
      {"node", R"({"content": null})", node("", "", "")},
      {"node", R"({"content": {}})",
       R"({"id":"","type":"","contextId":"","contextType":"","content":{},"position":0,)" +
           std::string(kZeroTimes) + "}"},
      {"node", R"({"content": {"b":1,"a":[true,null,"x"]}})",
       R"({"id":"","type":"","contextId":"","contextType":"","content":{"a":[true,null,"x"],"b":1},)"
       R"("position":0,)" +
           std::string(kZeroTimes) + "}"},
      {"node", R"({"parentId": null, "actorId": ""})",
       R"({"id":"","type":"","contextId":"","contextType":"","content":null,"position":0,)"
       R"("actorId":"",)" +
           std::string(kZeroTimes) + "}"},
      {"wiki", R"({"nodes": [5]})", "error: cannot read number into struct"},
      {"wiki", R"({"nodes": {"id": "x"}})", "error: cannot read object into slice"},
  });
}

TEST(RecordReading, RawJsonKeepsTheTextOfItsLastOccurrence) {
  // The argument brings its own key and trailing comma, because the member stands in the middle of
  // the record.
  const auto topic = [](std::string_view description_nodes) {
    return R"({"id":"","projectId":"","name":"","description":"",)" +
           std::string(description_nodes) + R"("state":"","resolution":"",)" +
           std::string(kZeroTimes) + "}";
  };
  // Here null is text like any other: it replaces an earlier [1] and is written as null, whereas a
  // topic that never had the member omits it. 1e999 passes because no conversion to a double is
  // attempted, though the same number in an attributes map fails the read.
  run_cases({
      {"topic", R"({"descriptionNodes": [ 1, 2 ]})", topic(R"("descriptionNodes":[1,2],)")},
      {"topic", R"({"descriptionNodes": null})", topic(R"("descriptionNodes":null,)")},
      {"topic", R"({"descriptionNodes": [1], "descriptionNodes": null})",
       topic(R"("descriptionNodes":null,)")},
      {"topic", R"({"descriptionNodes": {"b" : "\u0041", "a": 1.50}})",
       topic(R"("descriptionNodes":{"b":"\u0041","a":1.50},)")},
      {"topic", R"({"descriptionNodes": 1e999})", topic(R"("descriptionNodes":1e999,)")},
  });
}

// Calls parse_go_any directly, since a free value is not one of the record kinds. A repeated key
// replaces the whole value at any depth: b is first {"x":1}, then {"y":null}, and x does not
// survive.
TEST(RecordReading, FreeValueTextsReadAnyKindAtTheTop) {
  // Each row is the input and then the expected text. All of them are literals, which last for the
  // whole program, so this table can be a named array where the others cannot.
  const std::string_view cases[][2] = {
      {R"({"a": 1, "a": 2})", R"({"a":2})"},
      {R"({"b": {"x": 1}, "a": [1.0, "\u00e9"], "b": {"y": null}})",
       "{\"a\":[1,\"\xC3\xA9\"],\"b\":{\"y\":null}}"},
      {"null", "null"},
      {" -0.5e1 ", "-5"},
      {R"("x")", R"("x")"},
      {"[1e999, 2e999]", "error: cannot read number 2e999 into float64"},
      {R"({"a": 1e999, "a": 1})", "error: cannot read number 1e999 into float64"},
      {"1 2", "error: invalid JSON at byte 2: text after the top-level value"},
  };
  for (const auto& c : cases) {
    auto value = value::parse_go_any(c[0]);
    std::string shown;
    // The value must be tested before it is dereferenced for the writer in the next branch, which
    // appends its output to shown.
    if (!value) {
      shown = "error: " + gocompat::json::to_string(value.error());
    } else if (auto written = gocompat::json::append_go_any(shown, *value); !written) {
      // Assigning, not appending, discards whatever the writer may have put into shown before it
      // failed.
      shown = "write error";
    }
    EXPECT_EQ(shown, c[1]) << c[0];
  }
}

}  // namespace
}  // namespace store::codec
