/*
 * Pins down the exact results and error texts of reading the request and the content map, along
 * with the payload parsing and value descriptions they rest on. Most tests walk a table of JSON
 * texts: each is parsed into a Payload, passed to from_arg under a key and a command name, and
 * compared with a whole record or a whole message. Because messages are compared in full, any
 * change of wording, field order or number formatting shows up here. The last tests call
 * Payload::parse and describe_value directly.
 */
#include "dto/content_arguments.h"

#include <gtest/gtest.h>

namespace dto::content {
namespace {

namespace json = gocompat::json;

// For texts that have to parse; tests of refused texts call Payload::parse themselves.
Payload parsed(std::string text) {
  auto payload = Payload::parse(std::move(text));
  EXPECT_TRUE(payload.has_value());
  return std::move(*payload);
}

// Takes the whole payload text, not just the request, so that a test can also leave out or
// misspell the "req" key.
std::expected<CreateNodeRequestDto, std::string> read_req(const std::string& payload_text) {
  Payload payload = parsed(payload_text);
  return CreateNodeRequestDto::from_arg(
      {.command = "create_node", .key = "req", .payload = payload});
}

// Wraps the request in {"req":...} and goes through from_arg, so the error returned carries
// kPrefix as well as the cause.
std::string req_error(const std::string& req_json) {
  auto read = read_req("{\"req\":" + req_json + "}");
  EXPECT_FALSE(read.has_value()) << req_json;
  // Calling error() on a result that holds a value is undefined, so an unexpected success yields a
  // plain string and the caller's comparison still runs.
  return read ? std::string() : read.error();
}

// As this is a plain pointer, it can't be added to a string literal; the tests below convert it to
// std::string first unless the other operand already is one.
constexpr const char* kPrefix = "invalid args `req` for command `create_node`: ";

TEST(CreateNodeRequest, ObjectAndArrayFormsRead) {
  // Content is left at its default here and filled in for each case below.
  const CreateNodeRequestDto base{.node_type = "urn:qd:node:paragraph",
                                  .parent_id = "",
                                  .context_id = "w1",
                                  .context_type = "wiki",
                                  .position = -1};
  // The closing brace is missing on purpose: each case either closes the object at once or appends
  // more members first.
  const char* kHead =
      R"({"type":"urn:qd:node:paragraph","parentId":"","contextId":"w1","contextType":"wiki","position":-1)";
  json::GoAnyMap one;
  one.emplace("a", json::GoAny(1.0));
  // A missing content and a null one give no map, while {} gives a present, empty map. The fourth
  // case adds an unknown key "foo" with a nested value, which must not disturb the result. The
  // last two cases give the same records in array form, with content as the fifth element.
  const struct {
    std::string req;
    json::ContentMap content;
  } cases[] = {
      {std::string(kHead) + "}", std::nullopt},
      {std::string(kHead) + ",\"content\":null}", std::nullopt},
      {std::string(kHead) + ",\"content\":{}}", json::GoAnyMap{}},
      {std::string(kHead) + ",\"content\":{\"a\":1},\"foo\":[1,{\"x\":tru"
                            "e}]}",
       one},
      {R"(["urn:qd:node:paragraph","","w1","wiki",null,-1])", std::nullopt},
      {R"(["urn:qd:node:paragraph","","w1","wiki",{"a":1},-1])", one},
  };
  for (const auto& c : cases) {
    auto read = read_req("{\"req\":" + c.req + "}");
    ASSERT_TRUE(read.has_value()) << c.req << ": " << read.error();
    CreateNodeRequestDto want = base;
    want.content = c.content;
    EXPECT_EQ(*read, want) << c.req;
  }
}

// Both ends of the range must come through digit for digit. A detour through a double would turn
// 9223372036854775807 into 9223372036854775808, which no longer fits; the first value past the top
// is tested in FailureTexts.
TEST(CreateNodeRequest, PositionTakesAnySigned64BitInteger) {
  const struct {
    const char* position;
    std::int64_t value;
  } cases[] = {{"9223372036854775807", INT64_MAX}, {"-9223372036854775808", INT64_MIN}, {"0", 0}};
  for (const auto& c : cases) {
    auto read = read_req(
        std::string(
            R"({"req":{"type":"t","parentId":"p","contextId":"c","contextType":"task","position":)") +
        c.position + "}}");
    ASSERT_TRUE(read.has_value()) << c.position;
    EXPECT_EQ(read->position, c.value);
  }
}

// The table covers missing fields, wrong positions, wrong types of other fields, array lengths and
// requests that are neither object nor array. For {} five fields are missing, but "type" is named
// because it is field 0. The value 9223372036854775808 still fits an unsigned 64-bit integer and
// gives "invalid value", whereas 18446744073709551616 does not, becomes a double and gives
// "invalid type".
TEST(CreateNodeRequest, FailureTexts) {
  const struct {
    std::string req;
    std::string cause;
  } cases[] = {
      {"{}", "missing field `type`"},
      {R"({"parentId":"","contextId":"c","contextType":"wiki"})", "missing field `type`"},
      {R"({"type":"t","parentId":"","contextId":"c","contextType":"wiki"})",
       "missing field `position`"},
      {R"({"type":"t","contextId":"c","contextType":"wiki","position":1})",
       "missing field `parentId`"},
      {R"({"type":"t","parentId":"","contextId":"c","contextType":"wiki","position":1.5})",
       "invalid type: floating point `1.5`, expected i64"},
      {R"({"type":"t","parentId":"","contextId":"c","contextType":"wiki","position":1.0})",
       "invalid type: floating point `1.0`, expected i64"},
      {R"({"type":"t","parentId":"","contextId":"c","contextType":"wiki","position":2e3})",
       "invalid type: floating point `2000.0`, expected i64"},
      {R"({"type":"t","parentId":"","contextId":"c","contextType":"wiki","position":-0})",
       "invalid type: floating point `-0.0`, expected i64"},
      {R"({"type":"t","parentId":"","contextId":"c","contextType":"wiki","position":"1"})",
       "invalid type: string \"1\", expected i64"},
      {R"({"type":"t","parentId":"","contextId":"c","contextType":"wiki","position":9223372036854775808})",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"type":"t","parentId":"","contextId":"c","contextType":"wiki","position":18446744073709551616})",
       "invalid type: floating point `18446744073709552000.0`, expected i64"},
      {R"({"type":"t","parentId":"","contextId":"c","contextType":"wiki","position":null})",
       "invalid type: null, expected i64"},
      // "position" sorts before "type": its error wins.
      {R"({"type":5,"parentId":"","contextId":"c","contextType":"wiki","position":true})",
       "invalid type: boolean `true`, expected i64"},
      {R"({"type":5,"parentId":"","contextId":"c","contextType":"wiki","position":1})",
       "invalid type: integer `5`, expected a string"},
      {R"({"type":"t","parentId":null,"contextId":"c","contextType":"wiki","position":1})",
       "invalid type: null, expected a string"},
      {R"({"type":"t","parentId":"","contextId":"c","contextType":"wiki","position":1,"content":[]})",
       "invalid type: sequence, expected a map"},
      {R"({"type":"t","parentId":"","contextId":"c","contextType":"wiki","position":1,"content":"x\ty"})",
       "invalid type: string \"x\\ty\", expected a map"},
      {R"(["t","","c","wiki",null])",
       "invalid length 5, expected struct CreateNodeRequestDto with 6 elements"},
      {R"([])", "invalid length 0, expected struct CreateNodeRequestDto with 6 elements"},
      {R"(["t","","c","wiki",null,1,7])", "invalid length 7, expected fewer elements in array"},
      {R"([1])", "invalid type: integer `1`, expected a string"},
      {R"(["t","","c","wiki",{},-1.5])", "invalid type: floating point `-1.5`, expected i64"},
      {R"("req")", "invalid type: string \"req\", expected struct CreateNodeRequestDto"},
      {R"(null)", "invalid type: null, expected struct CreateNodeRequestDto"},
      {R"(12)", "invalid type: integer `12`, expected struct CreateNodeRequestDto"},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, and the streamed request tells which row
  // failed.
  for (const auto& c : cases)
    EXPECT_EQ(req_error(c.req), kPrefix + c.cause) << c.req;
}

// The first "type" is a number, which would fail if it were read, so success shows that only the
// last value is examined.
TEST(CreateNodeRequest, RepeatedKeyCountsItsLastValue) {
  auto read = read_req(
      R"({"req":{"type":1,"type":"t","parentId":"","contextId":"c","contextType":"wiki","position":2}})");
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(read->node_type, "t");
}

TEST(CreateNodeRequest, MissingKeyNonObjectPayloadAndBytes) {
  EXPECT_EQ(read_req("{}").error(),
            std::string(kPrefix) + "command create_node missing required key req");
  // An array payload has no keys, so the lookup fails just as it does for an empty object.
  EXPECT_EQ(read_req("[1]").error(),
            std::string(kPrefix) + "command create_node missing required key req");
  // Keys match exactly after unescaping, case included.
  EXPECT_EQ(read_req(R"({"re\u0071":[]})").error(),
            std::string(kPrefix) +
                "invalid length 0, expected struct CreateNodeRequestDto with 6 elements");
  EXPECT_EQ(read_req(R"({"Req":{}})").error(),
            std::string(kPrefix) + "command create_node missing required key req");
  // The byte payload is recognised before the key is looked up, so the text speaks of bytes and
  // not of a missing key.
  Payload bytes = Payload::bytes({1, 2});
  EXPECT_EQ(
      CreateNodeRequestDto::from_arg({.command = "create_node", .key = "req", .payload = bytes})
          .error(),
      std::string(kPrefix) +
          "command create_node expected a value for key req but the IPC call used a bytes "
          "payload");
}

// Unlike the request, a content argument may be missing, so {} and even the payload [] succeed
// with no map. The duplicate key shows the last value winning inside a content map too:
// {"a":5,"a":1} equals the map holding 1.
TEST(ContentArgument, AbsentNullEmptyAndMapsAreKeptApart) {
  json::GoAnyMap one;
  one.emplace("a", json::GoAny(1.0));
  json::GoAnyMap nested;
  // Integers in the JSON are expected as doubles at any depth, hence 3.0 for the 3 inside the
  // array.
  nested.emplace("k", json::GoAny(json::GoAnyArray{json::GoAny(3.0), json::GoAny("s")}));
  const struct {
    const char* payload;
    json::ContentMap want;
  } cases[] = {
      {R"({})", std::nullopt},
      {R"({"attributes":null})", std::nullopt},
      {R"({"attributes":{}})", json::GoAnyMap{}},
      {R"({"attributes":{"a":1}})", one},
      {R"({"attributes":{"k":[3,"s"]}})", nested},
      {R"({"attributes":{"a":5,"a":1}})", one},
      {R"([])", std::nullopt},
  };
  for (const auto& c : cases) {
    Payload payload = parsed(c.payload);
    auto read = ContentDto::from_arg(
        {.command = "set_task_attributes", .key = "attributes", .payload = payload});
    ASSERT_TRUE(read.has_value()) << c.payload;
    EXPECT_EQ(read->map, c.want) << c.payload;
  }
}

// Null is not in this table because it counts as absent; the other non-object kinds must fail.
TEST(ContentArgument, OtherKindsAndBytesFailWrapped) {
  const struct {
    const char* payload;
    const char* cause;
  } cases[] = {
      {R"({"content":[]})", "invalid type: sequence, expected a map"},
      {R"({"content":"x"})", "invalid type: string \"x\", expected a map"},
      {R"({"content":3})", "invalid type: integer `3`, expected a map"},
      {R"({"content":-3})", "invalid type: integer `-3`, expected a map"},
      {R"({"content":false})", "invalid type: boolean `false`, expected a map"},
  };
  for (const auto& c : cases) {
    Payload payload = parsed(c.payload);
    auto read = ContentDto::from_arg(
        {.command = "update_node_content", .key = "content", .payload = payload});
    ASSERT_FALSE(read.has_value()) << c.payload;
    EXPECT_EQ(read.error(),
              std::string("invalid args `content` for command `update_node_content`: ") + c.cause);
  }
  // Even a byte payload without any bytes is an error and is not taken for an absent argument.
  Payload bytes = Payload::bytes({});
  EXPECT_EQ(
      ContentDto::from_arg({.command = "update_actor", .key = "attributes", .payload = bytes})
          .error(),
      "invalid args `attributes` for command `update_actor`: command update_actor expected a value "
      "for key attributes but the IPC call used a bytes payload");
}

TEST(Payload, RefusesTextsThatNoCommandCanBeHanded) {
  // Both 1e400 and -1e999 lie outside the range of a double, whose largest value is about 1.8e308.
  // They are refused while parsing, also when nested in an array, so no reader gets to see them.
  for (const char* text : {"{", R"({"a":1e400})", R"({"a":[-1e999]})", ""})
    EXPECT_FALSE(Payload::parse(text).has_value()) << text;
}

TEST(Payload, NestedDeeperThanTheReaderTakesIsRefusedNamingTheLimit) {
  // The payload object is the first level; its content takes the rest.
  const auto with_content = [](std::size_t levels) {
    // With levels = 2 this builds {"content":[[]]}, which is three levels deep counting the
    // object.
    return R"({"content":)" + std::string(levels, '[') + std::string(levels, ']') + "}";
  };
  // One object plus kMaxNesting - 1 arrays is exactly the limit and still passes.
  EXPECT_TRUE(Payload::parse(with_content(json::kMaxNesting - 1)).has_value());
  // The first count exceeds the limit by a single level, the second by far; both must give the
  // same message.
  for (std::size_t levels : {json::kMaxNesting, 3 * json::kMaxNesting}) {
    auto refused = Payload::parse(with_content(levels));
    ASSERT_FALSE(refused.has_value()) << levels;
    EXPECT_EQ(json::to_string(refused.error()),
              "arguments are nested too deeply: a call holds at most 10000 levels");
  }
}

// These descriptions are the same wording that follows "invalid type:" in the error texts above,
// so a change here alters those messages too.
TEST(ValueDescription, NamesKindAndValue) {
  // The largest unsigned and the smallest signed 64-bit integers keep their digits. One step below
  // the latter, -9223372036854775809 becomes a double and shows rounded digits. Floats are written
  // without an exponent, so 1e-7 appears as 0.0000001. In strings, quotes, backslashes and control
  // characters are escaped, while é stays as it is.
  const struct {
    const char* json;
    const char* described;
  } cases[] = {
      {"null", "null"},
      {"true", "boolean `true`"},
      {"18446744073709551615", "integer `18446744073709551615`"},
      {"-9223372036854775808", "integer `-9223372036854775808`"},
      {"-9223372036854775809", "floating point `-9223372036854776000.0`"},
      {"1e-7", "floating point `0.0000001`"},
      {"2.5", "floating point `2.5`"},
      {R"("a\"b\\c\n\u0001é")", R"(string "a\"b\\c\n\u{1}é")"},
      {"[1]", "sequence"},
      {"{}", "map"},
  };
  for (const auto& c : cases) {
    Payload payload = parsed(c.json);
    EXPECT_EQ(describe_value(payload.root()), c.described) << c.json;
  }
}

}  // namespace
}  // namespace dto::content
