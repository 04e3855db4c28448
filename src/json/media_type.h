#pragma once
// Which media type belongs to a file extension: a built-in table, extended by
// the system's shared-mime-info glob list or, failing that, its mime.types lists.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace gocompat::mime {

// Extension (full stop included) to media type. Every entry goes to both maps;
// a later write for a key replaces the earlier value.
struct MediaTypeTable {
  std::unordered_map<std::string, std::string> by_extension;        // as stored
  std::unordered_map<std::string, std::string> by_lower_extension;  // lower-cased key
};

// The system files consulted after the built-in rows, each in the order tried.
struct SystemFiles {
  std::vector<std::string> globs2;      // the first readable one is used
  std::vector<std::string> mime_types;  // read only when no globs2 file is readable
};

// The well-known locations of those files on this kind of system.
SystemFiles default_system_files();

// Returns the whole content of the file at `path`, or nullopt when it cannot
// be read.
using FileReader = std::function<std::optional<std::string>(const std::string& path)>;

// Reads a file from the file system as bytes; nullopt when it cannot be read.
std::optional<std::string> read_whole_file(const std::string& path);

// Builds a table: the 64 built-in rows, then the first globs2 file that
// `read` can read (its lines never replace an entry already present), else
// every readable mime.types file in order (later lines replace earlier ones,
// built-in rows included). Unreadable files and malformed lines are skipped.
MediaTypeTable build_table(const SystemFiles& files, const FileReader& read);

// Stores `media_type` for `extension` when it is a plain type/subtype of
// token characters; a type of exactly "text" is stored lower-cased with
// "; charset=utf-8". Anything else is ignored.
void set_extension_type(MediaTypeTable& table, std::string_view extension,
                        std::string_view media_type);

// Returns the media type for `extension` in `table`: exactly as given first,
// then lower-cased.
std::optional<std::string> lookup(const MediaTypeTable& table, std::string_view extension);

// The process's table lookup. The table is built on the first call, from
// default_system_files(), once; concurrent first callers wait for it, and it
// never changes afterwards. Thread safety: safe from any thread.
std::optional<std::string> type_by_extension(std::string_view extension);

}  // namespace gocompat::mime
