#pragma once
// The machine-readable description of a wire record or command type, as data. A description is
// one kind among primitives, lists, maps, nullable values, tuples, record and union definitions,
// references to registry entries (by identity, or with the entry's description in place),
// opaque markers and generic parameters. Every record is described once, in the registry
// (dto/registry.h); everything else refers to that entry. Plain values with deep copies and
// deep equality; nothing here is shared between threads.

#include <compare>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace dto::description {

// An owned, never-empty value held on the heap so that descriptions can nest themselves. Copies
// copy the value; equality compares the values.
template <typename T>
class Box {
 public:
  Box(T value) : value_(std::make_unique<T>(std::move(value))) {}  // NOLINT: implicit by design
  Box(const Box& other) : value_(std::make_unique<T>(*other.value_)) {}
  Box(Box&&) noexcept = default;
  Box& operator=(const Box& other) {
    if (this != &other)
      value_ = std::make_unique<T>(*other.value_);
    return *this;
  }
  Box& operator=(Box&&) noexcept = default;
  ~Box() = default;

  // REQUIRES: not moved from.
  const T& operator*() const { return *value_; }
  T& operator*() { return *value_; }
  const T* operator->() const { return value_.get(); }
  T* operator->() { return value_.get(); }

  friend bool operator==(const Box& a, const Box& b) { return *a.value_ == *b.value_; }

 private:
  std::unique_ptr<T> value_;
};

struct TypeDescription;

enum class Primitive {
  kI8,
  kI16,
  kI32,
  kI64,
  kI128,
  kISize,
  kU8,
  kU16,
  kU32,
  kU64,
  kU128,
  kUSize,
  kBool,
  kString,
};

struct PrimitiveDescription {
  Primitive kind = Primitive::kString;
  friend bool operator==(const PrimitiveDescription&, const PrimitiveDescription&) = default;
};

// No list the system describes has a fixed length or is unique; the members exist so that the
// model can say so.
struct ListDescription {
  Box<TypeDescription> element;
  std::optional<std::size_t> fixed_length{};
  bool unique = false;
  friend bool operator==(const ListDescription&, const ListDescription&) = default;
};

struct MapDescription {
  Box<TypeDescription> key;
  Box<TypeDescription> value;
  friend bool operator==(const MapDescription&, const MapDescription&) = default;
};

// The inner description, or null.
struct NullableDescription {
  Box<TypeDescription> inner;
  friend bool operator==(const NullableDescription&, const NullableDescription&) = default;
};

// Element descriptions in order; the empty tuple describes null.
struct TupleDescription {
  std::vector<TypeDescription> elements{};
  friend bool operator==(const TupleDescription&, const TupleDescription&) = default;
};

// The "true" value of an attribute that carries no text (type override, transparent).
struct TrueMarker {
  friend bool operator==(const TrueMarker&, const TrueMarker&) = default;
};

using AttributeValue = std::variant<std::string, TrueMarker>;

// Key to value; setting a key that is present replaces its value. Ordered by key, so equal maps
// render alike.
using AttributeMap = std::map<std::string, AttributeValue, std::less<>>;

// The attribute keys by role. The values of `kSkipWhen` are the `kSkip...` words.
inline constexpr char kRenameForWriting[] = "write_as";
inline constexpr char kRenameForReading[] = "read_as";
inline constexpr char kSkipWhen[] = "skip_when";
inline constexpr char kTypeOverride[] = "type_override";
inline constexpr char kRenameAllForWriting[] = "rename_all.write";
inline constexpr char kRenameAllForReading[] = "rename_all.read";
inline constexpr char kRenameAllFieldsForWriting[] = "rename_all_fields.write";
inline constexpr char kRenameAllFieldsForReading[] = "rename_all_fields.read";
inline constexpr char kTag[] = "tag";
inline constexpr char kContentKey[] = "content_key";
inline constexpr char kTransparent[] = "transparent";

inline constexpr char kSkipAbsent[] = "absent";
inline constexpr char kSkipEmptyList[] = "empty_list";
inline constexpr char kSkipEmptyText[] = "empty_text";
inline constexpr char kSkipEmptyMap[] = "empty_map";

struct FieldDescription {
  // Absent means the field is not described; every field of the system is.
  std::optional<Box<TypeDescription>> type{};
  // The writer may leave the field out; set exactly where a skip rule stands.
  bool optional = false;
  std::string doc{};
  std::optional<std::string> deprecation{};
  AttributeMap attributes{};
  friend bool operator==(const FieldDescription&, const FieldDescription&) = default;
};

struct NoFields {
  friend bool operator==(const NoFields&, const NoFields&) = default;
};
using UnnamedFields = std::vector<FieldDescription>;
// (source name, description) in source order.
using NamedFields = std::vector<std::pair<std::string, FieldDescription>>;
using Fields = std::variant<NoFields, UnnamedFields, NamedFields>;

struct RecordDefinition {
  Fields fields{};
  AttributeMap attributes{};
  friend bool operator==(const RecordDefinition&, const RecordDefinition&) = default;
};

struct VariantDescription {
  Fields fields{};
  std::string doc{};
  std::optional<std::string> deprecation{};
  AttributeMap attributes{};
  bool skip = false;
  friend bool operator==(const VariantDescription&, const VariantDescription&) = default;
};

struct UnionDefinition {
  // (variant name, description) in declared order.
  std::vector<std::pair<std::string, VariantDescription>> variants{};
  AttributeMap attributes{};
  friend bool operator==(const UnionDefinition&, const UnionDefinition&) = default;
};

// (parameter name, argument description), in the order of the entry's parameters.
using GenericArguments = std::vector<std::pair<std::string, TypeDescription>>;

// A use of a registry entry by its identity.
struct EntryReference {
  std::string identity{};
  GenericArguments arguments{};
  friend bool operator==(const EntryReference&, const EntryReference&) = default;
};

// A use of a registry entry with, in place, what the entry's definition builder gave for the
// arguments of this use.
struct InlineReference {
  std::string identity{};
  Box<TypeDescription> description;
  friend bool operator==(const InlineReference&, const InlineReference&) = default;
};

// Marker types without a definition: any JSON number, any JSON value.
enum class Marker { kNumber, kAny };

struct MarkerReference {
  Marker marker = Marker::kAny;
  friend bool operator==(const MarkerReference&, const MarkerReference&) = default;
};

struct GenericParameter {
  std::string name{};
  friend bool operator==(const GenericParameter&, const GenericParameter&) = default;
};

struct TypeDescription {
  using Kind =
      std::variant<PrimitiveDescription, ListDescription, MapDescription, NullableDescription,
                   TupleDescription, RecordDefinition, UnionDefinition, EntryReference,
                   InlineReference, MarkerReference, GenericParameter>;
  Kind kind;

  TypeDescription(Kind k) : kind(std::move(k)) {}  // NOLINT: implicit by design
  TypeDescription(PrimitiveDescription d) : kind(d) {}
  TypeDescription(ListDescription d) : kind(std::move(d)) {}
  TypeDescription(MapDescription d) : kind(std::move(d)) {}
  TypeDescription(NullableDescription d) : kind(std::move(d)) {}
  TypeDescription(TupleDescription d) : kind(std::move(d)) {}
  TypeDescription(RecordDefinition d) : kind(std::move(d)) {}
  TypeDescription(UnionDefinition d) : kind(std::move(d)) {}
  TypeDescription(EntryReference d) : kind(std::move(d)) {}
  TypeDescription(InlineReference d) : kind(std::move(d)) {}
  TypeDescription(MarkerReference d) : kind(d) {}
  TypeDescription(GenericParameter d) : kind(std::move(d)) {}

  template <typename K>
  bool is() const {
    return std::holds_alternative<K>(kind);
  }
  // REQUIRES: is<K>().
  template <typename K>
  const K& as() const {
    return std::get<K>(kind);
  }

  friend bool operator==(const TypeDescription&, const TypeDescription&) = default;
};

// Where a record is declared: the module's source file, a line and a column.
struct SourceLocation {
  std::string file{};
  unsigned line = 0;
  unsigned column = 0;
  friend bool operator==(const SourceLocation&, const SourceLocation&) = default;
};

// One registry entry.
struct NamedRecordDescription {
  // Module path, "::", name; the registry key.
  std::string identity{};
  std::string name{};
  // Lines joined by a line feed, each with the blank that followed its comment marker.
  std::string doc{};
  std::string module_path{};
  std::optional<std::string> deprecation{};
  std::vector<GenericParameter> generic_parameters{};
  SourceLocation location{};
  // Absent while the registration is in progress, and for the shapes without a definition.
  std::optional<TypeDescription> definition{};
  friend bool operator==(const NamedRecordDescription&, const NamedRecordDescription&) = default;
};

// Small constructors that keep the record tables short.
inline TypeDescription primitive(Primitive kind) {
  return PrimitiveDescription{kind};
}
inline TypeDescription marker(Marker m) {
  return MarkerReference{m};
}
inline TypeDescription empty_tuple() {
  return TupleDescription{};
}
inline TypeDescription nullable(TypeDescription inner) {
  return NullableDescription{std::move(inner)};
}

}  // namespace dto::description
