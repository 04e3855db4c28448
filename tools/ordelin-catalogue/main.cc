// ordelin-catalogue: writes what the core's command catalogue and record descriptions tell the
// front end, as one TypeScript module: every command in registration order with its arguments'
// keys and kinds in order, every wire record's keys in the order the core writes them, and every
// tagged wire union's tag with each variant's tag value and keys. The front end's bridge is held
// against the module by its own checks; ctest holds the module against the core with --check. A
// build tool only: the program itself writes no description out.
//
//   ordelin-catalogue              prints the module
//   ordelin-catalogue --check F    succeeds when F holds the module, else names the first line
//                                  that differs and fails
//   ordelin-catalogue --write F    replaces F with the module
//
// Exit status: 0 on success, 1 when the check or the write fails or a description uses a shape
// the module cannot show, 2 for a usage error. The module is laid out as the front end's
// formatter lays it out, so that it passes its check.

#include <algorithm>
#include <cstdio>
#include <expected>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "dto/command_descriptions.h"
#include "dto/registry.h"
#include "store/fs.h"

namespace {

namespace description = dto::description;
using description::ParameterKind;

constexpr std::size_t kLineWidth = 100;

constexpr std::string_view kHeader =
    "// Written by tools/ordelin-catalogue from the core's command catalogue and record\n"
    "// descriptions; do not edit. ctest fails while this copy differs from the core's; rewrite "
    "it\n"
    "// with `cmake --build <build folder> --target frontend-catalogue`, then make the bridge\n"
    "// follow.\n";

std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\')
      out += '\\';
    out += c;
  }
  return out + "\"";
}

// The kind word of an argument, as the front end's checks map it to a TypeScript type.
std::string kind_word(const description::CommandParameter& parameter) {
  switch (parameter.kind) {
    case ParameterKind::kText:
      return "text";
    case ParameterKind::kBool:
      return "bool";
    case ParameterKind::kI32:
      return "i32";
    case ParameterKind::kTextList:
      return "textList";
    case ParameterKind::kBytes:
      return "bytes";
    case ParameterKind::kRecord:
      return std::string(parameter.record->name);
    case ParameterKind::kChannel:
      return "channel";
    case ParameterKind::kState:
    case ParameterKind::kHandle:
      break;
  }
  return "";
}

// One member `key: [elements],` of an object, indented by `indent` spaces (two at the first
// level): on one line when it fits, else one element per line. A list of two or more lists is
// always one element per line, as the formatter writes it.
void put_member(std::string& out, std::string_view key, const std::vector<std::string>& elements,
                bool elements_are_lists, std::size_t indent = 2) {
  const std::string margin(indent, ' ');
  std::string line = margin + std::string(key) + ": [";
  for (std::size_t i = 0; i < elements.size(); ++i)
    line += (i == 0 ? "" : ", ") + elements[i];
  line += "],";
  if (line.size() <= kLineWidth && !(elements_are_lists && elements.size() > 1)) {
    out += line + "\n";
    return;
  }
  out += margin + std::string(key) + ": [\n";
  for (const std::string& element : elements)
    out += margin + "  " + element + ",\n";
  out += margin + "],\n";
}

// The keys of a record with named fields, in declared order: each field's wire name where it has
// one, else its source name. Empty for unions and for records without named fields.
std::vector<std::string> wire_keys(const description::NamedRecordDescription& entry) {
  std::vector<std::string> keys;
  if (!entry.definition)
    return keys;
  const auto* record = std::get_if<description::RecordDefinition>(&entry.definition->kind);
  if (record == nullptr)
    return keys;
  const auto* named = std::get_if<description::NamedFields>(&record->fields);
  if (named == nullptr)
    return keys;
  for (const auto& [name, field] : *named) {
    const auto renamed = field.attributes.find(description::kRenameForWriting);
    const auto* wire =
        renamed == field.attributes.end() ? nullptr : std::get_if<std::string>(&renamed->second);
    keys.push_back(quoted(wire != nullptr ? *wire : name));
  }
  return keys;
}

// A name as a rename-all rule of a union writes it: "lowercase" (the whole name in lower case)
// or "camelCase" (a source name in snake_case joined with each later word capitalised). Empty
// for a rule the tool does not know, so that a new rule stops the tool rather than giving keys
// the core does not write.
std::string renamed_by_rule(std::string_view name, const description::AttributeMap& attributes,
                            std::string_view rule_key) {
  const auto found = attributes.find(rule_key);
  const auto* rule = found == attributes.end() ? nullptr : std::get_if<std::string>(&found->second);
  if (rule == nullptr)
    return std::string(name);
  std::string out;
  if (*rule == "lowercase") {
    for (char c : name)
      out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  } else if (*rule == "camelCase") {
    bool capital = false;
    for (char c : name) {
      if (c == '_') {
        capital = true;
        continue;
      }
      out += static_cast<char>(capital && c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
      capital = false;
    }
  }
  return out;
}

// The name an entry of `attributes` renames a variant or field to for writing, or null.
const std::string* written_as(const description::AttributeMap& attributes) {
  const auto found = attributes.find(description::kRenameForWriting);
  return found == attributes.end() ? nullptr : std::get_if<std::string>(&found->second);
}

// One tagged wire union: its tag key, and each variant's tag value with the keys written beside
// the tag (the variant's fields, or the content key for a variant with a payload), in order.
struct WireUnion {
  std::string name;
  std::string tag;
  std::vector<std::pair<std::string, std::vector<std::string>>> variants;
  // Set when the union uses a renaming the tool does not know or a shape it does not write.
  std::string unknown;
};

std::optional<WireUnion> wire_union(const description::NamedRecordDescription& entry) {
  if (!entry.definition || !entry.definition->is<description::UnionDefinition>())
    return std::nullopt;
  const auto& definition = entry.definition->as<description::UnionDefinition>();
  const auto text_attribute = [&](std::string_view key) {
    const auto found = definition.attributes.find(key);
    const auto* value =
        found == definition.attributes.end() ? nullptr : std::get_if<std::string>(&found->second);
    return value != nullptr ? *value : std::string();
  };
  WireUnion out{entry.name, text_attribute(description::kTag), {}, {}};
  if (out.tag.empty())
    return std::nullopt;  // an untagged union writes no tag to hold a model against
  const std::string content = text_attribute(description::kContentKey);
  for (const auto& [variant_name, variant] : definition.variants) {
    if (variant.skip)
      continue;
    const std::string* own = written_as(variant.attributes);
    std::string value = own != nullptr ? *own
                                       : renamed_by_rule(variant_name, definition.attributes,
                                                         description::kRenameAllForWriting);
    std::vector<std::string> keys;
    if (const auto* named = std::get_if<description::NamedFields>(&variant.fields)) {
      for (const auto& [field_name, field] : *named) {
        const std::string* field_own = written_as(field.attributes);
        std::string key = field_own != nullptr
                              ? *field_own
                              : renamed_by_rule(field_name, definition.attributes,
                                                description::kRenameAllFieldsForWriting);
        if (key.empty())
          out.unknown = "a field renaming";
        keys.push_back(quoted(key));
      }
    } else if (const auto* unnamed = std::get_if<description::UnnamedFields>(&variant.fields)) {
      if (content.empty() || unnamed->size() != 1)
        out.unknown = "a variant of unnamed fields without one content key";
      else
        keys.push_back(quoted(content));
    }
    if (value.empty())
      out.unknown = "a variant renaming";
    out.variants.emplace_back(std::move(value), std::move(keys));
  }
  return out;
}

// An object key as the formatter writes it: bare when it is an identifier, else quoted.
std::string object_key(std::string_view key) {
  const auto identifier_char = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '$';
  };
  const bool bare = !key.empty() && !(key[0] >= '0' && key[0] <= '9') &&
                    std::all_of(key.begin(), key.end(), identifier_char);
  return bare ? std::string(key) : quoted(key);
}

std::expected<std::string, std::string> module_text() {
  std::string out(kHeader);
  out +=
      "\n/** Every command in the core's registration order, with its arguments' keys and kinds. "
      "*/\n";
  out += "export const COMMAND_CATALOGUE = {\n";
  for (const description::CommandSignature& signature : description::command_signatures()) {
    std::vector<std::string> arguments;
    for (const description::CommandParameter& parameter : signature.parameters) {
      const std::string kind = kind_word(parameter);
      if (!kind.empty())
        arguments.push_back("[" + quoted(description::argument_key(parameter.name)) + ", " +
                            quoted(kind) + "]");
    }
    put_member(out, signature.name, arguments, true);
  }
  out += "} as const;\n";

  description::DescriptionRegistry registry;
  description::collect_command_types(registry);
  std::vector<std::pair<std::string, std::vector<std::string>>> records;
  for (const auto& [identity, entry] : registry.entries()) {
    if (!identity.starts_with("ordelin::"))
      continue;
    std::vector<std::string> keys = wire_keys(entry.description);
    if (!keys.empty())
      records.emplace_back(entry.description.name, std::move(keys));
  }
  std::sort(records.begin(), records.end());
  out +=
      "\n/** The keys of every wire record with named fields, in the order the core writes them. "
      "*/\n";
  out += "export const WIRE_RECORDS = {\n";
  for (const auto& [name, keys] : records)
    put_member(out, name, keys, false);
  out += "} as const;\n";

  std::vector<WireUnion> unions;
  for (const auto& [identity, entry] : registry.entries()) {
    if (!identity.starts_with("ordelin::"))
      continue;
    if (std::optional<WireUnion> found = wire_union(entry.description))
      unions.push_back(std::move(*found));
  }
  std::sort(unions.begin(), unions.end(),
            [](const WireUnion& a, const WireUnion& b) { return a.name < b.name; });
  out +=
      "\n/**\n * Every tagged wire union: its tag key, and each variant's tag value with the keys "
      "the core\n * writes beside the tag, in order.\n */\n";
  out += "export const WIRE_UNIONS = {\n";
  for (const WireUnion& wire : unions) {
    if (!wire.unknown.empty())
      return std::unexpected(wire.name + " uses " + wire.unknown + " that this tool cannot write");
    out += "  " + wire.name + ": {\n";
    out += "    tag: " + quoted(wire.tag) + ",\n";
    out += "    variants: {\n";
    for (const auto& [value, keys] : wire.variants)
      put_member(out, object_key(value), keys, false, 6);
    out += "    },\n";
    out += "  },\n";
  }
  out += "} as const;\n";
  return out;
}

// The 1-based line at which `a` and `b` first differ, with both lines (empty past an end).
struct Difference {
  std::size_t line = 0;
  std::string_view have;
  std::string_view want;
};

Difference first_difference(std::string_view have, std::string_view want) {
  Difference d{1, {}, {}};
  while (true) {
    const std::size_t a = have.find('\n');
    const std::size_t b = want.find('\n');
    const std::string_view x = have.substr(0, a);
    const std::string_view y = want.substr(0, b);
    if (x != y || (a == std::string_view::npos) != (b == std::string_view::npos)) {
      d.have = x;
      d.want = y;
      return d;
    }
    if (a == std::string_view::npos)
      return d;
    have.remove_prefix(a + 1);
    want.remove_prefix(b + 1);
    ++d.line;
  }
}

int check(const std::string& path, const std::string& module) {
  const auto held = store::fs::read_file(path);
  if (!held) {
    std::cerr << path << ": " << held.error().message() << "\n";
    return 1;
  }
  if (*held == module)
    return 0;
  const Difference d = first_difference(*held, module);
  std::cerr << path << " is out of date with the core's command catalogue (first difference at "
            << "line " << d.line << "):\n"
            << "  the file has: " << d.have << "\n"
            << "  the core has: " << d.want << "\n"
            << "Rewrite it with `cmake --build <build folder> --target frontend-catalogue`; the "
               "front end's checks then show what the bridge must follow.\n";
  return 1;
}

int write(const std::string& path, const std::string& module) {
  const auto written = store::fs::write_atomic(path, module);
  if (!written) {
    std::cerr << written.error().path << ": " << written.error().error.message() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const std::expected<std::string, std::string> made = module_text();
  if (!made) {
    std::cerr << "ordelin-catalogue: " << made.error() << "\n";
    return 1;
  }
  const std::string& module = *made;
  if (args.empty()) {
    std::cout << module;
    return std::cout.good() ? 0 : 1;
  }
  if (args.size() == 2 && args[0] == "--check")
    return check(args[1], module);
  if (args.size() == 2 && args[0] == "--write")
    return write(args[1], module);
  std::cerr << "usage: ordelin-catalogue [--check FILE | --write FILE]\n";
  return 2;
}
