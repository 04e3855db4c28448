/*
 * Takes path texts apart and rebuilds them by scanning bytes, with the flavour deciding which
 * bytes separate and which naming rules hold. Finding the last element and telling absolute paths
 * both rest on the length of the volume name, and joining hands its text to the cleaner. Functions
 * that return a view point into the caller's text or at a literal, so the caller's text must
 * outlive the view.
 */
#include "json/path.h"

#include <vector>

#include "json/case_mapping.h"
#include "json/text.h"

namespace gocompat::filepath {
namespace {

bool is_separator(Flavour flavour, char c) {
  return c == '/' || (flavour == Flavour::Windows && c == '\\');
}

// Bytes outside a-z pass unchanged whatever the locale, so UTF-8 sequences stay whole.
char ascii_upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// `upper` must already be in upper case, since only `a` is folded.
bool equals_ignoring_ascii_case(std::string_view a, std::string_view upper) {
  if (a.size() != upper.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_upper(a[i]) != upper[i]) {
      return false;
    }
  }
  return true;
}

bool is_reserved_device_name(std::string_view name) {
  // For "con .txt" the cut leaves "con " and the loop then strips the space, so the name matches
  // CON.
  std::string_view stem = name.substr(0, name.find_first_of(".:"));
  while (!stem.empty() && stem.back() == ' ') {
    stem.remove_suffix(1);
  }
  for (std::string_view reserved : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
    if (equals_ignoring_ascii_case(stem, reserved)) {
      return true;
    }
  }
  // This also guards substr(3) below, which throws on a stem of fewer than three bytes.
  if (stem.size() < 4) {
    return false;
  }
  const std::string_view prefix = stem.substr(0, 3);
  if (!equals_ignoring_ascii_case(prefix, "COM") && !equals_ignoring_ascii_case(prefix, "LPT")) {
    return false;
  }
  // A superscript digit takes two bytes in UTF-8, so the rest is compared as text. "COM10" leaves
  // "10", which matches nothing and is allowed.
  const std::string_view digit = stem.substr(3);
  if (digit.size() == 1) {
    return digit[0] >= '1' && digit[0] <= '9';
  }
  // The superscript digits one, two and three.
  return digit == "\xC2\xB9" || digit == "\xC2\xB2" || digit == "\xC2\xB3";
}

}  // namespace

std::string join_slash(std::span<const std::string_view> elements) {
  std::string joined;
  bool any = false;
  for (std::string_view element : elements) {
    if (element.empty()) {
      continue;
    }
    if (any) {
      joined.push_back('/');
    }
    joined.append(element);
    any = true;
  }
  // Without this return, clean_slash would turn the empty text into ".".
  if (!any) {
    return {};
  }
  // Cleaning also absorbs slashes the elements bring along: "a/" and "/b" join as "a///b" and
  // become "a/b".
  return clean_slash(joined);
}

std::string join_slash(std::initializer_list<std::string_view> elements) {
  return join_slash(std::span<const std::string_view>(elements.begin(), elements.size()));
}

std::string clean_slash(std::string_view path) {
  const bool rooted = !path.empty() && path.front() == '/';
  std::vector<std::string_view> kept;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) {
      end = path.size();
    }
    const std::string_view piece = path.substr(start, end - start);
    if (piece.empty() || piece == ".") {
      // dropped
    } else if (piece == "..") {
      // In "a/../../b" the first ".." removes "a", the second finds nothing to remove and is kept,
      // giving "../b". A kept ".." must not be popped, or "../../a" would shrink to "a".
      if (!kept.empty() && kept.back() != "..") {
        kept.pop_back();
      } else if (!rooted) {
        kept.push_back(piece);
      }
    } else {
      kept.push_back(piece);
    }
    // After the last piece `end` is the path's size, so `start` passes it and the loop stops.
    start = end + 1;
  }
  std::string out;
  out.reserve(path.size());
  if (rooted) {
    out.push_back('/');
  }
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) {
      out.push_back('/');
    }
    out.append(kept[i]);
  }
  if (out.empty()) {
    out.push_back('.');
  }
  return out;
}

std::string_view ext(Flavour flavour, std::string_view path) {
  // `i` is one past the byte examined, which keeps the unsigned index from wrapping below zero.
  for (std::size_t i = path.size(); i > 0; --i) {
    const char c = path[i - 1];
    if (is_separator(flavour, c)) {
      return {};
    }
    if (c == '.') {
      return path.substr(i - 1);
    }
  }
  return {};
}

std::string_view trim_end_separators(Flavour flavour, std::string_view path) {
  while (!path.empty() && is_separator(flavour, path.back())) {
    path.remove_suffix(1);
  }
  return path;
}

std::size_t volume_name_len(Flavour flavour, std::string_view path) {
  if (flavour == Flavour::Slash || path.size() < 2) {
    return 0;
  }
  if (path[1] == ':') {
    return 2;
  }
  if (!is_separator(flavour, path[0]) || !is_separator(flavour, path[1])) {
    return 0;
  }
  if (path.size() == 2) {
    return 2;
  }
  auto next_separator = [&](std::size_t from) {
    for (std::size_t i = from; i < path.size(); ++i) {
      if (is_separator(flavour, path[i])) {
        return i;
      }
    }
    return path.size();
  };
  const std::size_t after_host = next_separator(2);
  // In "\\host\" the separator is at 6 and ends the path, so all 7 bytes count. In
  // "\\host\share\x" the search resumes at 7 and stops at 12.
  if (after_host + 1 >= path.size()) {
    return path.size();  // no share, or a separator that ends the path
  }
  return next_separator(after_host + 1);
}

std::string_view base(Flavour flavour, std::string_view path) {
  if (path.empty()) {
    return ".";
  }
  // Trimming comes first: "C:\" becomes "C:", the volume name is then removed, and the empty rest
  // yields a lone separator.
  path = trim_end_separators(flavour, path);
  path.remove_prefix(volume_name_len(flavour, path));
  if (path.empty()) {
    return flavour == Flavour::Windows ? "\\" : "/";
  }
  for (std::size_t i = path.size(); i > 0; --i) {
    if (is_separator(flavour, path[i - 1])) {
      return path.substr(i);
    }
  }
  return path;
}

bool is_abs(Flavour flavour, std::string_view path) {
  if (flavour == Flavour::Slash) {
    return !path.empty() && path.front() == '/';
  }
  const std::size_t volume = volume_name_len(flavour, path);
  if (volume == 0) {
    return false;
  }
  // A non-zero volume guarantees two bytes to read here. A share is absolute by itself, while
  // "C:x" still needs a separator after the drive.
  if (is_separator(flavour, path[0]) && is_separator(flavour, path[1])) {
    return true;
  }
  return volume < path.size() && is_separator(flavour, path[volume]);
}

bool is_valid_file_name(Flavour flavour, std::string_view name) {
  if (flavour == Flavour::Slash) {
    return true;
  }
  for (char c : name) {
    // Where char is signed, bytes from 0x80 up are negative and would count as control characters
    // without the cast.
    if (static_cast<unsigned char>(c) < 0x20) {
      return false;
    }
  }
  if (name.find_first_of("<>:\"/\\|?*") != std::string_view::npos) {
    return false;
  }
  if (!name.empty() && (name.back() == ' ' || name.back() == '.')) {
    return false;
  }
  return !is_reserved_device_name(name);
}

bool is_plain_element(Flavour flavour, std::string_view name) {
  if (name.empty() || name == "." || name == "..") {
    return false;
  }
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == '/') {
      return false;
    }
    if (flavour == Flavour::Windows && (c == '\\' || c == ':')) {
      return false;
    }
  }
  return true;
}

std::string fold_case(Flavour flavour, std::string_view bytes) {
  if (flavour == Flavour::Slash) {
    return std::string(bytes);
  }
  if (strings::is_valid_utf8(bytes)) {
    return strings::map_upper(bytes);
  }
  std::string out(bytes);
  for (char& c : out) {
    c = ascii_upper(c);
  }
  return out;
}

}  // namespace gocompat::filepath
