// The deepest records the reader takes, for every kind that holds free content: content that
// brings its record to the reader's limit is written and reads back, alone and in its folder;
// content one level deeper, and content already deeper than the reader takes on its own, is
// refused as TooDeep before anything is written.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "json/go_any.h"
#include "json/raw_json.h"
#include "json/scanner.h"
#include "store/kind_repository_support.h"
#include "store/records.h"
#include "store/test_support.h"

namespace store {
namespace {

using gocompat::json::GoAny;
using gocompat::json::GoAnyMap;
using gocompat::json::kMaxNesting;

// `levels` objects, each holding the next under "a", the innermost holding "x". Built without
// the scanner, so it may nest deeper than any text the program reads.
GoAnyMap nested_map(std::size_t levels) {
  GoAny value("x");
  for (std::size_t level = 1; level < levels; ++level) {
    GoAnyMap map;
    map.emplace("a", std::move(value));
    value = GoAny(std::move(map));
  }
  GoAnyMap outer;
  outer.emplace("a", std::move(value));
  return outer;
}

// The same as a text, for raw JSON.
std::string nested_text(std::size_t levels) {
  std::string text;
  text.reserve(levels * 6 + 3);
  for (std::size_t level = 0; level < levels; ++level)
    text += R"({"a":)";
  text += R"("x")";
  text.append(levels, '}');
  return text;
}

domain::Node node_holding(GoAnyMap content) {
  domain::Node node;
  node.id = "n";
  node.type = "urn:qd:node:paragraph";
  node.context_id = "r";
  node.content = std::move(content);
  return node;
}

domain::NodeList one_node(GoAnyMap content) {
  domain::NodeList nodes;
  nodes.push_back(node_holding(std::move(content)));
  return nodes;
}

std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// One kind's way of holding content, checked in a folder of its own.
struct Holder {
  const char* name;
  std::function<void(const std::string& folder)> check;
};

// Raw JSON reads back as the file's indented text; it was written compact. The indentation is
// whitespace outside strings, and the strings of this content hold none.
template <class Record>
void drop_indentation(Record&) {}
template <>
void drop_indentation(domain::Topic& topic) {
  if (topic.description_nodes.has_value()) {
    std::erase_if(topic.description_nodes->text, [](char c) { return c == ' ' || c == '\n'; });
  }
}

void PrintTo(const Holder& holder, std::ostream* out) {
  *out << holder.name;
}

// At the limit: written, then read back equal by its folder's load. Past it:
// TooDeep with its text, and the file and the folder as they were.
template <class Record>
void check_edge(const std::string& folder, std::size_t wrapping,
                const std::function<Record(std::size_t levels)>& make) {
  const std::string path = folder + "/r.json";
  ASSERT_TRUE(kinds::write_record(path, make(1)).has_value());
  const std::string before = *testing::file_text(path);
  for (std::size_t levels : {kMaxNesting - wrapping + 1, kMaxNesting + 1}) {
    StoreResult<void> refused = kinds::write_record(path, make(levels));
    ASSERT_FALSE(refused.has_value()) << levels;
    EXPECT_TRUE(refused.error().is<StoreError::TooDeep>()) << refused.error().display();
    EXPECT_EQ(refused.error().display(),
              "content is nested too deeply: a record holds at most 10000 levels");
    EXPECT_TRUE(*testing::file_text(path) == before) << levels;
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"r.json"});
  }

  // The folder's load reads each file as a single read does.
  const Record deepest = make(kMaxNesting - wrapping);
  auto written = kinds::write_record(path, deepest);
  ASSERT_TRUE(written.has_value()) << written.error().display();
  auto loaded = kinds::load_folder<Record>(folder, kinds::LoadPolicy::kFolderRequired);
  ASSERT_TRUE(loaded.has_value()) << loaded.error().display();
  ASSERT_EQ(loaded->size(), 1u);
  drop_indentation(loaded->front());
  EXPECT_TRUE(loaded->front() == deepest);
}

// `place` puts content `levels` deep into a record; `wrapping` is the levels the record puts
// around it.
template <class Record>
Holder holder(const char* name, std::size_t wrapping,
              std::function<void(Record&, std::size_t levels)> place) {
  return {name, [=](const std::string& folder) {
            check_edge<Record>(folder, wrapping, [&](std::size_t levels) {
              Record record;
              record.id = "r";
              place(record, levels);
              return record;
            });
          }};
}

std::vector<Holder> holders() {
  // Record object, nodes list, node: the content map is the fourth level.
  constexpr std::size_t kNode = 3;
  return {
      holder<domain::Task>(
          "task node", kNode,
          [](domain::Task& r, std::size_t n) { r.nodes = one_node(nested_map(n)); }),
      holder<domain::Task>("task attributes", 1,
                           [](domain::Task& r, std::size_t n) { r.attributes = nested_map(n); }),
      holder<domain::Actor>("actor attributes", 1,
                            [](domain::Actor& r, std::size_t n) { r.attributes = nested_map(n); }),
      holder<domain::Project>(
          "project node", kNode,
          [](domain::Project& r, std::size_t n) { r.nodes = one_node(nested_map(n)); }),
      holder<domain::WikiPage>(
          "wiki page node", kNode,
          [](domain::WikiPage& r, std::size_t n) { r.nodes = one_node(nested_map(n)); }),
      // A node kept in its parent's children: that list and the child add two levels.
      holder<domain::WikiPage>("wiki page child node", kNode + 2,
                               [](domain::WikiPage& r, std::size_t n) {
                                 domain::Node parent = node_holding({});
                                 parent.children = one_node(nested_map(n));
                                 r.nodes.push_back(std::move(parent));
                               }),
      holder<domain::MeetingNote>(
          "meeting note node", kNode,
          [](domain::MeetingNote& r, std::size_t n) { r.nodes = one_node(nested_map(n)); }),
      holder<domain::Standup>(
          "stand-up node", kNode,
          [](domain::Standup& r, std::size_t n) { r.nodes = one_node(nested_map(n)); }),
      holder<domain::Topic>(
          "topic node", kNode,
          [](domain::Topic& r, std::size_t n) { r.nodes = one_node(nested_map(n)); }),
      // The description nodes are a text: the record checks it whole, and a text deeper than
      // the reader takes on its own could not even be compacted.
      holder<domain::Topic>("topic description nodes", 1,
                            [](domain::Topic& r, std::size_t n) {
                              r.description_nodes = gocompat::json::RawJson{nested_text(n)};
                            }),
  };
}

class RecordDepth : public ::testing::TestWithParam<Holder> {};

TEST_P(RecordDepth, DeepestReadsBackAndOneLevelMoreIsRefusedUnwritten) {
  testing::TempFolder folder;
  GetParam().check(folder.path());
}

INSTANTIATE_TEST_SUITE_P(ContentKinds, RecordDepth, ::testing::ValuesIn(holders()),
                         [](const ::testing::TestParamInfo<Holder>& param) {
                           std::string name;
                           for (const char* c = param.param.name; *c != '\0'; ++c)
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return name;
                         });

}  // namespace
}  // namespace store
