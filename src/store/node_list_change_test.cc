// Changing a record's nodes in place (NodeRepository::change_nodes): the file written is byte for
// byte what writing the changed record whole gives, and the record the store keeps afterwards is
// what a read of that file gives, although only the entries the change names are decoded again.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "store/codec/record_reader.h"
#include "store/codec/record_writer.h"
#include "store/store.h"
#include "store/test_support.h"
#include "store/testing/test_clock.h"
#include "store/testing/test_ids.h"

namespace store {
namespace {

using gocompat::json::GoAny;
using gocompat::json::GoAnyMap;
using gocompat::json::GoTime;
using ::store::testing::file_text;
using ::store::testing::put_file;
using ::store::testing::TempFolder;
using ::store::testing::TestClock;
using ::store::testing::TestIds;

std::string page_text(std::string_view id, std::string_view fields, std::string_view nodes) {
  return R"({"id":")" + std::string(id) + R"(","projectId":"p",)" + std::string(fields) +
         R"(,"nodes":[)" + std::string(nodes) + "]}";
}

std::string node_text(std::string_view id, std::string_view rest) {
  return R"({"id":")" + std::string(id) + R"(","type":"urn:qd:node:text","contextId":"x",)" +
         R"("contextType":"wiki",)" + std::string(rest) + "}";
}

// `count` nodes, each the child of the one before.
std::string chain_text(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    if (i > 0)
      out += ",";
    out += node_text("c" + std::to_string(i),
                     (i > 0 ? R"("parentId":"c)" + std::to_string(i - 1) + R"(",)" : "") +
                         R"("position":0,"content":{"text":"link )" + std::to_string(i) + R"("})");
  }
  return out;
}

// A node whose stored children nest `depth` levels, as older files hold them.
std::string nested_text(int depth) {
  std::string out;
  for (int i = 0; i < depth; ++i) {
    std::string node = node_text("n" + std::to_string(i), R"("content":null,"children":[)");
    node.pop_back();  // the children close it
    out += node;
  }
  for (int i = 0; i < depth; ++i)
    out += "]}";
  return out;
}

struct Awkward {
  const char* label;
  std::string text;
};

// Files as the reader takes them that the writer would not have written so.
std::vector<Awkward> awkward_pages() {
  return {
      {"invalid UTF-8 in texts and keys",
       page_text("utf8", "\"title\":\"caf\xe9 \xff\xfe\",\"position\":1",
                 node_text("a",
                           "\"content\":{\"te\xc3xt\":\"bad \xed\xa0\x80 bytes\","
                           "\"ok\":\"\xe2\x82\"}"))},
      {"escapes: surrogates, separators, markup, controls",
       page_text("esc", R"("title":"\ud800 alone \udc00 \ud83d\ude00 \u2028\u2029 <b>&amp;</b>")",
                 node_text("a", R"("content":{"t":"\u0000\u001f\"\\\/\b\f\n\r\t\u007f"})"))},
      {"offsets and fractions",
       page_text("time",
                 R"("createdAt":"2024-05-01T10:00:00.123456789+05:45",)"
                 R"("updatedAt":"2024-05-01T10:00:00,5-00:30","position":-3)",
                 node_text("a", R"("createdAt":"0000-01-01T00:00:00+01:60",)"
                                R"("updatedAt":"2024-02-29T23:59:59.0000000019Z")"))},
      {"numbers",
       page_text("num", R"("title":"n","position":9223372036854775807)",
                 node_text("a", R"("position":-9223372036854775808,"content":{"n":[-0,1e300,)"
                                R"(5e-324,12345678901234567890,0.1,1E+2,-1.5e-7]})"))},
      {"unicode", page_text("uni", "\"title\":\"नमस्ते שלום 😀\"",
                            node_text("a", "\"content\":{\"ключ\":\"日本語 ﷽\"}"))},
      {"null entries, absent and empty values",
       page_text("nul", R"("parentPageId":null,"title":null)",
                 "null," + node_text("a", R"("parentId":"","content":{},"actorId":null)") +
                     ",null," + node_text("b", R"("content":null,"children":null)"))},
      {"repeated and differently cased keys",
       page_text("dup", R"("title":"first","Title":"second","title":"third")",
                 node_text("a", R"("content":{"k":1,"k":{"deep":[1]}},"ID":"other")"))},
      {"a deep chain", page_text("chain", R"("title":"chain")", chain_text(2000))},
      {"children nested deep", page_text("nest", R"("title":"nest")", nested_text(200))},
  };
}

domain::Node new_node(std::string id) {
  domain::Node node;
  node.id = std::move(id);
  node.type = "urn:qd:node:text";
  node.parent_id = "c1999";
  node.context_id = "x";
  node.context_type = "wiki";
  // Bytes the writer repairs and an offset it cannot show: the file holds other values.
  node.content = GoAnyMap{{"text", GoAny(std::string("typed \xff\xfe in"))},
                          {"k\xc3", GoAny(std::string("\xed\xa0\x80"))}};
  node.position = 7;
  node.created_at = {1714521600, 123, 30};
  node.updated_at = {1714521601, 0, -45};
  return node;
}

struct ChangeInPlace : ::testing::Test {
  TempFolder dir;
  std::shared_ptr<Store> store;

  void SetUp() override {
    auto opened = Store::open(
        dir / "data",
        std::make_shared<TestClock>(TestClock::kDefaultStart, TestClock::Readings::kStep),
        std::make_shared<TestIds>("id", 0, TestIds::Counting::kNone));
    ASSERT_TRUE(opened.has_value()) << opened.error().display();
    store = *opened;
    domain::Project project;
    project.id = "p";
    ASSERT_TRUE(store->projects().create(project));
  }

  std::string path(std::string_view id) const {
    return dir / ("data/p/wiki/" + std::string(id) + ".json");
  }

  // The file of `id` is `expected` encoded, and the store's record of it is what the file reads
  // as.
  void expect_written(std::string_view id, const domain::WikiPage& expected) {
    auto bytes = file_text(path(id));
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, *codec::to_indented_json(expected));
    auto read = codec::wiki_page::parse(*bytes);
    ASSERT_TRUE(read.has_value());
    auto kept = store->wiki().get(id);
    ASSERT_TRUE(kept.has_value()) << kept.error().display();
    EXPECT_TRUE(*kept == *read);
  }
};

TEST_F(ChangeInPlace, WritesTheWholeRecordsBytesAndKeepsWhatTheFileReadsAs) {
  for (const Awkward& page : awkward_pages()) {
    SCOPED_TRACE(page.label);
    auto original = codec::wiki_page::parse(page.text);
    ASSERT_TRUE(original.has_value()) << gocompat::json::to_string(original.error());
    // What lets the store keep the entries a change does not name: each reads back as itself.
    auto again = codec::wiki_page::parse(*codec::to_indented_json(*original));
    ASSERT_TRUE(again.has_value());
    EXPECT_TRUE(*again == *original);

    const std::string id = original->id;
    put_file(path(id), page.text);
    domain::WikiPage expected = *original;
    // The first change meets a record read from the file, the second the one the first kept.
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      const GoTime at{1714521700 + round, 999, 30};
      auto changed = store->wiki().change_nodes(id, [&](NodeListEdit& edit) {
        if (round == 0) {
          edit.nodes.emplace_back(new_node("added"));
          edit.touched.push_back(edit.nodes.size() - 1);
        } else {
          edit.nodes.front() = new_node("replaced");
          edit.touched.push_back(0);
          edit.nodes.pop_back();
        }
        edit.updated_at = at;
        return true;
      });
      ASSERT_TRUE(changed.has_value()) << changed.error().display();
      EXPECT_TRUE(*changed);
      if (round == 0) {
        expected.nodes.emplace_back(new_node("added"));
      } else {
        expected.nodes.front() = new_node("replaced");
        expected.nodes.pop_back();
      }
      expected.updated_at = at;
      expect_written(id, expected);
    }
  }
}

TEST_F(ChangeInPlace, ADeclinedChangeWritesNothingAndKeepsTheRecord) {
  const Awkward page = awkward_pages().front();
  const std::string id = "utf8";
  put_file(path(id), page.text);
  auto before = store->wiki().get(id);
  ASSERT_TRUE(before.has_value());
  auto declined = store->wiki().change_nodes(id, [](NodeListEdit&) { return false; });
  ASSERT_TRUE(declined.has_value());
  EXPECT_FALSE(*declined);
  EXPECT_EQ(file_text(path(id)), page.text);
  auto after = store->wiki().get(id);
  ASSERT_TRUE(after.has_value());
  EXPECT_TRUE(*after == *before);

  // A record that does not exist is changed as an empty list, and not written.
  std::size_t seen = 1;
  auto missing = store->wiki().change_nodes("ghost", [&](NodeListEdit& edit) {
    seen = edit.nodes.size();
    edit.nodes.emplace_back(new_node("lost"));
    return true;
  });
  EXPECT_EQ(seen, 0u);
  ASSERT_FALSE(missing.has_value());
  EXPECT_TRUE(missing.error().is<StoreError::NotFound>());
}

TEST_F(ChangeInPlace, ARecordHandedOutStaysAsItWas) {
  const std::string id = "chain";
  put_file(path(id), page_text(id, R"("title":"chain")", chain_text(3)));
  const std::vector<std::string> ids{id};
  auto held = store->wiki().get_each_shared(ids);
  ASSERT_TRUE(held.has_value());
  const domain::WikiPage before = *held->front();
  auto changed = store->wiki().change_nodes(id, [](NodeListEdit& edit) {
    edit.nodes.front()->position = 5;
    edit.nodes.emplace_back(new_node("added"));
    edit.touched.push_back(edit.nodes.size() - 1);
    return true;
  });
  ASSERT_TRUE(changed.has_value() && *changed);
  EXPECT_TRUE(*held->front() == before);
  domain::WikiPage expected = before;
  expected.nodes.front()->position = 5;
  expected.nodes.emplace_back(new_node("added"));
  expect_written(id, expected);
}

}  // namespace
}  // namespace store
