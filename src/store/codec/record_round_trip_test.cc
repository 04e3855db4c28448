// Stored files read and written back: a file in its stored form, read and written again,
// comes out byte for byte the same, for every record kind and for the values whose absent,
// empty and present forms differ.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "json/error.h"
#include "store/codec/record_echo.h"

namespace store::codec {
namespace {

// One case of the round trip. Both members are views of string literals, which live as long as the
// program, so the table owns nothing and a case may be copied freely.
struct StoredFile {
  // The name handed to echo_record to pick the record type. It need not be unique: "project" and
  // "actor" each come three times with different contents, so a failure that prints only the kind
  // does not say which entry failed.
  std::string_view kind;
  std::string_view text;
};

// The entries set neighbouring forms of one field against each other. Project sections appear as
// [], null and a filled list, and actor attributes as {}, null and a filled map. Task t1 keeps an
// empty deadlineId, while t2 has no such key and shows the smallest task. Null entries inside node
// lists must keep their place. Times carry one or nine fraction digits and offsets such as -05:30
// that must not be turned into UTC. The standup's day, 2024-02-30, is no calendar date and still
// has to come back as it stands.
const StoredFile kStoredFiles[] = {
    {"task", R"json({
  "id": "t1",
  "projectId": "p1",
  "deadlineId": "",
  "nodeId": "n1",
  "contextId": "c1",
  "contextType": "wiki",
  "groupId": "g1",
  "statusId": "s1",
  "priority": "high",
  "dependsOn": [
    "t0",
    ""
  ],
  "title": "Say \"hi\" \u003cnow\u003e \u0026 tab\t\u2028 é",
  "position": 1536.5,
  "checklist": [
    {
      "id": "c1",
      "text": "first",
      "done": true
    },
    {
      "id": "",
      "text": "",
      "done": false
    }
  ],
  "startedAt": "2024-01-01T09:30:00+02:00",
  "doneAt": "2024-01-02T10:00:00.123456789Z",
  "attributes": {
    "B": null,
    "a": [
      1,
      true,
      "x",
      {},
      []
    ],
    "b": {
      "m": -2,
      "n": 0.25
    }
  },
  "nodes": [
    null,
    {
      "id": "n1",
      "type": "urn:qd:node:text",
      "parentId": "",
      "contextId": "ctx",
      "contextType": "task",
      "content": {},
      "position": -3,
      "actorId": "a1",
      "createdAt": "2024-01-01T00:00:00Z",
      "updatedAt": "2024-01-01T00:00:00Z",
      "children": [
        {
          "id": "n2",
          "type": "urn:qd:node:text",
          "contextId": "ctx",
          "contextType": "wiki",
          "content": {
            "marks": [],
            "text": "hi"
          },
          "position": 2,
          "createdAt": "2024-01-01T00:00:00Z",
          "updatedAt": "2024-01-01T00:00:00Z"
        }
      ]
    }
  ],
  "createdAt": "0001-01-01T00:00:00Z",
  "updatedAt": "2024-03-04T05:06:07.5-05:30"
})json"},
    {"task", R"json({
  "id": "t2",
  "projectId": "",
  "priority": "",
  "title": "",
  "position": 0,
  "createdAt": "0001-01-01T00:00:00Z",
  "updatedAt": "0001-01-01T00:00:00Z"
})json"},
    {"project", R"json({
  "id": "p1",
  "name": "Home",
  "imageDataUrl": "data:image/png;base64,iVBORw0KGgo=",
  "deadlineId": "d1",
  "sections": [],
  "nodes": [
    {
      "id": "h1",
      "type": "urn:qd:node:text",
      "contextId": "ctx",
      "contextType": "wiki",
      "content": null,
      "position": 0,
      "createdAt": "2024-01-01T00:00:00Z",
      "updatedAt": "2024-01-01T00:00:00Z"
    }
  ],
  "createdAt": "2024-01-01T00:00:00Z",
  "updatedAt": "2024-01-01T00:00:00Z"
})json"},
    {"project", R"json({
  "id": "p2",
  "name": "",
  "sections": null,
  "createdAt": "2024-01-01T00:00:00Z",
  "updatedAt": "2024-01-01T00:00:00Z"
})json"},
    {"project", R"json({
  "id": "p3",
  "name": "x",
  "sections": [
    "wiki",
    "tasks"
  ],
  "createdAt": "2024-01-01T00:00:00Z",
  "updatedAt": "2024-01-01T00:00:00Z"
})json"},
    {"actor", R"json({
  "id": "a1",
  "projectId": "p1",
  "name": "Ann",
  "lastName": "Lee",
  "attributes": {},
  "createdAt": "2024-01-01T00:00:00Z",
  "updatedAt": "2024-01-01T00:00:00Z"
})json"},
    {"actor", R"json({
  "id": "a2",
  "projectId": "p1",
  "name": "Bo",
  "lastName": "",
  "attributes": null,
  "createdAt": "2024-01-01T00:00:00Z",
  "updatedAt": "2024-01-01T00:00:00Z"
})json"},
    {"actor", R"json({
  "id": "a3",
  "projectId": "p1",
  "name": "Cy",
  "lastName": "D",
  "attributes": {
    "email": "c@d.e",
    "tags": [
      "x"
    ]
  },
  "createdAt": "2024-01-01T00:00:00Z",
  "updatedAt": "2024-01-01T00:00:00Z"
})json"},
    {"wiki", R"json({
  "id": "w1",
  "projectId": "p1",
  "parentPageId": "w0",
  "title": "Page",
  "position": 3,
  "createdAt": "2024-01-01T00:00:00Z",
  "updatedAt": "2024-01-01T00:00:00Z",
  "nodes": [
    {
      "id": "a",
      "type": "urn:qd:node:text",
      "contextId": "ctx",
      "contextType": "wiki",
      "content": null,
      "position": 0,
      "createdAt": "2024-01-01T00:00:00Z",
      "updatedAt": "2024-01-01T00:00:00Z"
    },
    null,
    {
      "id": "b",
      "type": "urn:qd:node:text",
      "contextId": "ctx",
      "contextType": "wiki",
      "content": null,
      "position": 0,
      "createdAt": "2024-01-01T00:00:00Z",
      "updatedAt": "2024-05-06T07:08:09.000000001+14:00"
    }
  ]
})json"},
    {"meeting", R"json({
  "id": "m1",
  "projectId": "p1",
  "title": "Weekly",
  "date": "2024-06-01T00:00:00Z",
  "createdAt": "2024-01-01T00:00:00Z",
  "updatedAt": "2024-01-01T00:00:00Z",
  "nodes": [
    {
      "id": "m",
      "type": "urn:qd:node:text",
      "contextId": "ctx",
      "contextType": "meeting",
      "content": null,
      "position": 0,
      "createdAt": "2024-01-01T00:00:00Z",
      "updatedAt": "2024-01-01T00:00:00Z"
    }
  ]
})json"},
    {"standup", R"json({
  "id": "s1",
  "projectId": "p1",
  "day": "2024-02-30",
  "nodes": [
    {
      "id": "s",
      "type": "urn:qd:node:text",
      "contextId": "ctx",
      "contextType": "standup",
      "content": null,
      "position": 0,
      "createdAt": "2024-01-01T00:00:00Z",
      "updatedAt": "2024-01-01T00:00:00Z"
    }
  ],
  "createdAt": "2024-01-01T00:00:00Z",
  "updatedAt": "2024-01-01T00:00:00Z"
})json"},
    {"topic", R"json({
  "id": "tp",
  "projectId": "p1",
  "name": "Topic",
  "description": "plain",
  "descriptionNodes": [
    {
      "type": "p",
      "content": []
    }
  ],
  "state": "open",
  "resolution": "",
  "nodes": [
    {
      "id": "x",
      "type": "urn:qd:node:text",
      "contextId": "ctx",
      "contextType": "topic",
      "content": null,
      "position": 0,
      "createdAt": "2024-01-01T00:00:00Z",
      "updatedAt": "2024-01-01T00:00:00Z"
    }
  ],
  "createdAt": "2024-01-01T00:00:00Z",
  "updatedAt": "2024-01-01T00:00:00Z",
  "links": [
    {
      "id": "l1",
      "topicId": "tp",
      "resourceId": "w1",
      "resourceType": "wiki",
      "resourceTitle": "Page"
    }
  ]
})json"},
    {"thread", R"json({
  "id": "th",
  "topicId": "tp",
  "name": "Talk",
  "createdAt": "2024-01-01T00:00:00Z"
})json"},
    {"message", R"json({
  "id": "ms",
  "threadId": "th",
  "body": "line one\nline two",
  "author": "me",
  "createdAt": "2024-01-01T00:00:00Z"
})json"},
    {"message", R"json({
  "id": "ms2",
  "threadId": "th",
  "body": "",
  "createdAt": "2024-01-01T00:00:00Z"
})json"},
    {"deadline", R"json({
  "id": "d1",
  "projectId": "p1",
  "name": "Launch",
  "date": "2024-12-31T23:59:59-08:00",
  "description": "",
  "done": false,
  "createdAt": "2024-01-01T00:00:00Z"
})json"},
    {"reminder", R"json({
  "id": "r1",
  "projectId": "p1",
  "nodeId": "n1",
  "contextId": "w1",
  "contextType": "wiki",
  "message": "look",
  "triggerAt": "2024-01-01T00:00:00Z",
  "dismissed": true,
  "createdAt": "2024-01-01T00:00:00Z"
})json"},
    {"reminder", R"json({
  "id": "r2",
  "message": "",
  "triggerAt": "0001-01-01T00:00:00Z",
  "dismissed": false,
  "createdAt": "0001-01-01T00:00:00Z"
})json"},
    {"status", R"json({
  "id": "st",
  "name": "Review"
})json"},
    {"taskgroup", R"json({
  "id": "g1",
  "projectId": "p1",
  "name": "Later"
})json"},
};

// Comparing bytes instead of parsed values makes a change in key order, escaping, spacing or
// number text fail here, even where the JSON would mean the same.
TEST(RecordRoundTrip, StoredFilesWriteBackByteForByte) {
  // The two ASSERT checks leave the whole test at the first file that cannot be echoed, so later
  // entries are then not tried. A mere difference in text is recorded and the loop goes on.
  for (const auto& file : kStoredFiles) {
    // The indented form is asked for because the table holds whole file contents, not compact
    // JSON.
    auto echoed = echo_record(file.kind, file.text, EchoForm::Indented);
    // The result has two layers. The outer one carries no error to print, so the kind is the only
    // hint given; it must be checked before the inner one is touched.
    ASSERT_TRUE(echoed.has_value()) << file.kind;
    // The inner layer holds either the text or a JsonError, whose wording is added to the failure.
    ASSERT_TRUE(echoed->has_value()) << gocompat::json::to_string(echoed->error());
    // The first star opens the outer layer, the second the inner one, which leaves the text
    // itself.
    EXPECT_EQ(**echoed, file.text);
  }
}

// In the first case NAME and ID match name and id without regard to case, extra is dropped, and
// the missing projectId is written as an empty string. In the second, a raw é and an escaped one
// both come back raw. In the task, 1.50e1 becomes 15 and the empty attributes vanish, although an
// actor keeps its empty attributes as {}: omission is decided per record kind and field.
TEST(RecordRoundTrip, ReadingNormalisesWhatTheWriterWouldNotWrite) {
  // Each case: a file as someone else may have left it, and the stored form it is written back
  // in. Undeclared keys disappear, keys return to their own spelling and order, null optionals
  // and empty lists and maps are left out, numbers take their shortest text.
  const std::string_view cases[][3] = {
      {"taskgroup", R"({"NAME": "n", "extra": [1], "ID": "g"})",
       "{\n  \"id\": \"g\",\n  \"projectId\": \"\",\n  \"name\": \"n\"\n}"},
      {"status", "{\"name\":\"a\u00e9\\u00e9\",\"id\":\"s\"}",
       "{\n  \"id\": \"s\",\n  \"name\": \"a\u00e9\u00e9\"\n}"},
      {"message", R"({"author": null, "body": "<b>"})",
       "{\n  \"id\": \"\",\n  \"threadId\": \"\",\n  \"body\": \"\\u003cb\\u003e\",\n"
       "  \"createdAt\": \"0001-01-01T00:00:00Z\"\n}"},
      {"task", R"({"position": 1.50e1, "dependsOn": [], "attributes": {}, "groupId": null})",
       "{\n  \"id\": \"\",\n  \"projectId\": \"\",\n  \"priority\": \"\",\n  \"title\": \"\",\n"
       "  \"position\": 15,\n  \"createdAt\": \"0001-01-01T00:00:00Z\",\n"
       "  \"updatedAt\": \"0001-01-01T00:00:00Z\"\n}"},
  };
  // Each row is kind, input and expected text, in that order.
  for (const auto& c : cases) {
    auto echoed = echo_record(c[0], c[1], EchoForm::Indented);
    // The && stops at an empty outer layer, so the inner one is read only when it exists. The
    // input is printed because it identifies the row better than its kind.
    ASSERT_TRUE(echoed.has_value() && echoed->has_value()) << c[1];
    EXPECT_EQ(**echoed, c[2]) << c[1];
  }
}

}  // namespace
}  // namespace store::codec
