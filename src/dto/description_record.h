#pragma once
// How one wire record is described: its identity parts and doc comment as constants, its
// definition builder, and the place in the source where the describer is written. From these come
// the record's three operations: the definition builder (`describe`), the filler that completes its
// registry entry
// (`register_entry`) and the reference operation that every use goes through (`reference`).
// The describers themselves are constants, safe to read from any thread; their operations change
// the registry they are given.

#include <source_location>
#include <string>
#include <string_view>

#include "dto/description.h"
#include "dto/registry.h"

namespace dto::description {

struct RecordDescriber {
  std::string_view module_path;
  std::string_view name;
  std::string_view doc;
  // Gives the record's RecordDefinition or UnionDefinition, registering through their
  // reference operations the records that its fields reach.
  TypeDescription (*build)(DescriptionRegistry&) = nullptr;
  // Where the describer is initialised; left to its default, so that it is the real place.
  std::source_location location = std::source_location::current();

  // Module path, "::", name.
  std::string identity() const;

  // The definition builder.
  TypeDescription describe(DescriptionRegistry& registry) const { return build(registry); }

  // The filler: sets name, doc comment and module path and stores the definition that
  // `describe` gives, replacing any earlier one.
  void register_entry(DescriptionRegistry& registry, NamedRecordDescription& entry) const;

  // An EntryReference to the record without generic arguments; registers the record (with its
  // definition) at its first use.
  TypeDescription reference(DescriptionRegistry& registry) const;
};

// A registration's source location: the file as the build names it (relative to the source
// tree), line and column; by default the caller's own place.
SourceLocation source_location_of(std::source_location where = std::source_location::current());

// The parts of one field of a definition table.
struct FieldRule {
  // The wire name when it differs from the source name; empty when not.
  std::string_view wire_name{};
  // The emptiness test under which the writer leaves the field out (a kSkip... word); empty when
  // the field is always written. Sets the optional flag too.
  std::string_view skip_when{};
  bool type_override = false;
};

// A field description with empty doc text and no deprecation, carrying the rename pair, the skip
// rule with the optional flag, and the type override as `rule` says.
FieldDescription describe_field(const FieldRule& rule, TypeDescription type);

}  // namespace dto::description
