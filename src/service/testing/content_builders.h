#pragma once
// Small builders for the content rules' tests: nodes, content from JSON text, and views of the
// stored node lists. Test code only.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "json/content_map.h"
#include "service/codec/task.h"
#include "store/records.h"

namespace service::testing {

// A content map from a JSON object text. REQUIRES: the text is a JSON object.
inline gocompat::json::ContentMap content(std::string_view json) {
  auto value = service::codec::go_any::decode(json);
  EXPECT_TRUE(value.has_value()) << json;
  if (!value || value->as_object() == nullptr)
    return gocompat::json::GoAnyMap{};
  return *value->as_object();
}

inline std::string json_of(const gocompat::json::ContentMap& map) {
  if (!map)
    return "null";
  std::string out;
  EXPECT_TRUE(gocompat::json::append_go_any_map(out, *map).has_value());
  return out;
}

inline domain::Node node(std::string id, std::string type = "urn:qd:node:text",
                         std::optional<std::string> parent = std::nullopt,
                         std::int64_t position = 0) {
  domain::Node n;
  n.id = std::move(id);
  n.type = std::move(type);
  n.parent_id = std::move(parent);
  n.position = position;
  return n;
}

inline domain::NodeList entries(std::vector<domain::Node> nodes) {
  domain::NodeList out;
  for (auto& n : nodes)
    out.emplace_back(std::move(n));
  return out;
}

// "id" for each entry, "null" for an absent one.
inline std::vector<std::string> ids_of(const domain::NodeList& list) {
  std::vector<std::string> out;
  for (const auto& e : list)
    out.push_back(e ? e->id : "null");
  return out;
}

inline std::vector<std::string> ids_of(const std::vector<domain::Node>& list) {
  std::vector<std::string> out;
  for (const auto& n : list)
    out.push_back(n.id);
  return out;
}

// The tree as text: "a(b c(d)) e".
inline std::string shape(const std::vector<domain::Node>& roots) {
  std::string out;
  struct Frame {
    const domain::NodeList* list;
    std::size_t next;
  };
  domain::NodeList top;
  for (const auto& r : roots)
    top.emplace_back(r);
  std::vector<Frame> stack{{&top, 0}};
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next == f.list->size()) {
      stack.pop_back();
      if (!stack.empty())
        out += ")";
      continue;
    }
    const domain::Node& n = *(*f.list)[f.next];
    if (f.next > 0)
      out += " ";
    ++f.next;
    out += n.id;
    if (!n.children.empty()) {
      out += "(";
      stack.push_back({&n.children, 0});
    }
  }
  return out;
}

}  // namespace service::testing
