/*
 * Describes a command's answer for each kind of value by handing a value describer to one shared
 * helper. The helper registers the result shape with its arguments T and E and gives the registry
 * two ways to define it: a filler that writes the record in terms of the parameters, and a
 * callback that writes it with the actual types. The public builders differ only in the describer
 * they pass.
 */
#include "dto/description_results.h"

#include <utility>

#include "dto/description_shapes.h"

namespace dto::description {

namespace {

FieldDescription plain_field(TypeDescription type) {
  FieldDescription field;
  field.type = Box<TypeDescription>(std::move(type));
  return field;
}

// Field order matters: "ok" comes before "err" both in the generic definition and in an inline
// use.
TypeDescription outcome_record(TypeDescription ok, TypeDescription err) {
  RecordDefinition definition;
  definition.fields =
      NamedFields{{"ok", plain_field(std::move(ok))}, {"err", plain_field(std::move(err))}};
  return definition;
}

// The value type decides nothing about the entry: the filler of whichever result comes first
// gives the same parameters and the same generic definition.
void fill_result_entry(DescriptionRegistry&, NamedRecordDescription& entry) {
  entry.name = "expected";
  entry.module_path = "std";
  entry.generic_parameters = {GenericParameter{"T"}, GenericParameter{"E"}};
  entry.definition = outcome_record(GenericParameter{"T"}, GenericParameter{"E"});
}

// `value` runs once here for argument T and again in the callback when the result is written in
// place. The callback keeps its own copy, so it doesn't depend on the caller's describer.
TypeDescription describe_result_of(DescriptionRegistry& registry, const ValueDescriber& value) {
  GenericArguments arguments;
  arguments.emplace_back("T", value(registry));
  arguments.emplace_back("E", describe_text(registry));
  return registry.register_type(
      kResultIdentity, std::move(arguments), false, fill_result_entry,
      [value](DescriptionRegistry& r) { return outcome_record(value(r), describe_text(r)); },
      source_location_of());
}

}  // namespace

TypeDescription describe_result(DescriptionRegistry& registry, const RecordDescriber& record) {
  // Capturing the pointer avoids copying the record; the record must therefore outlive the
  // describer.
  const RecordDescriber* r = &record;
  return describe_result_of(registry, [r](DescriptionRegistry& reg) { return r->reference(reg); });
}

TypeDescription describe_result_list(DescriptionRegistry& registry, const RecordDescriber& record) {
  const RecordDescriber* r = &record;
  return describe_result_of(registry,
                            [r](DescriptionRegistry& reg) { return describe_list(reg, *r); });
}

TypeDescription describe_result_option(DescriptionRegistry& registry,
                                       const RecordDescriber& record) {
  const RecordDescriber* r = &record;
  return describe_result_of(registry,
                            [r](DescriptionRegistry& reg) { return describe_option(reg, *r); });
}

// The value needs no entry here, yet the registry still gains std::string, because E is text.
TypeDescription describe_result_unit(DescriptionRegistry& registry) {
  return describe_result_of(registry, [](DescriptionRegistry&) { return empty_tuple(); });
}

TypeDescription describe_result_string(DescriptionRegistry& registry) {
  return describe_result_of(registry, describe_text);
}

TypeDescription describe_result_bool(DescriptionRegistry& registry) {
  return describe_result_of(registry,
                            [](DescriptionRegistry&) { return primitive(Primitive::kBool); });
}

TypeDescription describe_result_i32(DescriptionRegistry& registry) {
  return describe_result_of(registry,
                            [](DescriptionRegistry&) { return primitive(Primitive::kI32); });
}

}  // namespace dto::description
