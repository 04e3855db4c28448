/*
 * Exercises free JSON values from text to tree and back, comparing the written bytes or the
 * displayed error with tables of expected results. The text tests run scan, convert and write
 * through one helper; the field tests wrap scanned members in a history and decode it in the
 * checking and the building pass. The value tests cover copying, equality and assignment from a
 * value's own child, then repeat the whole cycle at 10000 levels on a thread with a 256 KiB stack.
 * A scanned tree has to outlive the history that points into it.
 */
#include "json/go_any.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "json/content_map.h"
#include "json/scanner.h"

namespace gocompat::json {
namespace {

// Reads `text` as one free value and writes it back compactly.
std::expected<std::string, JsonError> round_trip(const std::string& text) {
  // The first step that fails decides the result: its error is handed back unchanged, so a test
  // can tell a scanner error from a conversion or writing error by its text.
  auto root = scan::scan(text);
  if (!root)
    return std::unexpected(root.error());
  auto value = go_any_from_tree(*root);
  if (!value)
    return std::unexpected(value.error());
  std::string out;
  if (auto written = append_go_any(out, *value); !written)
    return std::unexpected(written.error());
  return out;
}

TEST(GoAnyText, RoundTripTable) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {R"({"b":1,"a":[true,null,"x"]})", R"({"a":[true,null,"x"],"b":1})"},
      {R"({"n":10})", R"({"n":10})"},
      {R"({"n":1.50})", R"({"n":1.5})"},
      {R"({"n":1e2})", R"({"n":100})"},
      {R"({"n":-0})", R"({"n":-0})"},
      {R"({"n":1e-400})", R"({"n":0})"},
      {R"({"n":123456789e30})", R"({"n":1.23456789e+38})"},
      {R"([0.1, 1E21 ,-5e-324])", R"([0.1,1e+21,-5e-324])"},
      // A repeated key's later value replaces the earlier one whole; nothing is merged.
      {R"({"k":1,"k":{"x":2}})", R"({"k":{"x":2}})"},
      {R"({"k":{"x":2},"k":1})", R"({"k":1})"},
      {R"({"k":{"a":1},"k":{"b":2}})", R"({"k":{"b":2}})"},
      {R"({"k":[1,[2]],"k":[3]})", R"({"k":[3]})"},
      // Keys sort by their bytes: capitals first, non-ASCII last.
      {R"({"beta":1,"Zeta":2,"alpha":3,"\u00e9":4,"z":5,"":6})",
       "{\"\":6,\"Zeta\":2,\"alpha\":3,\"beta\":1,\"z\":5,\"\xC3\xA9\":4}"},
      // Keys and strings are unquoted, then escaped as the writer escapes.
      {R"({"s":"a\u00e9\/<&>\t\u0001\ud83d\ude00"})",
       "{\"s\":\"a\xC3\xA9/\\u003c\\u0026\\u003e\\t\\u0001\xF0\x9F\x98\x80\"}"},
      {R"({"a\u0062":"\ud800"})", "{\"ab\":\"\xEF\xBF\xBD\"}"},
      {R"({})", R"({})"},
      {R"([])", R"([])"},
      {R"([{},[],""])", R"([{},[],""])"},
      {R"("x")", R"("x")"},
      {R"(null)", R"(null)"},
      {R"(false)", R"(false)"},
  };
  for (const Case& c : cases) {
    auto out = round_trip(c.in);
    // ASSERT rather than EXPECT, because the next line dereferences the result.
    ASSERT_TRUE(out.has_value()) << c.in << ": " << to_string(out.error());
    EXPECT_EQ(*out, c.out) << c.in;
  }
}

TEST(GoAnyText, NumbersAreDoubles) {
  auto root = scan::scan(R"({"b":1,"a":[true,null,"x"]})");
  ASSERT_TRUE(root.has_value());
  auto value = go_any_from_tree(*root);
  ASSERT_TRUE(value.has_value());
  // The reference points into value's own tree, so value has to stay alive and unassigned until
  // the last check.
  const GoAnyMap& map = *value->as_object();
  ASSERT_NE(map.find("b"), map.end());
  ASSERT_NE(map.at("b").as_number(), nullptr);
  EXPECT_EQ(*map.at("b").as_number(), 1.0);
  const GoAnyArray& a = *map.at("a").as_array();
  ASSERT_EQ(a.size(), 3u);
  EXPECT_EQ(a[0], GoAny(true));
  EXPECT_TRUE(a[1].is_null());
  // The const char* constructor takes the literal; without it the pointer would convert to bool
  // and this would compare against true.
  EXPECT_EQ(a[2], GoAny("x"));
}

TEST(GoAnyText, NonFiniteNumbersFail) {
  struct Case {
    const char* in;
    const char* display;
  };
  const Case cases[] = {
      {R"({"n":1e999})", "cannot read number 1e999 into float64"},
      {R"({"a":[1,{"b":-1e999}]})", "cannot read number -1e999 into float64"},
      // Conversion runs in document order: the first failing number is reported.
      {R"([1e999, 2e999])", "cannot read number 1e999 into float64"},
      // Even a value that a repeated key later replaces is converted first.
      {R"({"k":1e999,"k":1})", "cannot read number 1e999 into float64"},
      {"1e999", "cannot read number 1e999 into float64"},
  };
  // The error kind is checked besides the text, so an equal message under another kind would still
  // fail.
  for (const Case& c : cases) {
    auto out = round_trip(c.in);
    ASSERT_FALSE(out.has_value()) << c.in;
    EXPECT_EQ(out.error().kind, JsonErrorKind::Number);
    EXPECT_EQ(to_string(out.error()), c.display);
  }
}

TEST(GoAnyText, WritingANonFiniteNumberFails) {
  struct Case {
    double number;
    const char* display;
  };
  const Case cases[] = {
      {std::numeric_limits<double>::quiet_NaN(), "unsupported value: NaN"},
      {std::numeric_limits<double>::infinity(), "unsupported value: inf"},
      {-std::numeric_limits<double>::infinity(), "unsupported value: -inf"},
  };
  for (const Case& c : cases) {
    // The bad number sits in an object inside an array, after a valid 1.0, so the failure has to
    // come back out of two open containers.
    GoAnyMap inner;
    inner.emplace("x", GoAny(c.number));
    GoAny value(GoAnyArray{GoAny(1.0), GoAny(std::move(inner))});
    std::string out;
    auto written = append_go_any(out, value);
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(to_string(written.error()), c.display);
  }
}

TEST(GoAnyText, MapWriter) {
  GoAnyMap map;
  std::string out;
  ASSERT_TRUE(append_go_any_map(out, map).has_value());
  EXPECT_EQ(out, "{}");
  map.emplace("b", GoAny(GoAnyMap{}));
  map.emplace("a", GoAny("<"));
  // A non-empty buffer shows that the writer appends: the leading x must survive. The keys were
  // inserted as b, a and must come out as a, b.
  out = "x";
  ASSERT_TRUE(append_go_any_map(out, map).has_value());
  EXPECT_EQ(out, R"(x{"a":"\u003c","b":{}})");
  ContentMap absent;
  EXPECT_FALSE(absent.has_value());
}

TEST(GoAnyText, ObjectAndArraySteps) {
  auto object = scan::scan(R"({"b":[1],"a":null})");
  auto map = go_any_object_from_tree(*object);
  ASSERT_TRUE(map.has_value());
  EXPECT_EQ(map->size(), 2u);
  EXPECT_TRUE(map->at("a").is_null());
  auto array = scan::scan(R"([{"x":"y"},2])");
  auto list = go_any_array_from_tree(*array);
  ASSERT_TRUE(list.has_value());
  EXPECT_EQ(list->size(), 2u);

  // The two scanned trees are reused crosswise, so each step meets the other container kind and
  // must name both the kind found and its target.
  auto wrong = go_any_object_from_tree(*array);
  ASSERT_FALSE(wrong.has_value());
  EXPECT_EQ(to_string(wrong.error()), "cannot read array into map");
  auto wrong_list = go_any_array_from_tree(*object);
  ASSERT_FALSE(wrong_list.has_value());
  EXPECT_EQ(to_string(wrong_list.error()), "cannot read object into slice");
}

// Gathers every member value of the object `text` as one field's history.
struct Field {
  // The history holds pointers into this tree. A copied Field would therefore still point into the
  // members of the Field it was copied from.
  ScannedValue root;
  de::History history;
};

Field field_of(const std::string& text, de::DecodePass pass) {
  auto root = scan::scan(text);
  // EXPECT is used because ASSERT returns without a value and so compiles only in functions
  // returning void.
  EXPECT_TRUE(root.has_value()) << text;
  // The tree moves to its final owner before any address is taken; pointers gathered from the
  // local root first could be left pointing at a moved-from object.
  Field f{std::move(*root), {}};
  for (const ScannedMember& m : f.root.members)
    f.history.occurrences.push_back(&m.value);
  f.history.pass = pass;
  return f;
}

TEST(GoAnyField, Occurrences) {
  using de::DecodePass;
  struct Case {
    std::string object;
    const char* checking_error;  // nullptr: the checking pass passes
    const char* built;           // the building pass result, written back
  };
  // In the last row the checking pass reports 2e999, although plain conversion of the same array
  // reports 1e999. The number check thus visits array elements in another order than conversion
  // does, and this row fixes that order.
  const Case cases[] = {
      {R"({"v":{"a":1}})", nullptr, R"({"a":1})"},
      // The last occurrence counts, null included.
      {R"({"v":{"a":1},"v":null})", nullptr, "null"},
      {R"({"v":{"a":1},"v":[2]})", nullptr, "[2]"},
      // Every occurrence is checked, even one a later one replaces.
      {R"({"v":{"a":1e999},"v":{"a":1}})", "cannot read number 1e999 into float64", R"({"a":1})"},
      {R"({"v":[1e999, 2e999]})", "cannot read number 2e999 into float64", nullptr},
  };
  for (const Case& c : cases) {
    Field checking = field_of(c.object, DecodePass::Checking);
    auto checked = decode_go_any(checking.history);
    if (c.checking_error == nullptr) {
      EXPECT_TRUE(checked.has_value()) << c.object;
    } else {
      ASSERT_FALSE(checked.has_value()) << c.object;
      EXPECT_EQ(checked.error().kind, JsonErrorKind::Number);
      EXPECT_EQ(to_string(checked.error()), c.checking_error);
    }
    // A null expectation skips the building pass, for the row whose last occurrence holds numbers
    // that cannot be converted.
    if (c.built != nullptr) {
      Field building = field_of(c.object, DecodePass::Building);
      auto built = decode_go_any(building.history);
      ASSERT_TRUE(built.has_value()) << c.object;
      std::string out;
      ASSERT_TRUE(append_go_any(out, *built).has_value());
      EXPECT_EQ(out, c.built);
    }
  }
  // No occurrence at all is a broken precondition, which must come back as an error instead of a
  // null value.
  de::History empty;
  auto failed = decode_go_any(empty);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(to_string(failed.error()), "a history holds at least one occurrence");
}

TEST(GoAnyValue, CopyCompareAndMoveFromOwnChild) {
  auto root = scan::scan(R"({"a":[1,{"b":"x"},null],"c":true})");
  ASSERT_TRUE(root.has_value());
  GoAny v = *go_any_from_tree(*root);
  GoAny copy = v;
  EXPECT_EQ(copy, v);
  (*copy.as_object()->at("a").as_array())[1] = GoAny(2.0);
  // The number written into the copy replaced an object two levels down, so a copy sharing any of
  // that subtree would still equal v.
  EXPECT_FALSE(copy == v);
  // Values of different kinds are unequal even where C++ would convert one to the other, while 0.0
  // and -0.0 are equal despite being written differently.
  EXPECT_FALSE(GoAny(0.0) == GoAny(false));
  EXPECT_EQ(GoAny(0.0), GoAny(-0.0));
  EXPECT_FALSE(GoAny(GoAnyArray{GoAny()}) == GoAny(GoAnyArray{}));

  // Replacing a value by a part of itself must not read freed memory.
  GoAny a = v.as_object()->at("a");
  // The source is element 1 of the array that a itself holds. Assignment has to take it out before
  // the old array is destroyed.
  a = std::move((*a.as_array())[1]);
  EXPECT_EQ(a, *go_any_from_tree(*scan::scan(R"({"b":"x"})")));
  GoAny b = v;
  // Same overlap through copy assignment: the source is a const child of b, so it must be copied
  // in full before b's old tree goes.
  b = b.as_object()->at("a");
  EXPECT_EQ(b, v.as_object()->at("a"));
}

// Runs `work` on a thread whose whole stack is 256 KiB.
template <class Work>
void on_small_stack(Work work) {
  pthread_attr_t attr;
  // A failed ASSERT leaves this helper but not the calling test. The caller's result string then
  // stays empty, so its later comparison with "ok" still fails.
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, 256 * 1024), 0);
  pthread_t thread;
  // Without captures the lambda converts to the plain function pointer pthread_create wants; the
  // work travels through the void pointer instead.
  auto entry = [](void* arg) -> void* {
    (*static_cast<Work*>(arg))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, entry, &work), 0);
  // The join must come before returning: the thread uses work by address, and the callers' lambdas
  // write to their locals.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

TEST(GoAnyValue, DeepNestingOnASmallStack) {
  constexpr int kDepth = 10000;  // the scanner's limit
  // 9999 brackets on each side plus the inner pair of [1e2] make exactly 10000 levels. The number
  // is written back as 100, so this input needs a separate expected text, while the object text
  // comes back unchanged.
  std::string arrays = std::string(kDepth - 1, '[') + "[1e2]" + std::string(kDepth - 1, ']');
  std::string objects;
  for (int i = 0; i < kDepth - 1; ++i)
    objects += "{\"a\":";
  objects += "{\"a\":1}" + std::string(kDepth - 1, '}');
  std::string arrays_written = std::string(kDepth, '[') + "100" + std::string(kDepth, ']');

  // Every step of a free value's life on the small stack: read, check, convert, write, copy,
  // compare and destroy. Returns the first step that failed, or "ok".
  const auto life = [](const std::string& text, const std::string& expected) -> std::string {
    auto root = scan::scan(text);
    if (!root)
      return "scan: " + to_string(root.error());
    Field f{std::move(*root), {}};
    // This points at the Field's own root, not at a member, so f must stay where it is until
    // decoding is done.
    f.history.occurrences.push_back(&f.root);
    // In this pass decoding runs the number check and the conversion, so one call puts both walks
    // on the small stack.
    f.history.pass = de::DecodePass::Checking;
    auto value = decode_go_any(f.history);
    if (!value)
      return "decode: " + to_string(value.error());
    std::string out;
    if (auto written = append_go_any(out, *value); !written)
      return "write: " + to_string(written.error());
    if (out != expected)
      return "written text differs";
    // Assigning to an existing value and constructing from one are separate functions, so each
    // gets its own deep copy.
    GoAny copy;
    copy = *value;
    GoAny second(copy);
    if (!(second == *value))
      return "copy differs";
    // The scanned tree and all three values are destroyed as this returns, still on the small
    // stack, which is what tests the destructors.
    return "ok";
  };
  // Checked on the main thread after both joins, since the lambdas just store their result here.
  std::string arrays_result, objects_result;
  on_small_stack([&] { arrays_result = life(arrays, arrays_written); });
  on_small_stack([&] { objects_result = life(objects, objects); });
  EXPECT_EQ(arrays_result, "ok");
  EXPECT_EQ(objects_result, "ok");
}

}  // namespace
}  // namespace gocompat::json
