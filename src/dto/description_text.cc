/*
 * Turns a description tree into compact JSON by walking it depth first and appending to one string
 * that the whole walk shares. The public functions at the end start the walk at a type, a field or
 * a registry entry. From there put_description, put_fields and put_field call one another until
 * they reach leaves such as primitives or markers. Nothing is sorted on the way, so the text
 * follows the order in which the description holds its parts.
 */
#include "dto/description_text.h"

#include <string_view>
#include <type_traits>

#include "dto/wire_writer.h"

namespace dto::description {

namespace {

// A value that matches no case reaches the "?" at the end, so a printable word comes back for it
// too.
std::string_view primitive_name(Primitive p) {
  switch (p) {
    case Primitive::kI8:
      return "i8";
    case Primitive::kI16:
      return "i16";
    case Primitive::kI32:
      return "i32";
    case Primitive::kI64:
      return "i64";
    case Primitive::kI128:
      return "i128";
    case Primitive::kISize:
      return "isize";
    case Primitive::kU8:
      return "u8";
    case Primitive::kU16:
      return "u16";
    case Primitive::kU32:
      return "u32";
    case Primitive::kU64:
      return "u64";
    case Primitive::kU128:
      return "u128";
    case Primitive::kUSize:
      return "usize";
    case Primitive::kBool:
      return "bool";
    case Primitive::kString:
      return "string";
  }
  return "?";
}

void put_string(std::string& out, std::string_view text) {
  wire::write_string(out, text);
}

// Declared ahead because the recursion is a cycle: a record's fields lead to put_field, which
// leads back to put_description for the field's type.
void put_description(std::string& out, const TypeDescription& d);
void put_field(std::string& out, const FieldDescription& f);

// A text value is quoted and the other alternative becomes a bare true, so the text "true" and the
// marker stay distinct. An empty-list rule with an override gives
// {"skip_when":"empty_list","type_override":true}.
void put_attributes(std::string& out, const AttributeMap& attributes) {
  out += '{';
  bool first = true;
  for (const auto& [key, value] : attributes) {
    if (!first)
      out += ',';
    first = false;
    put_string(out, key);
    out += ':';
    if (const auto* text = std::get_if<std::string>(&value)) {
      put_string(out, *text);
    } else {
      out += "true";
    }
  }
  out += '}';
}

// NoFields gives the word "none", while an unnamed or named list without members gives [], so
// having no field list and having an empty one read differently.
void put_fields(std::string& out, const Fields& fields) {
  if (std::holds_alternative<NoFields>(fields)) {
    out += "\"none\"";
    return;
  }
  out += '[';
  bool first = true;
  if (const auto* unnamed = std::get_if<UnnamedFields>(&fields)) {
    for (const auto& f : *unnamed) {
      if (!first)
        out += ',';
      first = false;
      put_field(out, f);
    }
  } else {
    // A named field goes out as a [name,field] pair inside an array, not as an object member, so
    // field order counts when two texts are compared.
    for (const auto& [name, f] : std::get<NamedFields>(fields)) {
      if (!first)
        out += ',';
      first = false;
      out += '[';
      put_string(out, name);
      out += ',';
      put_field(out, f);
      out += ']';
    }
  }
  out += ']';
}

// Each member brings its own leading comma, so the caller must already have written a member of
// the same object. An empty doc is dropped, but a deprecation is tested for presence, so an empty
// note still appears as "deprecated":"".
void put_optional_members(std::string& out, const std::string& doc,
                          const std::optional<std::string>& deprecation,
                          const AttributeMap& attributes) {
  if (!doc.empty()) {
    out += ",\"doc\":";
    put_string(out, doc);
  }
  if (deprecation) {
    out += ",\"deprecated\":";
    put_string(out, *deprecation);
  }
  if (!attributes.empty()) {
    out += ",\"attrs\":";
    put_attributes(out, attributes);
  }
}

// The type member is written even when there is no type, as null. This gives the object a first
// member, on which the leading commas of the later ones depend.
void put_field(std::string& out, const FieldDescription& f) {
  out += '{';
  if (f.type) {
    out += "\"type\":";
    put_description(out, **f.type);
  } else {
    out += "\"type\":null";
  }
  if (f.optional)
    out += ",\"optional\":true";
  put_optional_members(out, f.doc, f.deprecation, f.attributes);
  out += '}';
}

void put_variant(std::string& out, const VariantDescription& v) {
  out += "{\"fields\":";
  put_fields(out, v.fields);
  put_optional_members(out, v.doc, v.deprecation, v.attributes);
  if (v.skip)
    out += ",\"skip\":true";
  out += '}';
}

void put_description(std::string& out, const TypeDescription& d) {
  std::visit(
      [&out](const auto& k) {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, PrimitiveDescription>) {
          put_string(out, primitive_name(k.kind));
        } else if constexpr (std::is_same_v<K, ListDescription>) {
          out += "{\"list\":";
          put_description(out, *k.element);
          // Presence is tested, not the number, so a fixed length of 0 is written as "length":0.
          if (k.fixed_length)
            out += ",\"length\":" + std::to_string(*k.fixed_length);
          if (k.unique)
            out += ",\"unique\":true";
          out += '}';
        } else if constexpr (std::is_same_v<K, MapDescription>) {
          out += "{\"map\":[";
          put_description(out, *k.key);
          out += ',';
          put_description(out, *k.value);
          out += "]}";
        } else if constexpr (std::is_same_v<K, NullableDescription>) {
          out += "{\"nullable\":";
          put_description(out, *k.inner);
          out += '}';
        } else if constexpr (std::is_same_v<K, TupleDescription>) {
          out += "{\"tuple\":[";
          for (std::size_t i = 0; i < k.elements.size(); ++i) {
            if (i)
              out += ',';
            put_description(out, k.elements[i]);
          }
          out += "]}";
        } else if constexpr (std::is_same_v<K, RecordDefinition>) {
          out += "{\"record\":";
          put_fields(out, k.fields);
          if (!k.attributes.empty()) {
            out += ",\"attrs\":";
            put_attributes(out, k.attributes);
          }
          out += '}';
        } else if constexpr (std::is_same_v<K, UnionDefinition>) {
          out += "{\"union\":[";
          bool first = true;
          for (const auto& [name, v] : k.variants) {
            if (!first)
              out += ',';
            first = false;
            out += '[';
            put_string(out, name);
            out += ',';
            put_variant(out, v);
            out += ']';
          }
          out += ']';
          if (!k.attributes.empty()) {
            out += ",\"attrs\":";
            put_attributes(out, k.attributes);
          }
          out += '}';
        } else if constexpr (std::is_same_v<K, EntryReference>) {
          out += "{\"ref\":";
          put_string(out, k.identity);
          // Arguments are name and description pairs, as in {"ref":"x::T","args":[["A","bool"]]}.
          // The entry behind the identity is not looked up or expanded, which is why the text of a
          // record that refers to itself ends.
          if (!k.arguments.empty()) {
            out += ",\"args\":[";
            bool first = true;
            for (const auto& [name, a] : k.arguments) {
              if (!first)
                out += ',';
              first = false;
              out += '[';
              put_string(out, name);
              out += ',';
              put_description(out, a);
              out += ']';
            }
            out += ']';
          }
          out += '}';
        } else if constexpr (std::is_same_v<K, InlineReference>) {
          out += "{\"inline\":";
          put_string(out, k.identity);
          out += ",\"as\":";
          put_description(out, *k.description);
          out += '}';
        } else if constexpr (std::is_same_v<K, MarkerReference>) {
          out += k.marker == Marker::kNumber ? "{\"marker\":\"number\"}" : "{\"marker\":\"any\"}";
        } else {
          // Whatever is left must be a generic parameter. A new alternative without a branch above
          // stops the build here instead of being written as a parameter.
          static_assert(std::is_same_v<K, GenericParameter>);
          out += "{\"param\":";
          put_string(out, k.name);
          out += '}';
        }
      },
      d.kind);
}

}  // namespace

std::string description_text(const TypeDescription& description) {
  std::string out;
  put_description(out, description);
  return out;
}

std::string field_text(const FieldDescription& field) {
  std::string out;
  put_field(out, field);
  return out;
}

std::string entry_text(const NamedRecordDescription& entry) {
  std::string out = "{\"identity\":";
  put_string(out, entry.identity);
  out += ",\"name\":";
  put_string(out, entry.name);
  out += ",\"module\":";
  put_string(out, entry.module_path);
  if (!entry.doc.empty()) {
    out += ",\"doc\":";
    put_string(out, entry.doc);
  }
  if (entry.deprecation) {
    out += ",\"deprecated\":";
    put_string(out, *entry.deprecation);
  }
  if (!entry.generic_parameters.empty()) {
    out += ",\"params\":[";
    for (std::size_t i = 0; i < entry.generic_parameters.size(); ++i) {
      if (i)
        out += ',';
      put_string(out, entry.generic_parameters[i].name);
    }
    out += ']';
  }
  out += ",\"source\":";
  // The three parts are joined before the string is written, so the path is escaped within one
  // value: {"f", 1, 2} becomes "f:1:2".
  put_string(out, entry.location.file + ":" + std::to_string(entry.location.line) + ":" +
                      std::to_string(entry.location.column));
  if (entry.definition) {
    out += ",\"definition\":";
    put_description(out, *entry.definition);
  }
  out += '}';
  return out;
}

}  // namespace dto::description
