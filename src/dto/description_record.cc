/*
 * Turns constant describers and field rules into registry entries and field descriptions. Asking
 * for a reference hands the registry two callbacks, one that fills the entry and one that gives
 * the bare definition, and both end in the record's builder, which may ask the same registry for
 * further references.
 */
#include "dto/description_record.h"

#include <utility>

namespace dto::description {

std::string RecordDescriber::identity() const {
  std::string id(module_path);
  id += "::";
  id += name;
  return id;
}

void RecordDescriber::register_entry(DescriptionRegistry& registry,
                                     NamedRecordDescription& entry) const {
  entry.name = std::string(name);
  entry.doc = std::string(doc);
  entry.module_path = std::string(module_path);
  // The builder may register other records while this entry is still being filled, so entry has to
  // stay valid as the registry grows.
  entry.definition = describe(registry);
}

TypeDescription RecordDescriber::reference(DescriptionRegistry& registry) const {
  // The callbacks hold the describer's address, so it must outlive their last call.
  const RecordDescriber* self = this;
  return registry.register_type(
      identity(), {}, false,
      [self](DescriptionRegistry& r, NamedRecordDescription& e) { self->register_entry(r, e); },
      [self](DescriptionRegistry& r) { return self->describe(r); }, source_location_of(location));
}

SourceLocation source_location_of(std::source_location where) {
  return SourceLocation{where.file_name(), where.line(), where.column()};
}

FieldDescription describe_field(const FieldRule& rule, TypeDescription type) {
  FieldDescription field;
  // The flag and the skip attribute follow from the same test, so neither appears without the
  // other.
  field.optional = !rule.skip_when.empty();
  if (!rule.wire_name.empty()) {
    field.attributes.insert_or_assign(kRenameForWriting, std::string(rule.wire_name));
    field.attributes.insert_or_assign(kRenameForReading, std::string(rule.wire_name));
  }
  if (!rule.skip_when.empty()) {
    field.attributes.insert_or_assign(kSkipWhen, std::string(rule.skip_when));
  }
  if (rule.type_override) {
    field.attributes.insert_or_assign(kTypeOverride, TrueMarker{});
  }
  field.type = Box<TypeDescription>(std::move(type));
  return field;
}

}  // namespace dto::description
