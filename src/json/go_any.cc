/*
 * Copies, destroys, compares, builds and writes trees of free JSON values with explicit work
 * lists, so that deep nesting uses heap memory instead of call stack. Decoding runs from a history
 * through read_go_any_occurrences to go_any_from_tree, which converts the last occurrence; writing
 * a value or a bare map ends in write_tree. Queued tasks point into containers still being filled,
 * so a container must not move its children once tasks refer to them.
 */
#include "json/go_any.h"

#include <algorithm>
#include <utility>

#include "json/number.h"
#include "json/unquote.h"
#include "json/writer.h"

namespace gocompat::json {
namespace {

// An empty array or map counts as childless, because destroying it reaches no further values.
bool has_children(const GoAny& v) {
  if (const GoAnyArray* a = v.as_array())
    return !a->empty();
  if (const GoAnyMap* m = v.as_object())
    return !m->empty();
  return false;
}

// Moves the children that have children of their own onto `pending` and empties `v`'s container,
// so that no destructor below this point meets more than one level.
void take_children(GoAny& v, std::vector<GoAny>& pending) {
  if (GoAnyArray* a = v.as_array()) {
    for (GoAny& e : *a) {
      // Scalars and empty containers stay behind for clear(): of [1, [2]] only the inner array is
      // moved out.
      if (has_children(e))
        pending.push_back(std::move(e));
    }
    a->clear();
  } else if (GoAnyMap* m = v.as_object()) {
    for (auto& entry : *m) {
      if (has_children(entry.second))
        pending.push_back(std::move(entry.second));
    }
    m->clear();
  }
}

// `target` must lie outside `source`, since emplacing a container destroys whatever the target
// held.
void copy_tree(const GoAny& source, GoAny& target) {
  struct Task {
    const GoAny* from;
    GoAny* to;
  };
  std::vector<Task> work{{&source, &target}};
  while (!work.empty()) {
    const Task task = work.back();
    work.pop_back();
    if (const GoAnyArray* a = task.from->as_array()) {
      // Created at full size so that the addresses queued below stay valid; growing it child by
      // child could move elements that tasks already point to.
      GoAnyArray& copy = task.to->value.emplace<GoAnyArray>(a->size());
      for (std::size_t i = 0; i < a->size(); ++i)
        work.push_back({&(*a)[i], &copy[i]});
    } else if (const GoAnyMap* m = task.from->as_object()) {
      GoAnyMap& copy = task.to->value.emplace<GoAnyMap>();
      for (const auto& [key, value] : *m) {
        // The source is walked in key order, so each new entry belongs at the end and the hint
        // spares a search. Earlier entries must stay in place, as tasks point to them.
        auto it = copy.emplace_hint(copy.end(), key, GoAny());
        work.push_back({&value, &it->second});
      }
    } else {
      task.to->value = task.from->value;  // a scalar: no recursion
    }
  }
}

// Writes `root` (or, when it is null, `root_map` as an object) in document order with an explicit
// stack. Maps are already in key byte order, which is the order the dialect writes them in.
std::expected<void, JsonError> write_tree(std::string& out, const GoAny* root,
                                          const GoAnyMap* root_map) {
  // Exactly one of `array` and `map` is set. `index` counts the children already started and
  // decides the commas; `next` is the position in a map and has no use for an array.
  struct Frame {
    const GoAnyArray* array;
    const GoAnyMap* map;
    std::size_t index;
    GoAnyMap::const_iterator next;
  };
  std::vector<Frame> frames;

  // Writes a scalar in place or opens a container; fails only on a non-finite number.
  const auto open = [&](const GoAny& v) -> std::expected<void, JsonError> {
    switch (v.kind()) {
      case GoAnyKind::Null:
        ser::serialize_null(out);
        return {};
      case GoAnyKind::Bool:
        ser::serialize_bool(out, *v.as_bool());
        return {};
      case GoAnyKind::Number:
        return ser::serialize_f64(out, *v.as_number());
      case GoAnyKind::String:
        ser::serialize_str(out, *v.as_string());
        return {};
      case GoAnyKind::Array:
        out.push_back('[');
        frames.push_back({v.as_array(), nullptr, 0, {}});
        return {};
      case GoAnyKind::Object:
        out.push_back('{');
        frames.push_back({nullptr, v.as_object(), 0, v.as_object()->begin()});
        return {};
    }
    return {};
  };

  // A scalar root is finished by open() and pushes no frame, so the loop below does not run.
  if (root != nullptr) {
    if (auto opened = open(*root); !opened)
      return opened;
  } else {
    out.push_back('{');
    frames.push_back({nullptr, root_map, 0, root_map->begin()});
  }

  while (!frames.empty()) {
    Frame& top = frames.back();
    const GoAny* child = nullptr;
    if (top.array != nullptr) {
      if (top.index == top.array->size()) {
        out.push_back(']');
        frames.pop_back();
        continue;
      }
      // The old count decides the comma and the new one less 1 names the child. For [7,8] the
      // first pass sees 0 and writes 7, the second sees 1 and writes a comma and 8, and then index
      // 2 equals the size and closes the array.
      if (top.index++ > 0)
        out.push_back(',');
      child = &(*top.array)[top.index - 1];
    } else {
      if (top.next == top.map->end()) {
        out.push_back('}');
        frames.pop_back();
        continue;
      }
      if (top.index++ > 0)
        out.push_back(',');
      ser::write_string(out, top.next->first);
      out.push_back(':');
      child = &top.next->second;
      // Must advance before the child is opened, while `top` still refers to this frame; otherwise
      // the same member would be written again.
      ++top.next;
    }
    // `top` may dangle once open() pushes a frame; it is not used after this point.
    if (auto opened = open(*child); !opened)
      return opened;
  }
  return {};
}

}  // namespace

// Goes through copy_tree because a plain copy of the value would recurse once per level.
GoAny::GoAny(const GoAny& other) {
  copy_tree(other, *this);
}

GoAny& GoAny::operator=(const GoAny& other) {
  if (this != &other) {
    GoAny copy(other);  // `other` may live inside this tree
    // The old tree is released only after the copy is complete, so an exception while copying
    // leaves this value as it was.
    value = std::move(copy.value);
  }
  return *this;
}

GoAny& GoAny::operator=(GoAny&& other) noexcept {
  // Take `other` out first: it may be a part of the tree this assignment releases.
  Value taken = std::move(other.value);
  // The old value moves into a local GoAny, whose destructor takes deep trees apart step by step.
  // Assigning a value to itself also works, since `taken` is put back last.
  GoAny old;
  old.value = std::move(value);
  value = std::move(taken);
  return *this;
}

GoAny::~GoAny() {
  // Lets scalars and emptied containers go without building a work list. Nodes dismantled by the
  // loop below also return here, which keeps destructor calls from nesting deeper.
  if (!has_children(*this))
    return;
  std::vector<GoAny> pending;
  take_children(*this, pending);
  while (!pending.empty()) {
    // Moved out before the pop, because take_children appends to `pending` and could invalidate a
    // reference to its last element.
    GoAny node = std::move(pending.back());
    pending.pop_back();
    take_children(node, pending);
  }
}

bool operator==(const GoAny& a, const GoAny& b) noexcept {
  // Pairs still to be compared. Containers check sizes and keys at once and queue their children,
  // so the order of the work does not affect the answer.
  std::vector<std::pair<const GoAny*, const GoAny*>> work{{&a, &b}};
  while (!work.empty()) {
    const auto [x, y] = work.back();
    work.pop_back();
    if (x->kind() != y->kind())
      return false;
    switch (x->kind()) {
      case GoAnyKind::Null:
        break;
      case GoAnyKind::Bool:
        if (*x->as_bool() != *y->as_bool())
          return false;
        break;
      case GoAnyKind::Number:
        // Ordinary floating-point comparison: NaN differs from itself, and 0 equals -0.
        if (*x->as_number() != *y->as_number())
          return false;
        break;
      case GoAnyKind::String:
        if (*x->as_string() != *y->as_string())
          return false;
        break;
      case GoAnyKind::Array: {
        const GoAnyArray& xa = *x->as_array();
        const GoAnyArray& ya = *y->as_array();
        if (xa.size() != ya.size())
          return false;
        for (std::size_t i = 0; i < xa.size(); ++i)
          work.emplace_back(&xa[i], &ya[i]);
        break;
      }
      case GoAnyKind::Object: {
        const GoAnyMap& xm = *x->as_object();
        const GoAnyMap& ym = *y->as_object();
        if (xm.size() != ym.size())
          return false;
        // Both maps are in key order and equally large, so walking them in step is enough: the
        // first differing key proves the sets differ, and yi cannot run past its end.
        for (auto xi = xm.begin(), yi = ym.begin(); xi != xm.end(); ++xi, ++yi) {
          if (xi->first != yi->first)
            return false;
          work.emplace_back(&xi->second, &yi->second);
        }
        break;
      }
    }
  }
  return true;
}

std::expected<GoAny, JsonError> go_any_from_tree(const ScannedValue& value) {
  struct Task {
    const ScannedValue* from;
    GoAny* to;
  };
  GoAny result;
  // Content values hold a few dozen values: room for them at once, not a regrowth at every size.
  std::vector<Task> work;
  work.reserve(32);
  work.push_back({&value, &result});
  while (!work.empty()) {
    const Task task = work.back();
    work.pop_back();
    const ScannedValue& v = *task.from;
    switch (v.kind) {
      case JsonKind::Null:
        // Assigned explicitly because the slot may already hold a value: {"a":1,"a":null} must end
        // as null.
        task.to->value = std::monostate{};
        break;
      case JsonKind::Bool:
        task.to->value = v.flag;
        break;
      case JsonKind::Number: {
        auto number = number::parse_f64(v.span, "float64");
        if (!number)
          return std::unexpected(std::move(number.error()));
        task.to->value = *number;
        break;
      }
      case JsonKind::String:
        task.to->value = unquote::unquote(scan::string_body(v));
        break;
      case JsonKind::Array: {
        GoAnyArray& array = task.to->value.emplace<GoAnyArray>(v.elements.size());
        // Pushed last to first so that elements are popped in document order. Of [1e999, 2e999]
        // this reports 1e999, whereas check_float64_tree reports 2e999.
        for (std::size_t i = v.elements.size(); i-- > 0;)
          work.push_back({&v.elements[i], &array[i]});
        break;
      }
      case JsonKind::Object: {
        GoAnyMap& map = task.to->value.emplace<GoAnyMap>();
        // Marks where this object's tasks begin, so that the reversal below leaves the waiting
        // tasks of outer containers alone.
        const std::size_t first = work.size();
        for (const ScannedMember& member : v.members) {
          // A repeated key yields the slot it already has, so {"k":1,"k":2} queues two tasks for
          // one slot. The earlier subtree must be finished first, or its remaining tasks would
          // point into storage that the later value destroyed.
          auto slot = map.try_emplace(unquote::unquote(scan::string_body(member.key))).first;
          work.push_back({&member.value, &slot->second});
        }
        // Members convert in input order: a repeated key's later value is converted after the
        // earlier one's whole subtree and replaces it.
        std::reverse(work.begin() + static_cast<std::ptrdiff_t>(first), work.end());
        break;
      }
    }
  }
  return result;
}

std::expected<GoAnyMap, JsonError> go_any_object_from_tree(const ScannedValue& value) {
  // Tested before converting, so a wrong outer kind is reported ahead of any bad number inside. It
  // also guarantees that as_object() below is not null.
  if (value.kind != JsonKind::Object)
    return std::unexpected(JsonError::type("map", kind_name(value.kind)));
  auto converted = go_any_from_tree(value);
  if (!converted)
    return std::unexpected(std::move(converted.error()));
  return std::move(*converted->as_object());
}

std::expected<GoAnyArray, JsonError> go_any_array_from_tree(const ScannedValue& value) {
  // A null fails here too: only an actual array is accepted.
  if (value.kind != JsonKind::Array)
    return std::unexpected(JsonError::type("slice", kind_name(value.kind)));
  auto converted = go_any_from_tree(value);
  if (!converted)
    return std::unexpected(std::move(converted.error()));
  return std::move(*converted->as_array());
}

std::expected<GoAny, JsonError> read_go_any_occurrences(
    std::span<const ScannedValue* const> occurrences, bool checking_pass) {
  // Protects the back() call below and reports a broken history as an error.
  if (occurrences.empty())
    return std::unexpected(JsonError::custom(std::string(de::kHistoryInvariant)));
  // The checking pass looks at every occurrence, so 1e999 followed by 1 fails although the 1 would
  // win. The building pass skips this and converts only the last.
  if (checking_pass) {
    for (const ScannedValue* occurrence : occurrences) {
      if (auto checked = de::check_float64_tree(*occurrence); !checked)
        return std::unexpected(std::move(checked.error()));
    }
  }
  // The last occurrence counts even when it is null, unlike in last_non_null: 5 then null gives
  // null.
  return go_any_from_tree(*occurrences.back());
}

std::expected<GoAny, JsonError> decode_go_any(const de::History& history) {
  return read_go_any_occurrences(history.occurrences, history.pass == de::DecodePass::Checking);
}

// Text goes straight into `out`, so after a failure it still holds what was written before the
// failing number.
std::expected<void, JsonError> append_go_any(std::string& out, const GoAny& value) {
  return write_tree(out, &value, nullptr);
}

std::expected<void, JsonError> append_go_any_map(std::string& out, const GoAnyMap& map) {
  // The null root makes write_tree start from the map itself, which avoids copying it into a GoAny
  // first.
  return write_tree(out, nullptr, &map);
}

}  // namespace gocompat::json
