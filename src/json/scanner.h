#pragma once
// The scanner: checks a whole JSON text against the grammar and records every
// value's kind and exact input span as a tree, decoding nothing (numbers stay
// text, strings stay escaped). Iterative: nesting depth costs heap, not stack.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string_view>
#include <vector>

#include "json/error.h"

namespace gocompat::json {

// Kinds of scanned values, in their fixed order.
enum class JsonKind : std::uint8_t { Null, Bool, Number, String, Array, Object };

// "null", "bool", "number", "string", "array", "object": the `found` word of
// JsonError::Type. The view refers to static storage.
std::string_view kind_name(JsonKind kind);

// The most containers that may be open at once; opening one more fails with
// JsonError::TooDeep.
inline constexpr std::size_t kMaxNesting = 10000;

struct ScannedMember;

namespace detail {
// The storage of one scanned tree: the child lists of all its containers,
// held in a few large blocks and released at once.
class TreeStorage;
void release_tree_storage(TreeStorage* storage) noexcept;

// Every child list in a tree's storage is preceded by this header.
struct NodeListHeader {
  std::size_t size;
  TreeStorage* storage;  // the storage the list lives in
};
}  // namespace detail

// A view of the children of a scanned container, in input order. The nodes
// live in the storage of the tree's root. One pointer wide: the count sits in
// a header before the nodes.
template <class T>
class NodeList {
 public:
  NodeList() = default;
  // REQUIRES: `data` is preceded by a detail::NodeListHeader.
  explicit NodeList(T* data) : data_(data) {}

  std::size_t size() const { return data_ == nullptr ? 0 : header()->size; }
  bool empty() const { return data_ == nullptr; }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  T& front() { return data_[0]; }
  const T& front() const { return data_[0]; }
  T& back() { return data_[size() - 1]; }
  const T& back() const { return data_[size() - 1]; }
  T* data() { return data_; }
  const T* data() const { return data_; }
  T* begin() { return data_; }
  T* end() { return data_ + size(); }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size(); }

  // The storage this list lives in, or nullptr for an empty list.
  detail::TreeStorage* storage() const { return data_ == nullptr ? nullptr : header()->storage; }

 private:
  const detail::NodeListHeader* header() const {
    return reinterpret_cast<const detail::NodeListHeader*>(reinterpret_cast<const char*>(data_) -
                                                           sizeof(detail::NodeListHeader));
  }
  T* data_ = nullptr;
};

// One node of a scanned tree. `span` views the input: a string's span
// includes both quotes, a container's runs from its opening bracket to just
// past its closer, a number's is exactly its text.
//
// The root returned by scan() owns the whole tree (all child lists sit in one
// storage that it releases at once, without recursion, so any depth is
// dropped safely); every other node is a view into that storage.
// Move-only: moving the root moves the ownership; copying is not offered.
// REQUIRES: the input outlives every node scanned from it, and the root
// outlives every node (and pointer to a node) taken from its tree.
struct ScannedValue {
 private:
  bool owns_tree_ = false;  // first, to share the kind's padding

 public:
  JsonKind kind = JsonKind::Null;
  bool flag = false;                // Bool: its value
  std::string_view span;            // the value's exact input text
  NodeList<ScannedValue> elements;  // Array: elements in input order
  NodeList<ScannedMember> members;  // Object: members in input order, repeats kept

  bool is_null() const { return kind == JsonKind::Null; }

  ScannedValue() = default;
  ScannedValue(ScannedValue&& other) noexcept
      : owns_tree_(other.owns_tree_),
        kind(other.kind),
        flag(other.flag),
        span(other.span),
        elements(other.elements),
        members(other.members) {
    other.elements = {};
    other.members = {};
    other.owns_tree_ = false;
  }
  ScannedValue& operator=(ScannedValue&& other) noexcept {
    if (this != &other) {
      release();
      kind = other.kind;
      flag = other.flag;
      span = other.span;
      elements = other.elements;
      members = other.members;
      owns_tree_ = other.owns_tree_;
      other.elements = {};
      other.members = {};
      other.owns_tree_ = false;
    }
    return *this;
  }
  ScannedValue(const ScannedValue&) = delete;
  ScannedValue& operator=(const ScannedValue&) = delete;
  ~ScannedValue() { release(); }

  // Used by the scanner: this node, the root, now owns its child lists'
  // storage. REQUIRES: elements or members is not empty.
  void adopt_tree() noexcept { owns_tree_ = true; }

 private:
  void release() noexcept {
    if (!owns_tree_)
      return;
    owns_tree_ = false;
    detail::TreeStorage* storage = elements.empty() ? members.storage() : elements.storage();
    if (storage != nullptr)
      detail::release_tree_storage(storage);
  }
};

static_assert(sizeof(ScannedValue) <= 40, "scanned nodes stay small: trees are large");

// An object member's key: always a string, so only its span is kept (both
// quotes included, still escaped).
struct ScannedKey {
  static constexpr JsonKind kind = JsonKind::String;
  std::string_view span;
};

// An object member.
struct ScannedMember {
  ScannedKey key;
  ScannedValue value;
};

// Offset of `value` in the text it was scanned from.
// REQUIRES: `input` is the text that produced `value`.
inline std::uint64_t offset_in(std::string_view input, const ScannedValue& value) {
  return static_cast<std::uint64_t>(value.span.data() - input.data());
}

namespace scan {

// Scans `input` as exactly one JSON value with optional whitespace (space,
// tab, line feed, carriage return) around it. Returns the root, or
// JsonError::Syntax {offset, reason} at the first fault, or JsonError::TooDeep
// when a container is opened while kMaxNesting are open. Never recurses; the
// stack it uses does not grow with nesting. Pure; thread-safe.
std::expected<ScannedValue, JsonError> scan(std::string_view input);

// The bytes between the two quotes of a string node, still escaped.
// REQUIRES: value.kind == JsonKind::String.
inline std::string_view string_body(const ScannedValue& value) {
  return value.span.substr(1, value.span.size() - 2);
}
inline std::string_view string_body(const ScannedKey& key) {
  return key.span.substr(1, key.span.size() - 2);
}

}  // namespace scan
}  // namespace gocompat::json
