/*
 * Raw JSON text is validated first and then copied in runs, dropping whitespace outside strings
 * and escaping a few characters, without rebuilding the value. Number spelling, key order and
 * existing escapes therefore survive.
 */
#include "json/compact.h"

#include "json/scanner.h"
#include "json/writer.h"

namespace gocompat::json::ser {

std::expected<void, JsonError> compact_raw_json(std::optional<std::string_view> raw,
                                                std::string& out) {
  if (!raw.has_value()) {
    serialize_null(out);
    return {};
  }
  const std::string_view text = *raw;
  // The loop below relies on this check: in valid JSON strings are closed and whitespace outside
  // them has no meaning. A failure returns before `out` is touched.
  if (auto tree = scan::scan(text); !tree) {
    return std::unexpected(
        JsonError::unsupported("RawMessage is not JSON (" + to_string(tree.error()) + ")"));
  }
  out.reserve(out.size() + text.size());
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  bool in_string = false;
  bool escape = false;
  std::size_t run = 0;  // start of the bytes still to be copied
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char b = p[i];
    if (in_string) {
      // The byte after a backslash is passed over, so the `\"` in `"a\" b"` does not end the
      // string and the space after it is kept.
      if (escape) {
        escape = false;
      } else if (b == '\\') {
        escape = true;
      } else if (b == '"') {
        in_string = false;
      }
    } else if (b == '"') {
      in_string = true;
    } else if (b == ' ' || b == '\t' || b == '\n' || b == '\r') {
      out.append(text.data() + run, i - run);
      run = i + 1;
      continue;
    }
    if (b == '&' || b == '<' || b == '>') {
      out.append(text.data() + run, i - run);
      write_u_escape(out, b);
      run = i + 1;
    } else if (b == 0xE2 && i + 2 < n && p[i + 1] == 0x80 &&
               (p[i + 2] == 0xA8 || p[i + 2] == 0xA9)) {
      out.append(text.data() + run, i - run);
      write_u_escape(out, p[i + 2] == 0xA8 ? 0x2028 : 0x2029);
      // The character takes three bytes; this skips the last two so that the next run starts after
      // it.
      i += 2;
      run = i + 1;
    }
  }
  out.append(text.data() + run, n - run);
  return {};
}

// An absent input gives the text `null`, not an error.
std::expected<std::string, JsonError> raw_json_text(std::optional<std::string_view> raw) {
  std::string out;
  if (auto r = compact_raw_json(raw, out); !r)
    return std::unexpected(std::move(r.error()));
  return out;
}

}  // namespace gocompat::json::ser
