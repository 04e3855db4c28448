#pragma once
// The standard descriptions that record definitions and command signatures use: text, the list,
// map and marker shapes, optional records and the web-view framework's channel type. Each shape
// has one registry entry under an identity that no use's arguments change; lists, maps, markers
// and text stand in place where they are used, so no entry is ever made for, say, a list of
// tasks. Every function changes only the registry it is given and never fails.

#include <functional>

#include "dto/description.h"
#include "dto/description_record.h"
#include "dto/registry.h"

namespace dto::description {

// Identities of the standard entries.
inline constexpr char kTextIdentity[] = "std::string";
inline constexpr char kListIdentity[] = "std::vector";
inline constexpr char kMapIdentity[] = "std::map";
inline constexpr char kMarkerIdentity[] = "dto::description::TypeMarker";
inline constexpr char kChannelIdentity[] = "shell::ipc::Channel";
// The channel's one type parameter.
inline constexpr char kChannelParameter[] = "Event";

// Describes one value type against the registry; used where a shape must describe its argument
// afresh for an inline use.
using ValueDescriber = std::function<TypeDescription(DescriptionRegistry&)>;

// Text: the standard text entry registered with the inline switch on, so an InlineReference
// carrying the text primitive.
TypeDescription describe_text(DescriptionRegistry& registry);

// A list whose element `element` describes: the list shape used inline with T = the element's
// description; an InlineReference carrying the ListDescription.
TypeDescription describe_list_of(DescriptionRegistry& registry, const ValueDescriber& element);

// The list of text.
TypeDescription describe_text_list(DescriptionRegistry& registry);

// The list of a record: its element is an EntryReference to the record (registered on first
// use), which keeps a record that lists itself finite.
TypeDescription describe_list(DescriptionRegistry& registry, const RecordDescriber& record);

// A record or null: the NullableDescription around the record's EntryReference; no entry of its
// own.
TypeDescription describe_option(DescriptionRegistry& registry, const RecordDescriber& record);

// The content map: the map shape used inline with K = text and V = the opaque any-value marker.
TypeDescription describe_content_map(DescriptionRegistry& registry);

// The marker shape used with T = `argument` while the inline switch is on: the InlineReference
// carrying the empty tuple.
TypeDescription describe_marker_of(DescriptionRegistry& registry, TypeDescription argument);

// The framework's channel carrying what `event` describes (described first): an EntryReference
// to the channel entry with that one argument. The entry keeps no definition.
TypeDescription describe_channel_of(DescriptionRegistry& registry, const ValueDescriber& event);

}  // namespace dto::description
