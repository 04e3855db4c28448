// `ordelin-json any`: reads standard input as a map of free values, as a record's content is
// read (every occurrence checked, then the effective value built), and writes it back compactly
// with its keys sorted; `null` stays null.

#include <iostream>
#include <iterator>
#include <span>
#include <string>

#include "json/decode.h"
#include "json/go_any.h"
#include "json/scanner.h"

int any_command(std::span<const std::string> args, std::istream& in, std::ostream& out,
                std::ostream& err) {
  if (!args.empty()) {
    err << "usage: ordelin-json any < JSON\n";
    return 2;
  }
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto fail = [&err](const gocompat::json::JsonError& error) {
    err << gocompat::json::to_string(error) << "\n";
    return 1;
  };
  namespace json = gocompat::json;
  auto root = json::scan::scan(text);
  if (!root)
    return fail(root.error());
  json::de::History history{{&*root}, json::de::DecodePass::Checking};
  if (auto kinds = json::de::check_kinds(history, "map"); !kinds)
    return fail(kinds.error());
  if (auto checked = json::decode_go_any(history); !checked)
    return fail(checked.error());
  history.pass = json::de::DecodePass::Building;
  auto value = json::decode_go_any(history);
  if (!value)
    return fail(value.error());
  std::string written;
  if (auto ok = json::append_go_any(written, *value); !ok)
    return fail(ok.error());
  out << written << "\n";
  return 0;
}
