/*
 * Answers which media type belongs to a file extension from a table that is filled once and then
 * only read. Built-in rows go in first; after them come the lines of one globs2 file or, when none
 * can be read, of the mime.types files. Both line parsers pass what they find to
 * set_extension_type, which checks the type and writes the exact-case and the lower-case map
 * together. Lookups ask the exact-case map first and the other second, so the two maps must be
 * filled in step.
 */
#include "json/media_type.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

#include "json/text.h"

namespace gocompat::mime {
namespace {

// Keys must be lower-case and begin with a full stop: build_table puts them into both maps
// unchanged, so an upper-case key here could not be found through the lower-case map. The rows
// also bypass set_extension_type, so text types have to spell out their charset.
constexpr std::pair<std::string_view, std::string_view> kBuiltIn[] = {
    {".ai", "application/postscript"},
    {".apk", "application/vnd.android.package-archive"},
    {".apng", "image/apng"},
    {".avif", "image/avif"},
    {".bin", "application/octet-stream"},
    {".bmp", "image/bmp"},
    {".com", "application/octet-stream"},
    {".css", "text/css; charset=utf-8"},
    {".csv", "text/csv; charset=utf-8"},
    {".doc", "application/msword"},
    {".docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {".ehtml", "text/html; charset=utf-8"},
    {".eml", "message/rfc822"},
    {".eps", "application/postscript"},
    {".exe", "application/octet-stream"},
    {".flac", "audio/flac"},
    {".gif", "image/gif"},
    {".gz", "application/gzip"},
    {".htm", "text/html; charset=utf-8"},
    {".html", "text/html; charset=utf-8"},
    {".ico", "image/vnd.microsoft.icon"},
    {".ics", "text/calendar; charset=utf-8"},
    {".jfif", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".jpg", "image/jpeg"},
    {".js", "text/javascript; charset=utf-8"},
    {".json", "application/json"},
    {".m4a", "audio/mp4"},
    {".mjs", "text/javascript; charset=utf-8"},
    {".mp3", "audio/mpeg"},
    {".mp4", "video/mp4"},
    {".oga", "audio/ogg"},
    {".ogg", "audio/ogg"},
    {".ogv", "video/ogg"},
    {".opus", "audio/ogg"},
    {".pdf", "application/pdf"},
    {".pjp", "image/jpeg"},
    {".pjpeg", "image/jpeg"},
    {".png", "image/png"},
    {".ppt", "application/vnd.ms-powerpoint"},
    {".pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
    {".ps", "application/postscript"},
    {".rdf", "application/rdf+xml"},
    {".rtf", "application/rtf"},
    {".shtml", "text/html; charset=utf-8"},
    {".svg", "image/svg+xml"},
    {".text", "text/plain; charset=utf-8"},
    {".tif", "image/tiff"},
    {".tiff", "image/tiff"},
    {".txt", "text/plain; charset=utf-8"},
    {".vtt", "text/vtt; charset=utf-8"},
    {".wasm", "application/wasm"},
    {".wav", "audio/wav"},
    {".webm", "audio/webm"},
    {".webp", "image/webp"},
    {".xbl", "text/xml; charset=utf-8"},
    {".xbm", "image/x-xbitmap"},
    {".xht", "application/xhtml+xml"},
    {".xhtml", "application/xhtml+xml"},
    {".xls", "application/vnd.ms-excel"},
    {".xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {".xml", "text/xml; charset=utf-8"},
    {".xsl", "text/xml; charset=utf-8"},
    {".zip", "application/zip"},
};
static_assert(std::size(kBuiltIn) == 64);

// Calls `line_fn` for every line of `content` that is valid UTF-8, without
// its line feed and one trailing carriage return.
template <class LineFn>
void for_each_line(std::string_view content, LineFn line_fn) {
  while (!content.empty()) {
    const std::size_t end = content.find('\n');
    std::string_view line = content.substr(0, end);
    // npos + 1 would wrap to 0 and hand out an unterminated last line for ever, so that case ends
    // the loop with an empty view.
    content = end == std::string_view::npos ? std::string_view() : content.substr(end + 1);
    if (line.ends_with('\r')) {
      line.remove_suffix(1);
    }
    if (strings::is_valid_utf8(line)) {
      line_fn(line);
    }
  }
}

bool is_token_char(char c) {
  const auto b = static_cast<unsigned char>(c);
  if (b < 0x21 || b > 0x7e) {
    return false;
  }
  return std::string_view("()<>@,;:\\\"/[]?=").find(c) == std::string_view::npos;
}

bool is_token(std::string_view s) {
  if (s.empty()) {
    return false;
  }
  for (char c : s) {
    if (!is_token_char(c)) {
      return false;
    }
  }
  return true;
}

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return out;
}

// The white space that separates the fields of a mime.types line: the ASCII
// blanks and the Unicode spaces.
std::size_t space_length(std::string_view s) {
  const unsigned char b = static_cast<unsigned char>(s[0]);
  if (b == ' ' || (b >= '\t' && b <= '\r')) {
    return 1;
  }
  if (b < 0x80) {
    return 0;
  }
  const strings::DecodedRune r = strings::decode_rune(s);
  if (!r.valid) {
    return 0;
  }
  const char32_t c = r.rune;
  const bool space = c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
                     c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
  // The result is a length in bytes: U+00A0, stored as C2 A0, gives 2, and 0 means no space.
  return space ? r.size : 0;
}

// The fields are views into the line and must not outlive its text. A run of blanks counts as one
// separator, and blanks at either end add no empty field.
std::vector<std::string_view> split_fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size()) {
      const std::size_t n = space_length(line.substr(i));
      if (n == 0) {
        break;
      }
      i += n;
    }
    const std::size_t start = i;
    while (i < line.size() && space_length(line.substr(i)) == 0) {
      const auto b = static_cast<unsigned char>(line[i]);
      // Steps over whole characters so that the next check starts at a lead byte, not inside a
      // sequence; for_each_line has already dropped invalid UTF-8.
      i += b < 0x80 ? 1 : strings::decode_rune(line.substr(i)).size;
    }
    if (i > start) {
      fields.push_back(line.substr(start, i - start));
    }
  }
  return fields;
}

void load_globs2_line(MediaTypeTable& table, std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t colon = line.find(':', start);
    // Without a further colon the count is npos - start, which substr cuts at the end of the line;
    // "50:a/b:" thus gives an empty third field.
    fields.push_back(line.substr(start, colon - start));
    if (colon == std::string_view::npos) {
      break;
    }
    start = colon + 1;
  }
  if (fields.size() < 3 || fields[0].empty() || fields[0].front() == '#') {
    return;
  }
  const std::string_view glob = fields[2];
  if (glob.size() < 3 || !glob.starts_with("*.")) {
    return;
  }
  const std::string_view extension = glob.substr(1);
  if (extension.find_first_of("*?[") != std::string_view::npos) {
    return;
  }
  // Only the exact spelling is checked. A new spelling such as ".PNG" is still stored and then
  // also replaces the value under the lower-case key ".png".
  if (table.by_extension.contains(std::string(extension))) {
    return;
  }
  set_extension_type(table, extension, fields[1]);
}

void load_mime_types_line(MediaTypeTable& table, std::string_view line) {
  const std::vector<std::string_view> fields = split_fields(line);
  if (fields.size() < 2 || fields[0].front() == '#') {
    return;
  }
  for (std::size_t i = 1; i < fields.size(); ++i) {
    if (fields[i].front() == '#') {
      break;
    }
    std::string extension(1, '.');
    extension.append(fields[i]);
    set_extension_type(table, extension, fields[0]);
  }
}

}  // namespace

SystemFiles default_system_files() {
  return SystemFiles{
      {"/usr/local/share/mime/globs2", "/usr/share/mime/globs2"},
      {"/etc/mime.types", "/etc/apache2/mime.types", "/etc/apache/mime.types",
       "/etc/httpd/conf/mime.types"},
  };
}

std::optional<std::string> read_whole_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  std::ostringstream content;
  // Inserting an empty file sets the fail bit on content, not on in, so it comes back as an empty
  // string rather than nullopt.
  content << in.rdbuf();
  if (in.bad()) {
    return std::nullopt;
  }
  return std::move(content).str();
}

void set_extension_type(MediaTypeTable& table, std::string_view extension,
                        std::string_view media_type) {
  const std::size_t slash = media_type.find('/');
  // Splitting at the first slash is enough: in "a/b/c" the second one lands in the subtype, where
  // is_token refuses it, as it does the semicolon of a parameter.
  if (slash == std::string_view::npos || !is_token(media_type.substr(0, slash)) ||
      !is_token(media_type.substr(slash + 1))) {
    return;
  }
  std::string value = media_type.substr(0, slash) == "text"
                          ? ascii_lower(media_type) + "; charset=utf-8"
                          : std::string(media_type);
  // The copy must come before the move in the next statement, after which the text in value can no
  // longer be relied on.
  table.by_lower_extension[strings::to_lower(extension)] = value;
  table.by_extension[std::string(extension)] = std::move(value);
}

MediaTypeTable build_table(const SystemFiles& files, const FileReader& read) {
  MediaTypeTable table;
  for (const auto& [extension, media_type] : kBuiltIn) {
    table.by_extension.emplace(extension, media_type);
    table.by_lower_extension.emplace(extension, media_type);
  }
  for (const std::string& path : files.globs2) {
    if (std::optional<std::string> content = read(path)) {
      for_each_line(*content, [&](std::string_view line) { load_globs2_line(table, line); });
      // One readable file settles it, even if it is empty or adds no entry: later globs2 files and
      // the mime.types lists are not opened.
      return table;
    }
  }
  for (const std::string& path : files.mime_types) {
    if (std::optional<std::string> content = read(path)) {
      for_each_line(*content, [&](std::string_view line) { load_mime_types_line(table, line); });
    }
  }
  return table;
}

std::optional<std::string> lookup(const MediaTypeTable& table, std::string_view extension) {
  if (auto hit = table.by_extension.find(std::string(extension)); hit != table.by_extension.end()) {
    return hit->second;
  }
  // This map holds the last value written for any casing of the key, so it serves only spellings
  // that the exact-case map lacks.
  if (auto hit = table.by_lower_extension.find(strings::to_lower(extension));
      hit != table.by_lower_extension.end()) {
    return hit->second;
  }
  return std::nullopt;
}

std::optional<std::string> type_by_extension(std::string_view extension) {
  // The language runs this initialisation once even under concurrent calls, and the const table
  // needs no lock afterwards. Changes to the system files show only after a restart of the
  // process.
  static const MediaTypeTable table = build_table(default_system_files(), read_whole_file);
  return lookup(table, extension);
}

}  // namespace gocompat::mime
