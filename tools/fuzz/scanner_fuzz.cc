// Fuzz target for the scanner, string unquoting, raw JSON compaction and
// indentation. Properties checked beyond "no crash":
//  - a text that scans has every string body unquote to valid UTF-8;
//  - every span lies inside the input;
//  - its compaction scans again and compacting that is a fixed point;
//  - indenting the compact form and removing the indentation gives it back.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "json/compact.h"
#include "json/indent.h"
#include "json/scanner.h"
#include "json/text.h"
#include "json/unquote.h"

namespace {

namespace json = gocompat::json;

void require(bool condition) {
  if (!condition)
    std::abort();
}

void check_tree(std::string_view input, const json::ScannedValue& root) {
  std::vector<const json::ScannedValue*> pending{&root};
  while (!pending.empty()) {
    const json::ScannedValue* v = pending.back();
    pending.pop_back();
    require(v->span.data() >= input.data() &&
            v->span.data() + v->span.size() <= input.data() + input.size());
    switch (v->kind) {
      case json::JsonKind::String: {
        require(v->span.size() >= 2 && v->span.front() == '"' && v->span.back() == '"');
        const std::string text = json::unquote::unquote(json::scan::string_body(*v));
        require(gocompat::strings::is_valid_utf8(text));
        break;
      }
      case json::JsonKind::Array:
        for (const auto& e : v->elements)
          pending.push_back(&e);
        break;
      case json::JsonKind::Object:
        for (const auto& m : v->members) {
          require(m.key.span.size() >= 2 && m.key.span.front() == '"' && m.key.span.back() == '"');
          require(gocompat::strings::is_valid_utf8(
              json::unquote::unquote(json::scan::string_body(m.key))));
          pending.push_back(&m.value);
        }
        break;
      default:
        break;
    }
  }
}

// Removes what indent adds: a line feed and the spaces after it, and the
// space after a key's colon, all outside strings.
std::string unindent(std::string_view text) {
  std::string out;
  bool in_string = false;
  bool escape = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (escape) {
        escape = false;
      } else if (c == '\\') {
        escape = true;
      } else if (c == '"') {
        in_string = false;
      }
      out.push_back(c);
      continue;
    }
    if (c == '"')
      in_string = true;
    if (c == '\n') {
      while (i + 1 < text.size() && text[i + 1] == ' ')
        ++i;
      continue;
    }
    out.push_back(c);
    if (c == ':' && i + 1 < text.size() && text[i + 1] == ' ')
      ++i;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // Unquoting must hold on any bytes, admitted or not.
  require(gocompat::strings::is_valid_utf8(json::unquote::unquote(input)));

  auto tree = json::scan::scan(input);
  auto compact = json::ser::raw_json_text(input);
  require(tree.has_value() == compact.has_value());
  if (!tree) {
    const auto kind = tree.error().kind;
    require(kind == json::JsonErrorKind::Syntax || kind == json::JsonErrorKind::TooDeep);
    if (kind == json::JsonErrorKind::Syntax)
      require(tree.error().offset <= size);
    return 0;
  }
  check_tree(input, *tree);

  require(json::scan::scan(*compact).has_value());
  auto again = json::ser::raw_json_text(std::string_view(*compact));
  require(again.has_value() && *again == *compact);

  const std::string indented = json::ser::indent(*compact);
  require(indented.empty() || indented.back() != '\n');
  require(json::scan::scan(indented).has_value());
  require(unindent(indented) == *compact);
  return 0;
}
