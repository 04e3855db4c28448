/*
 * Matches object keys to fields, picks the occurrences that count, and checks the kinds and
 * numbers of scanned values. Key lookup tries exact bytes over the whole table before it tries
 * folds, and folds are compared unit by unit so that no folded text is built. The history
 * functions return pointers and views into what they are given, so the history and the scanned
 * tree must outlive the results.
 */
#include "json/decode.h"

#include "json/number.h"
#include "json/text.h"

namespace gocompat::json::de {
namespace {

// Folds ASCII letters to upper case, plus the two other characters whose case folding lands on an
// ASCII letter: U+017F becomes S and U+212A becomes K. Everything else is compared as it stands.
char32_t fold_rune(char32_t c) {
  if (c >= 'a' && c <= 'z')
    return c - 32;
  if (c == 0x017F)
    return 'S';
  if (c == 0x212A)
    return 'K';
  return c;
}

// The next folded unit of `s` at `i`: a folded code point, or for an
// ill-formed byte the byte itself offset past the code point range, so that
// bytes compare as bytes just as map_fold copies them.
char32_t next_folded(std::string_view s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) {
    ++i;
    return fold_rune(b);
  }
  const strings::DecodedRune r = strings::decode_rune(s.substr(i));
  if (!r.valid) {
    i += 1;
    // Code points end at 0x10FFFF, so a stray byte 0xFF becomes 0x1100FF and cannot equal the
    // character U+00FF.
    return 0x110000 + b;
  }
  i += r.size;
  return fold_rune(r.rune);
}

}  // namespace

bool fold_equal(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (next_folded(a, i) != next_folded(b, j))
      return false;
  }
  // A shared prefix also ends the loop, so both texts must be used up: "id" against "idx" stops
  // with i at its end but j at 2 of 3.
  return i == a.size() && j == b.size();
}

std::optional<std::size_t> find_field_index(std::span<const std::string_view> fields,
                                            std::string_view key) {
  for (std::size_t k = 0; k < fields.size(); ++k) {
    if (fields[k] == key)
      return k;
  }
  // Runs only when no name is equal byte for byte; in one loop, a key NAME would stop at an
  // earlier field called name.
  for (std::size_t k = 0; k < fields.size(); ++k) {
    if (fold_equal(fields[k], key))
      return k;
  }
  return std::nullopt;
}

std::optional<std::string_view> find_field(std::span<const std::string_view> fields,
                                           std::string_view key) {
  const auto index = find_field_index(fields, key);
  if (!index)
    return std::nullopt;
  return fields[*index];
}

const ScannedValue* last_non_null(const History& history) {
  for (auto it = history.occurrences.rbegin(); it != history.occurrences.rend(); ++it) {
    if (!(*it)->is_null())
      return *it;
  }
  return nullptr;
}

std::span<const ScannedValue* const> after_last_null(const History& history) {
  const auto& occ = history.occurrences;
  // Moves back from the end until the element before `start` is null: for a, null, b it goes from
  // 3 to 2 and leaves only b.
  std::size_t start = occ.size();
  while (start > 0 && !occ[start - 1]->is_null())
    --start;
  return std::span<const ScannedValue* const>(occ.data() + start, occ.size() - start);
}

KindTest kind_test_for(std::string_view target) {
  if (target == "bool")
    return is_bool_kind;
  if (target == "int" || target == "float64")
    return is_number_kind;
  if (target == "string")
    return is_string_kind;
  if (target == "slice")
    return is_array_kind;
  if (target == "map" || target == "struct")
    return is_object_kind;
  return nullptr;
}

std::expected<void, JsonError> check_kinds(const History& history, KindTest accepts,
                                           std::string_view target) {
  for (const ScannedValue* v : history.occurrences) {
    if (v->is_null() || accepts(v->kind))
      continue;
    return std::unexpected(JsonError::type(target, kind_name(v->kind)));
  }
  return {};
}

std::expected<void, JsonError> check_kinds(const History& history, std::string_view target) {
  KindTest accepts = kind_test_for(target);
  // An unknown target gets a predicate that refuses every kind, so a null function pointer is not
  // called; null occurrences still pass.
  if (accepts == nullptr)
    accepts = [](JsonKind) { return false; };
  return check_kinds(history, accepts, target);
}

std::expected<void, JsonError> check_float64_tree(const ScannedValue& value) {
  // Room for a content value's few dozen children at once.
  std::vector<const ScannedValue*> pending;
  pending.reserve(32);
  pending.push_back(&value);
  while (!pending.empty()) {
    const ScannedValue* v = pending.back();
    pending.pop_back();
    switch (v->kind) {
      case JsonKind::Number:
        // Only the failure matters here; the parsed double is dropped.
        if (auto r = number::parse_f64(v->span, "float64"); !r) {
          return std::unexpected(std::move(r.error()));
        }
        break;
      case JsonKind::Array:
        for (const ScannedValue& e : v->elements)
          pending.push_back(&e);
        break;
      case JsonKind::Object:
        for (const ScannedMember& m : v->members)
          pending.push_back(&m.value);
        break;
      default:
        break;
    }
  }
  return {};
}

}  // namespace gocompat::json::de
