/*
 * Registers the standard shapes, giving each a fixed identity, its arguments, a filler for the
 * entry and a callback that produces the type when it is written in place. Lists and maps ask
 * register_type for the inline form through its boolean argument, while text and the marker pass
 * false and turn on the registry's inline switch around the call. The channel does neither, so it
 * is normally a reference. Options bypass registration and only wrap the record's reference.
 */
#include "dto/description_shapes.h"

#include <string>
#include <utility>

namespace dto::description {

namespace {

// Fills a shape entry: name, module path and generic parameters; no definition.
Filler shape_filler(std::string name, std::string module_path,
                    std::vector<std::string> parameters) {
  // The closure owns the strings, so it can outlive this call, and it copies them into the entry,
  // so it can run more than once.
  return [name = std::move(name), module_path = std::move(module_path),
          parameters = std::move(parameters)](DescriptionRegistry&, NamedRecordDescription& entry) {
    entry.name = name;
    entry.module_path = module_path;
    // Emptied first so that filling an entry again doesn't append: the map keeps K and V rather
    // than K, V, K, V.
    entry.generic_parameters.clear();
    for (const auto& p : parameters)
      entry.generic_parameters.push_back(GenericParameter{p});
  };
}

TypeDescription text_primitive(DescriptionRegistry&) {
  return primitive(Primitive::kString);
}

}  // namespace

TypeDescription describe_text(DescriptionRegistry& registry) {
  return registry.with_inline_switch([&registry] {
    return registry.register_type(kTextIdentity, {}, false, shape_filler("string", "std", {}),
                                  text_primitive, source_location_of());
  });
}

// `element` is called for argument T before the list is registered, and again in the callback for
// the inline element. It must give a suitable description both times.
TypeDescription describe_list_of(DescriptionRegistry& registry, const ValueDescriber& element) {
  GenericArguments arguments;
  arguments.emplace_back("T", element(registry));
  return registry.register_type(
      kListIdentity, std::move(arguments), true, shape_filler("vector", "std", {"T"}),
      [element](DescriptionRegistry& r) -> TypeDescription { return ListDescription{element(r)}; },
      source_location_of());
}

TypeDescription describe_text_list(DescriptionRegistry& registry) {
  return describe_list_of(registry, describe_text);
}

TypeDescription describe_list(DescriptionRegistry& registry, const RecordDescriber& record) {
  // A pointer is captured to avoid copying the record, which must outlive the describer.
  const RecordDescriber* described = &record;
  return describe_list_of(registry,
                          [described](DescriptionRegistry& r) { return described->reference(r); });
}

TypeDescription describe_option(DescriptionRegistry& registry, const RecordDescriber& record) {
  return nullable(record.reference(registry));
}

TypeDescription describe_content_map(DescriptionRegistry& registry) {
  GenericArguments arguments;
  arguments.emplace_back("K", describe_text(registry));
  arguments.emplace_back("V", marker(Marker::kAny));
  return registry.register_type(
      kMapIdentity, std::move(arguments), true, shape_filler("map", "std", {"K", "V"}),
      [](DescriptionRegistry& r) -> TypeDescription {
        return MapDescription{describe_text(r), marker(Marker::kAny)};
      },
      source_location_of());
}

// `argument` is already described when the switch goes on, so the switch affects the marker but
// not the form of its argument.
TypeDescription describe_marker_of(DescriptionRegistry& registry, TypeDescription argument) {
  return registry.with_inline_switch([&registry, &argument] {
    GenericArguments arguments;
    arguments.emplace_back("T", std::move(argument));
    return registry.register_type(
        kMarkerIdentity, std::move(arguments), false,
        shape_filler("TypeMarker", "dto::description", {"T"}),
        [](DescriptionRegistry&) { return empty_tuple(); }, source_location_of());
  });
}

namespace {

// The channel's definition: one unnamed field described as the marker shape of `argument`,
// written inline, which is null.
TypeDescription channel_definition(DescriptionRegistry& registry, TypeDescription argument) {
  FieldDescription field;
  field.type = Box<TypeDescription>(describe_marker_of(registry, std::move(argument)));
  RecordDefinition definition;
  definition.fields = UnnamedFields{std::move(field)};
  return definition;
}

}  // namespace

// The filler uses the parameter Event, while the callback describes the actual event again for an
// inline use.
TypeDescription describe_channel_of(DescriptionRegistry& registry, const ValueDescriber& event) {
  GenericArguments arguments;
  arguments.emplace_back(kChannelParameter, event(registry));
  return registry.register_type(
      kChannelIdentity, std::move(arguments), false,
      [](DescriptionRegistry& r, NamedRecordDescription& entry) {
        // Building the definition also registers the marker shape, so the filler changes the
        // registry beyond this entry.
        entry.name = kChannelName;
        entry.module_path = kChannelModulePath;
        entry.generic_parameters = {GenericParameter{kChannelParameter}};
        // The registry drops this definition again: the channel's content stays undescribed.
        entry.definition = channel_definition(r, GenericParameter{kChannelParameter});
      },
      [event](DescriptionRegistry& r) { return channel_definition(r, event(r)); },
      source_location_of());
}

}  // namespace dto::description
