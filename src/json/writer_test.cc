/*
 * Checks the JSON writer mostly by comparing whole output texts, so that a stray space, comma or
 * wrong escape fails a test. The cases go from single strings and scalars to structs, maps, raw
 * JSON and the per-thread scope flag, and end with a deep tree on a small stack. Error cases also
 * check what is left in the output after a failure.
 */
#include "json/writer.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <thread>

#include "json/error.h"
#include "json/type_tags.h"

namespace gocompat::json::ser {
namespace {

std::string str(std::string_view text) {
  std::string out;
  write_string(out, text);
  return out;
}

// The inputs sit on the edges of the escape classes: 0x1f is escaped and 0x7f is not; U+2028 and
// U+2029 are escaped while U+2027 and U+202A, which share their first two bytes, are copied. The
// NUL input is built with a count because a literal would end at it.
TEST(WriteString, FixedEscapeSet) {
  const struct {
    std::string in;
    std::string want;
  } cases[] = {
      {"", R"("")"},
      {"<a&b>", R"("\u003ca\u0026b\u003e")"},
      {"\t", R"("\t")"},
      {"\b\f\n\r", R"("\b\f\n\r")"},
      {"\"\\", R"("\"\\")"},
      {"\x0b", R"("\u000b")"},
      {std::string(1, '\0'), R"("\u0000")"},
      {"\x01\x1f", R"("\u0001\u001f")"},
      {"\x7f", "\"\x7f\""},
      {"\u2028\u2029", R"("\u2028\u2029")"},
      {"\u2027\u202a", "\"\u2027\u202a\""},  // neighbours stay raw
      {"é", "\"é\""},
      {"a/b", R"("a/b")"},
      {"\U0001F600", "\"\U0001F600\""},
      {"x\xE2", "\"x\xE2\""},  // a cut-off sequence at the end is copied, not overrun
      {"\xE2\x80", "\"\xE2\x80\""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(str(c.in), c.want) << c.in;
}

TEST(WriteUEscape, LowerCaseZeroPadded) {
  std::string out;
  write_u_escape(out, 0x1);
  write_u_escape(out, 0xABCD);
  EXPECT_EQ(out, R"(\u0001\uabcd)");
}

TEST(Scalars, Texts) {
  std::string out;
  serialize_null(out);
  out += ' ';
  serialize_bool(out, true);
  out += ' ';
  serialize_bool(out, false);
  out += ' ';
  serialize_i64(out, std::numeric_limits<std::int64_t>::min());
  out += ' ';
  serialize_i64(out, 0);
  out += ' ';
  serialize_i64(out, std::numeric_limits<std::int64_t>::max());
  out += ' ';
  ASSERT_TRUE(serialize_f64(out, 1024.0));
  out += ' ';
  serialize_str(out, "<");
  EXPECT_EQ(out, R"(null true false -9223372036854775808 0 9223372036854775807 1024 "\u003c")");
}

TEST(Struct, FieldsInCallOrderWithoutSpaces) {
  std::string out;
  Compound s = begin_struct(out);
  ASSERT_TRUE(write_field(s, "a", [](std::string& o) -> WriteResult {
    serialize_i64(o, 1);
    return {};
  }));
  ASSERT_TRUE(write_field(s, "b", [](std::string& o) -> WriteResult {
    serialize_str(o, "x");
    return {};
  }));
  ASSERT_TRUE(write_field(s, "c<", [](std::string& o) -> WriteResult {
    Compound q = begin_seq(o);
    for (int i = 0; i < 3; ++i) {
      auto r = write_element(q, [i](std::string& e) -> WriteResult {
        serialize_i64(e, i);
        return {};
      });
      if (!r)
        return r;
    }
    end_seq(q);
    return {};
  }));
  end_struct(s);
  EXPECT_EQ(out, R"({"a":1,"b":"x","c\u003c":[0,1,2]})");

  std::string empty;
  Compound e = begin_struct(empty);
  end_struct(e);
  Compound q = begin_seq(empty);
  end_seq(q);
  EXPECT_EQ(empty, "{}[]");
}

WriteResult write_int(std::string& o, std::int64_t v) {
  serialize_i64(o, v);
  return {};
}

// Each value is the key's position in the input list, which makes the order of equal keys visible:
// for k, k, a, k the values 0, 1, 3 after k show that repeated keys are all kept, in insertion
// order. The byte 0xC3 would sort before z if it were compared as a signed char.
TEST(Map, EntriesSortedByKeyBytesAndStable) {
  const struct {
    std::vector<std::string> keys;
    std::string want;
  } cases[] = {
      {{}, "{}"},
      {{"b", "a", "B", "ab"}, R"({"B":2,"a":1,"ab":3,"b":0})"},
      {{"\xc3\xa9", "z", "\x7f"}, "{\"z\":1,\"\x7f\":2,\"\xc3\xa9\":0}"},  // unsigned bytes
      {{"k", "k", "a", "k"}, R"({"a":2,"k":0,"k":1,"k":3})"},              // stable
      {{"<", ""}, R"({"":1,"\u003c":0})"},
  };
  for (const auto& c : cases) {
    std::string out;
    MapState m = begin_map(out);
    for (std::size_t i = 0; i < c.keys.size(); ++i) {
      map_key_text(m, c.keys[i]);
      ASSERT_TRUE(map_value(m, [i](std::string& o) { return write_int(o, std::int64_t(i)); }));
    }
    EXPECT_EQ(out, "");  // nothing before the end
    end_map(m);
    EXPECT_EQ(out, c.want);
  }
}

TEST(Map, LongListsSortLikeShortOnes) {
  // More than 20 entries take the merge sort; the order must be the same
  // stable byte order, repeated keys included.
  std::string out;
  MapState m = begin_map(out);
  std::vector<MapEntry> reference;
  for (int i = 0; i < 57; ++i) {
    // Thirteen first letters and three endings (none, a, b) allow at most 39 different keys, so 57
    // entries must repeat some: i = 0 and i = 39 both give a. The keys are plain letters, which
    // lets the expected text be built without escaping.
    const std::string key = std::string(1, static_cast<char>('a' + (i * 7) % 13)) +
                            (i % 3 == 0 ? "" : std::string(1, static_cast<char>('a' + i % 2)));
    map_key_text(m, key);
    ASSERT_TRUE(map_value(m, [i](std::string& o) { return write_int(o, i); }));
    reference.push_back(MapEntry{key, std::to_string(i)});
  }
  end_map(m);
  std::stable_sort(reference.begin(), reference.end(),
                   [](const MapEntry& a, const MapEntry& b) { return a.key < b.key; });
  std::string want = "{";
  for (std::size_t i = 0; i < reference.size(); ++i) {
    if (i)
      want += ',';
    want += '"' + reference[i].key + "\":" + reference[i].value;
  }
  want += '}';
  EXPECT_EQ(out, want);
}

// The key is appended before its value runs, so the opening brace and "a": remain in the output.
// The inner map's own brace and key n do not, since a map holds everything back until end_map,
// which the failure skips.
TEST(Errors, FirstFailureTravelsOutAndNothingIsWrittenForTheValue) {
  std::string out;
  Compound s = begin_struct(out);
  auto r = write_field(s, "a", [](std::string& o) -> WriteResult {
    MapState m = begin_map(o);
    map_key_text(m, "n");
    auto v = map_value(m, [](std::string& e) {
      return serialize_f64(e, std::numeric_limits<double>::quiet_NaN());
    });
    if (!v)
      return v;
    end_map(m);
    return {};
  });
  ASSERT_FALSE(r);
  EXPECT_EQ(to_string(r.error()), "unsupported value: NaN");
  EXPECT_EQ(out, R"({"a":)");
}

// Only the raw JSON tag has the bytes read as JSON: there they are compacted and < is escaped,
// while [1, fails at byte 3, just past its end. With the other tags even a valid [1] is refused.
// No bytes means null in both cases.
TEST(Newtype, RawJsonTagAndBytesElsewhere) {
  const struct {
    std::string_view tag;
    std::optional<std::string_view> bytes;
    std::string want;
  } cases[] = {
      {kRawJsonTag, std::nullopt, "null"},
      {kRawJsonTag, " [ 1 , \"<\" ] ", R"([1,"\u003c"])"},
      {kRawJsonTag, "[1,",
       "unsupported value: RawMessage is not JSON (invalid JSON at byte 3: "
       "expected a value)"},
      {"other", std::nullopt, "null"},
      {"other", "[1]", "not a Go JSON shape: serialize_bytes"},
      {kGoAnyTag, "1", "not a Go JSON shape: serialize_bytes"},
  };
  for (const auto& c : cases) {
    std::string out;
    auto r = serialize_newtype(out, c.tag, c.bytes);
    EXPECT_EQ(r ? out : to_string(r.error()), c.want);
    if (!r) {
      EXPECT_EQ(out, "");
    }
  }
}

TEST(WriterScope, NestsRestoresAndIsPerThread) {
  EXPECT_FALSE(in_writer_scope());
  {
    WriterScope outer;
    EXPECT_TRUE(in_writer_scope());
    {
      WriterScope inner;
      EXPECT_TRUE(in_writer_scope());
    }
    EXPECT_TRUE(in_writer_scope());
    // Starts as true so that the check passes only if the new thread has stored its own, unset
    // flag; join makes that write visible here.
    bool other = true;
    std::thread([&] { other = in_writer_scope(); }).join();
    EXPECT_FALSE(other);
  }
  EXPECT_FALSE(in_writer_scope());
  const bool previous = enter_writer_scope();
  EXPECT_FALSE(previous);
  EXPECT_TRUE(enter_writer_scope());
  // Leaving with true, the value the second enter returned, keeps the flag set; leaving with the
  // first result then clears it, so later tests on this thread start clean.
  leave_writer_scope(true);
  EXPECT_TRUE(in_writer_scope());
  leave_writer_scope(previous);
  EXPECT_FALSE(in_writer_scope());
}

// Nested values write through the stack guard: a tree much deeper than a
// small thread's stack could hold by plain recursion is written whole.
WriteResult write_nested(std::string& out, int depth) {
  if (depth == 0) {
    serialize_null(out);
    return {};
  }
  if (depth % 2 == 0) {
    Compound q = begin_seq(out);
    auto r = write_element(q, [depth](std::string& o) { return write_nested(o, depth - 1); });
    if (!r)
      return r;
    end_seq(q);
    return {};
  }
  MapState m = begin_map(out);
  map_key_text(m, "k");
  auto r = map_value(m, [depth](std::string& o) { return write_nested(o, depth - 1); });
  if (!r)
    return r;
  end_map(m);
  return {};
}

TEST(Nesting, DeepTreesOnASmallStack) {
  constexpr int kDepth = 6000;
  std::string out;
  bool ok = false;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // 256 KiB over 6000 levels is under 44 bytes a level, so the recursion gets through only with
  // the help of the stack guard.
  ASSERT_EQ(pthread_attr_setstacksize(&attr, 256 * 1024), 0);
  struct Arg {
    std::string* out;
    bool* ok;
  } arg{&out, &ok};
  pthread_t t;
  ASSERT_EQ(pthread_create(
                &t, &attr,
                [](void* p) -> void* {
                  auto* a = static_cast<Arg*>(p);
                  *a->ok = static_cast<bool>(write_nested(*a->out, kDepth));
                  return nullptr;
                },
                &arg),
            0);
  pthread_join(t, nullptr);
  pthread_attr_destroy(&attr);
  ASSERT_TRUE(ok);
  // Of the depths 6000 down to 1, 3000 are odd and add the 6 characters of a map with key k, and
  // 3000 are even and add 2 brackets; depth 0 adds the 4 of null, which makes 24004 in all.
  EXPECT_EQ(out.size(), 3000u * 6 + 3000u * 2 + 4);
  EXPECT_EQ(out.substr(0, 12), R"([{"k":[{"k":)");
}

}  // namespace
}  // namespace gocompat::json::ser
