// ordelin-catalogue: writes what the core's command catalogue and record descriptions tell the
// front end, as one TypeScript module: every command in registration order with its arguments'
// keys and kinds in order, and every wire record's keys in the order the core writes them. The
// front end's bridge is held against the module by its own checks; ctest holds the module against
// the core with --check. A build tool only: the program itself writes no description out.
//
//   ordelin-catalogue              prints the module
//   ordelin-catalogue --check F    succeeds when F holds the module, else names the first line
//                                  that differs and fails
//   ordelin-catalogue --write F    replaces F with the module
//
// Exit status: 0 on success, 1 when the check or the write fails, 2 for a usage error. The
// module is laid out as the front end's formatter lays it out, so that it passes its check.

#include <algorithm>
#include <cstdio>
#include <iostream>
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

// One member `key: [elements],` of an object at the first level: on one line when it fits, else
// one element per line. A list of two or more lists is always one element per line, as the
// formatter writes it.
void put_member(std::string& out, std::string_view key, const std::vector<std::string>& elements,
                bool elements_are_lists) {
  std::string line = "  " + std::string(key) + ": [";
  for (std::size_t i = 0; i < elements.size(); ++i)
    line += (i == 0 ? "" : ", ") + elements[i];
  line += "],";
  if (line.size() <= kLineWidth && !(elements_are_lists && elements.size() > 1)) {
    out += line + "\n";
    return;
  }
  out += "  " + std::string(key) + ": [\n";
  for (const std::string& element : elements)
    out += "    " + element + ",\n";
  out += "  ],\n";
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

std::string module_text() {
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
  const std::string module = module_text();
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
