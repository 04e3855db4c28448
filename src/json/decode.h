#pragma once
// Decoding rules shared by every reader of the dialect: how an object key
// finds its field, which of several occurrences counts, which JSON kinds a
// target accepts, and the number check of free values. Pure; thread-safe.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "json/error.h"
#include "json/scanner.h"

namespace gocompat::json::de {

// A parse reads every record twice: first checking every occurrence (the
// result is dropped), then building the effective value.
enum class DecodePass : std::uint8_t { Checking = 0, Building = 1 };

// Every value one thing received, in document order (references into the
// scanned tree, never copies), with the pass in which they are decoded.
// Invariant: at least one occurrence ("a history holds at least one
// occurrence" is the text of a fault when it does not hold).
// The occurrences of one history in document order. A field is almost always given once, and a
// record's reading makes a history for every field, element and member it meets: the first two
// occurrences are held in place, so that most histories allocate nothing.
class OccurrenceList {
 public:
  using value_type = const ScannedValue*;
  using const_iterator = const value_type*;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;

  OccurrenceList() = default;
  OccurrenceList(std::initializer_list<value_type> values) { assign(values.begin(), values.end()); }
  OccurrenceList(const OccurrenceList& other) { assign(other.begin(), other.end()); }
  OccurrenceList(OccurrenceList&& other) noexcept { take(other); }
  OccurrenceList& operator=(const OccurrenceList& other) {
    if (this != &other)
      assign(other.begin(), other.end());
    return *this;
  }
  OccurrenceList& operator=(OccurrenceList&& other) noexcept {
    if (this != &other) {
      spilled_.clear();
      spilled_.shrink_to_fit();
      take(other);
    }
    return *this;
  }
  ~OccurrenceList() = default;

  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  const value_type* data() const noexcept { return spilled_.empty() ? held_ : spilled_.data(); }
  const_iterator begin() const noexcept { return data(); }
  const_iterator end() const noexcept { return data() + size_; }
  const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }
  value_type operator[](std::size_t i) const noexcept { return data()[i]; }
  value_type front() const noexcept { return data()[0]; }
  value_type back() const noexcept { return data()[size_ - 1]; }
  operator std::span<const ScannedValue* const>() const noexcept { return {data(), size_}; }

  void push_back(value_type value) {
    if (spilled_.empty() && size_ < kHeld) {
      held_[size_++] = value;
      return;
    }
    if (spilled_.empty())
      spilled_.assign(held_, held_ + size_);
    spilled_.push_back(value);
    ++size_;
  }
  void reserve(std::size_t count) {
    if (count > kHeld && spilled_.empty()) {
      spilled_.reserve(count);
      spilled_.assign(held_, held_ + size_);
    }
  }
  void clear() noexcept {
    spilled_.clear();
    size_ = 0;
  }
  template <class It>
  void assign(It first, It last) {
    clear();
    for (; first != last; ++first)
      push_back(*first);
  }

 private:
  static constexpr std::size_t kHeld = 2;

  void take(OccurrenceList& other) noexcept {
    size_ = other.size_;
    std::copy(other.held_, other.held_ + kHeld, held_);
    spilled_ = std::move(other.spilled_);
    other.spilled_.clear();
    other.size_ = 0;
  }

  // Invariant: spilled_ is empty, and the first size_ of held_ are the occurrences, or spilled_
  // holds all size_ of them.
  value_type held_[kHeld] = {};
  std::size_t size_ = 0;
  std::vector<value_type> spilled_;
};

struct History {
  OccurrenceList occurrences;
  DecodePass pass = DecodePass::Checking;
};

inline constexpr std::string_view kHistoryInvariant = "a history holds at least one occurrence";

// Returns the index in `fields` (declaration order) of the field `key`
// matches: a name equal byte for byte; else the first name whose
// strings::map_fold equals the key's; else none (the member is ignored).
// `key` is unquoted text. Does not allocate.
std::optional<std::size_t> find_field_index(std::span<const std::string_view> fields,
                                            std::string_view key);

// The same, returning the table's name of the matched field.
std::optional<std::string_view> find_field(std::span<const std::string_view> fields,
                                           std::string_view key);

// True when the two texts have equal folds (strings::map_fold), without
// building either fold.
bool fold_equal(std::string_view a, std::string_view b);

// The last occurrence that is not null, or nullptr when there is none.
const ScannedValue* last_non_null(const History& history);

// The occurrences after the last null one; all of them when none is null,
// none when the last is null. A view into `history`.
std::span<const ScannedValue* const> after_last_null(const History& history);

// A kind predicate: whether a target accepts a non-null JSON kind.
using KindTest = bool (*)(JsonKind);
inline bool is_bool_kind(JsonKind k) {
  return k == JsonKind::Bool;
}
inline bool is_number_kind(JsonKind k) {
  return k == JsonKind::Number;
}
inline bool is_string_kind(JsonKind k) {
  return k == JsonKind::String;
}
inline bool is_array_kind(JsonKind k) {
  return k == JsonKind::Array;
}
inline bool is_object_kind(JsonKind k) {
  return k == JsonKind::Object;
}

// The predicate of a target name: "bool", "int", "float64", "string",
// "slice", "map", "struct"; nullptr for any other name.
KindTest kind_test_for(std::string_view target);

// Walks the history in order, skipping nulls and occurrences `accepts`
// admits; the first other one fails with JsonError::Type {expected: target,
// found: its kind name}. Every occurrence is tested, not only the effective
// one. REQUIRES: `target` refers to static storage.
std::expected<void, JsonError> check_kinds(const History& history, KindTest accepts,
                                           std::string_view target);
// check_kinds with kind_test_for(target). REQUIRES: a known target name.
std::expected<void, JsonError> check_kinds(const History& history, std::string_view target);

// Reads every number of the tree as a double (target "float64") with an
// explicit stack: the node itself first, then children pushed in order and
// popped last first, so of two failing numbers in one array the later one is
// reported. Fails with JsonError::Number {literal, "float64"}. No recursion.
std::expected<void, JsonError> check_float64_tree(const ScannedValue& value);

}  // namespace gocompat::json::de
