/*
 * Pins down the scanner's visible contract by running texts through scan() and comparing either
 * the outcome string or the resulting tree. The table-driven cases reduce each result to "ok" or
 * the exact error message, so wording and byte offsets are both fixed here. Other tests keep the
 * tree and follow its nodes, whose spans view the input text, so that text must stay alive while
 * they are read. The depth cases scan, walk and drop their trees on a deliberately small thread
 * stack, so recursion in any of those steps would show up as an overflow.
 */
#include "json/scanner.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <string>

namespace gocompat::json {
namespace {

using scan::scan;

// Folds both outcomes into one string, so a table row needs only a single comparison. The tree, if
// there was one, is dropped on return.
std::string error_text(std::string_view input) {
  auto r = scan(input);
  if (r)
    return "ok";
  return to_string(r.error());
}

// Offsets follow two conventions. A missing value, digit or key is reported at the offending byte:
// in "[1,]" the bracket at index 3 gives 3. A wrong separator or a bad byte inside a string counts
// as already read: in "[1 2]" the 2 at index 3 gives 4. Truncated separators and strings report
// the input's length, and a bad literal reports where its word starts.
TEST(Scan, SyntaxErrorsCarryReasonAndOffset) {
  const struct {
    // Built from a plain literal, so it would end at the first NUL. Inputs holding NUL bytes need
    // the constructor with an explicit length, as the last test uses.
    std::string in;
    std::string want;
  } cases[] = {
      {"", "invalid JSON at byte 0: expected a value"},
      {"   ", "invalid JSON at byte 3: expected a value"},
      {"[1,]", "invalid JSON at byte 3: expected a value"},
      {"[1 2]", "invalid JSON at byte 4: expected , or ] in array"},
      {"[1", "invalid JSON at byte 2: expected , or ] in array"},
      {"[1 ", "invalid JSON at byte 3: expected , or ] in array"},
      {"[", "invalid JSON at byte 1: expected a value"},
      {"[,", "invalid JSON at byte 1: expected a value"},
      {"{\"a\" 1}", "invalid JSON at byte 6: expected : after a key"},
      {"{\"a\"", "invalid JSON at byte 4: expected : after a key"},
      {"{1:2}", "invalid JSON at byte 1: expected a string key"},
      {"{", "invalid JSON at byte 1: expected a string key"},
      {"{\"a\":1,}", "invalid JSON at byte 7: expected a string key"},
      {"{\"a\":1 \"b\"}", "invalid JSON at byte 8: expected , or } in object"},
      {"{\"a\":1", "invalid JSON at byte 6: expected , or } in object"},
      {"{\"a\":}", "invalid JSON at byte 5: expected a value"},
      {"01", "invalid JSON at byte 1: text after the top-level value"},
      {"-", "invalid JSON at byte 1: expected a digit"},
      {"-a", "invalid JSON at byte 1: expected a digit"},
      {"1.", "invalid JSON at byte 2: expected a digit"},
      {"1.e5", "invalid JSON at byte 2: expected a digit"},
      {"1e+", "invalid JSON at byte 3: expected a digit"},
      {"1e", "invalid JSON at byte 2: expected a digit"},
      {"+1", "invalid JSON at byte 0: expected a value"},
      {".5", "invalid JSON at byte 0: expected a value"},
      {"nul", "invalid JSON at byte 0: invalid literal"},
      {"[tru]", "invalid JSON at byte 1: invalid literal"},
      {"fals", "invalid JSON at byte 0: invalid literal"},
      {"nULL", "invalid JSON at byte 0: invalid literal"},
      {"truex", "invalid JSON at byte 4: text after the top-level value"},
      {"1 2", "invalid JSON at byte 2: text after the top-level value"},
      {"{} {}", "invalid JSON at byte 3: text after the top-level value"},
      {"\"ab\tc\"", "invalid JSON at byte 4: control character in string"},
      {"\"\x01\"", "invalid JSON at byte 2: control character in string"},
      {"\"", "invalid JSON at byte 1: unterminated string"},
      {"\"abc", "invalid JSON at byte 4: unterminated string"},
      {"\"a\\", "invalid JSON at byte 3: invalid escape"},
      {"\"a\\x\"", "invalid JSON at byte 4: invalid escape"},
      {"\"\\u12g4\"", "invalid JSON at byte 6: invalid \\u escape"},
      {"\"\\u12", "invalid JSON at byte 5: invalid \\u escape"},
      {"\"\\u\"", "invalid JSON at byte 4: invalid \\u escape"},
      {"\xEF\xBB\xBF{}", "invalid JSON at byte 0: expected a value"},  // no byte-order mark
      {"\f1", "invalid JSON at byte 0: expected a value"},             // only four whitespace bytes
      {"[1]x", "invalid JSON at byte 3: text after the top-level value"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(error_text(c.in), c.want) << c.in;
}

// Covers forms that a stricter reader might refuse: "1e999" passes because numbers stay text and
// are never converted, and bytes of 0x80 and above pass because only quotes, backslashes and
// control characters stop a string's run.
TEST(Scan, AcceptsTheGrammar) {
  const char* cases[] = {
      "0",
      "-0",
      "1.5e-300",
      "1E+2",
      "-12.25E2",
      "true",
      "false",
      "null",
      "\"\"",
      "\"\\\"\\/\\\\\\b\\f\\n\\r\\t\\u00eF\"",
      "[]",
      "{}",
      " \t\r\n[ ] ",
      "[[],{},[{}]]",
      "{\"a\":{\"b\":[1,2,{}]}}",
      "\"\xff\xfe raw bytes pass\"",
      "1e999",
  };
  for (const char* c : cases)
    EXPECT_EQ(error_text(c), "ok") << c;
}

TEST(Scan, RecordsKindsSpansAndMembersInOrder) {
  // Exactly one space stands on each side of the object, which is what the root's span and offset
  // are checked against below. The string is a named variable because the spans view its bytes.
  const std::string input = R"( {"a" : [1, -2.5e3, "x\"y"], "b":true,"a":null, "c":{}} )";
  auto r = scan(input);
  ASSERT_TRUE(r) << to_string(r.error());
  const ScannedValue& root = *r;
  EXPECT_EQ(root.kind, JsonKind::Object);
  EXPECT_EQ(root.span, input.substr(1, input.size() - 2));
  EXPECT_EQ(offset_in(input, root), 1u);
  ASSERT_EQ(root.members.size(), 4u);
  const char* keys[] = {"\"a\"", "\"b\"", "\"a\"", "\"c\""};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(root.members[i].key.kind, JsonKind::String);
    EXPECT_EQ(root.members[i].key.span, keys[i]);
  }
  const ScannedValue& arr = root.members[0].value;
  EXPECT_EQ(arr.kind, JsonKind::Array);
  EXPECT_EQ(arr.span, R"([1, -2.5e3, "x\"y"])");
  ASSERT_EQ(arr.elements.size(), 3u);
  EXPECT_EQ(arr.elements[0].span, "1");
  EXPECT_EQ(arr.elements[1].kind, JsonKind::Number);
  EXPECT_EQ(arr.elements[1].span, "-2.5e3");
  EXPECT_EQ(arr.elements[2].span, R"("x\"y")");
  // Only the outer quotes are cut off; the backslash before the inner quote remains, since nothing
  // is unescaped.
  EXPECT_EQ(scan::string_body(arr.elements[2]), R"(x\"y)");
  EXPECT_EQ(root.members[1].value.kind, JsonKind::Bool);
  EXPECT_TRUE(root.members[1].value.flag);
  EXPECT_EQ(root.members[2].value.kind, JsonKind::Null);
  EXPECT_EQ(root.members[2].value.span, "null");
  EXPECT_EQ(root.members[3].value.kind, JsonKind::Object);
  EXPECT_EQ(root.members[3].value.span, "{}");
  // An empty container never gets a child list in storage, so its list pointer stays null and
  // empty() holds.
  EXPECT_TRUE(root.members[3].value.members.empty());
}

TEST(Scan, KindNames) {
  EXPECT_EQ(kind_name(JsonKind::Null), "null");
  EXPECT_EQ(kind_name(JsonKind::Bool), "bool");
  EXPECT_EQ(kind_name(JsonKind::Number), "number");
  EXPECT_EQ(kind_name(JsonKind::String), "string");
  EXPECT_EQ(kind_name(JsonKind::Array), "array");
  EXPECT_EQ(kind_name(JsonKind::Object), "object");
}

// Repeats `open`, then `inner`, then `close`: depth 2 with "[", "1" and "]" gives "[[1]]". An
// empty `close` yields a text cut off at its deepest point.
std::string nested(std::size_t depth, std::string_view open, std::string_view inner,
                   std::string_view close) {
  std::string s;
  for (std::size_t i = 0; i < depth; ++i)
    s += open;
  s += inner;
  for (std::size_t i = 0; i < depth; ++i)
    s += close;
  return s;
}

// Runs fn on a thread whose whole stack is 256 KiB.
template <class Fn>
void on_small_stack(Fn fn) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // A fatal assertion returns from this helper only, not from the calling test. The caller still
  // notices, because its result string then stays empty and matches no expected text.
  ASSERT_EQ(pthread_attr_setstacksize(&attr, 256 * 1024), 0);
  pthread_t thread;
  // Captures nothing, so it converts to the plain function pointer pthread_create takes; the
  // callable travels through the void pointer instead.
  auto entry = [](void* arg) -> void* {
    (*static_cast<Fn*>(arg))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, entry, &fn), 0);
  // The thread uses `fn` by address, so the helper must not return before it ends. Joining also
  // makes the results written by the thread visible to the caller.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

// The limit counts open containers, including an empty innermost one. 9999 brackets around "[]"
// open the 10000th while 9999 are open, which passes; 10000 around "[]" open one too many. Each
// "[{" repetition counts twice, so 5000 of them reach the limit exactly.
TEST(Scan, NestingLimitOnASmallStack) {
  struct Case {
    std::string in;
    std::string want;
  };
  const Case cases[] = {
      {nested(10000, "[", "", "]"), "ok"},
      {nested(9999, "[", "[]", "]"), "ok"},
      {nested(10000, "[", "1", "]"), "ok"},
      {nested(10000, "{\"k\":", "1", "}"), "ok"},
      {nested(5000, "[{\"k\":", "1", "}]"), "ok"},
      {nested(10001, "[", "", "]"), "JSON nested too deeply"},
      // the limit is tested before anything else about the container
      {nested(10000, "[", "[]", "]"), "JSON nested too deeply"},
      {nested(10000, "[", "{}", "]"), "JSON nested too deeply"},
      {nested(10000, "{\"k\":", "{", "}"), "JSON nested too deeply"},
      {nested(10001, "[", "", ""), "JSON nested too deeply"},
      {nested(10000, "[", "", ""), "invalid JSON at byte 10000: expected a value"},
  };
  for (const Case& c : cases) {
    std::string got;
    // Starts true so that inputs expected to fail, which have no tree to walk, pass this check.
    bool tree_ok = true;
    on_small_stack([&] {
      auto r = scan(c.in);
      got = r ? "ok" : to_string(r.error());
      if (r) {
        // walk down to the innermost value without recursion
        const ScannedValue* v = &*r;
        std::size_t depth = 0;
        while (!v->elements.empty() || !v->members.empty()) {
          // A container fills only one of the two lists, so whichever is not empty leads inward.
          v = v->elements.empty() ? &v->members[0].value : &v->elements[0];
          ++depth;
        }
        // The walk counts containers with children. 10000 nested arrays with nothing inside give
        // 9999, as the innermost is empty; with a 1 inside they give 10000.
        tree_ok = depth >= 9999;
      }
      // the tree is dropped here, still on the small stack
    });
    // Prints only the first bytes, as these inputs run to thousands of characters.
    EXPECT_EQ(got, c.want) << c.in.substr(0, 20);
    EXPECT_TRUE(tree_ok);
  }
}

TEST(Scan, TheRootOwnsTheTreeAcrossMoves) {
  const std::string input = R"({"a":[1,{"b":[true]}],"c":"x"})";
  auto r = scan(input);
  ASSERT_TRUE(r);
  // Points at the innermost `true` node, to show below that moving the root does not relocate its
  // descendants.
  const ScannedValue* inner = &r->members[0].value.elements[1].members[0].value.elements[0];
  // Moves the value out but leaves `r` engaged, so the emptied node can still be inspected.
  // Ownership goes along, and destroying `r` later releases nothing.
  ScannedValue root = std::move(*r);
  EXPECT_TRUE(r->members.empty());  // the moved-from node is empty
  EXPECT_EQ(root.members.size(), 2u);
  EXPECT_EQ(inner->span, "true");  // nodes stay where they were
  EXPECT_EQ(&root.members[0].value.elements[1].members[0].value.elements[0], inner);
  EXPECT_EQ(scan::string_body(root.members[1].key), "c");
  // Assigning over a root releases its old tree (leak detection would tell).
  auto other = scan("[[1],[2]]");
  ASSERT_TRUE(other);
  // The old tree's storage is released here, so `inner` dangles from this point and must not be
  // read again.
  root = std::move(*other);
  EXPECT_EQ(root.elements.size(), 2u);
  EXPECT_EQ(root.elements.back().elements.front().span, "2");
  root = ScannedValue();
  EXPECT_TRUE(root.elements.empty());
}

TEST(Scan, RepeatedKeysAreKeptInInputOrder) {
  auto r = scan(R"({"a":1,"a":2})");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->members.size(), 2u);
  EXPECT_EQ(r->members[0].value.span, "1");
  EXPECT_EQ(r->members[1].value.span, "2");
}

TEST(Scan, BadInputOfEveryKindFailsCleanly) {
  // Every prefix of a valid text with every container kind fails, never crashes.
  const std::string valid =
      R"({"a":[1,-2.5e+3,true,false,null,"s\u00e9\n"],"b":{"c":{}},"d":[[]],"e":"\u00e9"})";
  // Proves the full text is valid first; otherwise the prefixes could fail merely because of a
  // mistake in the sample.
  ASSERT_TRUE(scan(valid));
  // Stops one short of the full length. The outer object closes only on the last byte, so each
  // shorter prefix, the empty one included, is incomplete.
  for (std::size_t n = 0; n < valid.size(); ++n) {
    EXPECT_FALSE(scan(valid.substr(0, n))) << n;
  }
  // Huge numbers scan: the grammar has no size limit; reading decides.
  EXPECT_TRUE(scan(std::string(100000, '9')));
  EXPECT_TRUE(scan("1e" + std::string(5000, '9')));
  // Invalid UTF-8 passes the scanner; unquoting repairs it.
  EXPECT_TRUE(scan("\"\xC0\xAF\xED\xA0\x80\xF4\x90\""));
  // NUL bytes anywhere.
  EXPECT_EQ(error_text(std::string("[\0]", 3)), "invalid JSON at byte 1: expected a value");
  // The explicit length keeps the bytes after the NUL. It sits at index 1 and counts as read,
  // hence offset 2.
  EXPECT_EQ(error_text(std::string("\"\0\"", 3)),
            "invalid JSON at byte 2: control character in string");
}

}  // namespace
}  // namespace gocompat::json
