/*
 * Tests key lookup, the choice among repeated occurrences, the kind check and the number check.
 * Most inputs are JSON texts scanned by parse(), and history_of() then gathers one field's
 * occurrences the way a record reader would. Histories hold pointers into the scanned value, so
 * each test keeps that value in a named local while it uses them.
 */
#include "json/decode.h"

#include <gtest/gtest.h>

#include <array>

#include "json/unquote.h"

namespace gocompat::json::de {
namespace {

// A failed scan is recorded as a test failure but still returns a default value, so the calling
// test can run on.
ScannedValue parse(std::string_view text) {
  auto r = scan::scan(text);
  EXPECT_TRUE(r) << text;
  return r ? std::move(*r) : ScannedValue();
}

// The history of one field of a record, as a record decoder gathers it.
History history_of(const ScannedValue& object, std::span<const std::string_view> fields,
                   std::string_view field) {
  History h;
  for (const ScannedMember& m : object.members) {
    // Lookup expects plain text, so the key loses its quotes and escapes first. Keys that match
    // another field or none are skipped.
    const auto f = find_field(fields, unquote::unquote(scan::string_body(m.key)));
    if (f && *f == field)
      h.occurrences.push_back(&m.value);
  }
  return h;
}

TEST(FindField, ExactThenFoldInTableOrder) {
  // Holding both name and NAME tells the two passes apart: NAME finds its exact entry at 2, while
  // nAmE has none and takes 1, the first that folds alike.
  constexpr std::array<std::string_view, 4> fields = {"id", "name", "NAME", "state"};
  const struct {
    std::string key;
    std::optional<std::size_t> want;
  } cases[] = {
      {"id", 0},           {"ID", 0},
      {"Id", 0},           {"iD", 0},
      {"NAME", 2},         {"name", 1},
      {"Name", 1},         {"nAmE", 1},
      {"\u017Ftate", 3},   {"\u0130d", std::nullopt},
      {"i", std::nullopt}, {"idx", std::nullopt},
      {"", std::nullopt},  {"STATE", 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(find_field_index(fields, c.key), c.want) << c.key;
  }
  constexpr std::array<std::string_view, 1> kelvin = {"key"};
  // U+212A takes three bytes in UTF-8 and k takes one, so the match shows that folding compares
  // characters and not lengths.
  EXPECT_EQ(find_field(kelvin, "\u212Aey"), std::optional<std::string_view>("key"));
  // The first units are equal here; only the leftover second sign makes the texts differ.
  EXPECT_FALSE(fold_equal("k", "\u212A\u212A"));
  // Neither byte is valid UTF-8, so each is compared by its own value.
  EXPECT_TRUE(fold_equal("\xff", "\xff"));
  EXPECT_FALSE(fold_equal("\xff", "\xfe"));
}

TEST(Occurrences, LastNonNullAndAfterLastNull) {
  constexpr std::array<std::string_view, 1> fields = {"id"};
  const struct {
    const char* doc;
    const char* last_non_null;  // nullptr: none
    std::vector<std::string> after;
  } cases[] = {
      {R"({"id":"a","ID":"b"})", R"("b")", {R"("a")", R"("b")"}},
      {R"({"id":"a","id":null})", R"("a")", {}},
      {R"({"id":null})", nullptr, {}},
      {R"({"id":{"a":1},"id":null,"id":{"b":2}})", R"({"b":2})", {R"({"b":2})"}},
      {R"({"id":1,"id":2})", "2", {"1", "2"}},
  };
  for (const auto& c : cases) {
    const ScannedValue doc = parse(c.doc);
    const History h = history_of(doc, fields, "id");
    const ScannedValue* v = last_non_null(h);
    if (c.last_non_null) {
      ASSERT_NE(v, nullptr) << c.doc;
      EXPECT_EQ(v->span, c.last_non_null);
    } else {
      EXPECT_EQ(v, nullptr) << c.doc;
    }
    std::vector<std::string> after;
    for (const ScannedValue* a : after_last_null(h))
      after.emplace_back(a->span);
    // Compared as source texts in document order. In the fourth case the object before the null
    // must be gone, and in the last both values remain.
    EXPECT_EQ(after, c.after) << c.doc;
  }
}

TEST(CheckKinds, EveryOccurrenceIsTested) {
  const struct {
    const char* values;  // an array whose elements form the history
    std::string_view target;
    const char* want;
  } cases[] = {
      {R"(["x", 5])", "int", "cannot read string into int"},
      {R"([null, 5])", "int", "ok"},
      {R"([1.5])", "float64", "ok"},
      {R"([true, null])", "bool", "ok"},
      {R"([1])", "bool", "cannot read number into bool"},
      {R"([[]])", "struct", "cannot read array into struct"},
      {R"([{}, []])", "map", "cannot read array into map"},
      {R"([[], {}])", "slice", "cannot read object into slice"},
      {R"(["s", 1, true])", "string", "cannot read number into string"},
      {R"([null])", "struct", "ok"},
  };
  for (const auto& c : cases) {
    const ScannedValue arr = parse(c.values);
    // The elements stand in for repeated values of one field, so the history is built without any
    // keys.
    History h;
    for (const ScannedValue& e : arr.elements)
      h.occurrences.push_back(&e);
    auto r = check_kinds(h, c.target);
    EXPECT_EQ(r ? "ok" : to_string(r.error()), c.want) << c.values;
    // The overload that takes a predicate must agree with the one that looks it up. The targets in
    // the table are all known names, so the predicate is not null.
    auto r2 = check_kinds(h, kind_test_for(c.target), c.target);
    EXPECT_EQ(r.has_value(), r2.has_value());
  }
  // A name close to a known one gets no predicate, rather than that of float64.
  EXPECT_EQ(kind_test_for("float32"), nullptr);
}

TEST(CheckFloat64Tree, LaterSiblingsFirstAndAnyDepth) {
  // 1e999 is beyond the range of a double, while -1e-999 is merely too small and is accepted. In
  // the second case member b was pushed last and is popped first, so its 3e999 is reported before
  // a's 1e999. The 9999 nested arrays show that depth does not use up the call stack.
  const struct {
    std::string doc;
    const char* want;
  } cases[] = {
      {"[1e999, 2e999]", "cannot read number 2e999 into float64"},
      {R"({"a":1e999,"b":[3e999]})", "cannot read number 3e999 into float64"},
      {R"({"1e999":1})", "ok"},  // keys are not looked at
      {R"(["1e999", true, null, -1e-999])", "ok"},
      {"-1e400", "cannot read number -1e400 into float64"},
      {std::string(9999, '[') + "1e999" + std::string(9999, ']'),
       "cannot read number 1e999 into float64"},
  };
  for (const auto& c : cases) {
    const ScannedValue v = parse(c.doc);
    auto r = check_float64_tree(v);
    EXPECT_EQ(r ? "ok" : to_string(r.error()), c.want) << c.doc.substr(0, 40);
  }
}

}  // namespace
}  // namespace gocompat::json::de
