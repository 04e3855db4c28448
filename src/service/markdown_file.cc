/*
 * Checks that a path names a local markdown file, then reads it as bounded, valid UTF-8 text.
 * Reading runs the path check first and repeats the regular-file test through the store's reader,
 * because the file can change between the two. Failures of either stage become Invalid errors with
 * the same wording.
 */
#include "service/markdown_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "json/path.h"
#include "json/text.h"
#include "store/fs.h"

namespace service::files {
namespace {

namespace filepath = gocompat::filepath;
constexpr filepath::Flavour kLocal = filepath::LOCAL_FLAVOUR;

std::unexpected<ServiceError> cannot_read(std::string_view path, int error) {
  return invalid("cannot read " + std::string(path) + ": " +
                 std::error_code(error, std::generic_category()).message());
}

std::unexpected<ServiceError> not_regular(std::string_view path) {
  return invalid("not a regular file: " + std::string(path));
}

}  // namespace

ServiceResult<void> check_markdown_path(std::string_view path) {
  if (!filepath::is_abs(kLocal, path))
    return invalid("the link is not a full path: " + gocompat::strings::quote(path));
  // The name is judged before the disk is touched, so a wrong extension is reported even for a
  // file that does not exist. "Notes.MD" passes.
  std::string extension = gocompat::strings::to_lower(filepath::ext(kLocal, path));
  if (extension != ".md" && extension != ".markdown")
    return invalid("not a markdown file: " + std::string(filepath::base(kLocal, path)));
  std::string name(path);
  // stat stops at the first NUL, so "/a\0.md" would pass the extension test and then be looked up
  // as "/a".
  if (name.find('\0') != std::string::npos)
    return invalid("file not found: " + name);
  struct stat info {};
  if (::stat(name.c_str(), &info) != 0) {
    // Copied at once, since later calls, such as those building the message, may overwrite errno.
    int error = errno;
    if (error == ENOENT)
      return invalid("file not found: " + name);
    return cannot_read(path, error);
  }
  if (!S_ISREG(info.st_mode))
    return not_regular(path);
  return {};
}

ServiceResult<std::string> read_markdown_file(std::string_view path) {
  if (auto checked = check_markdown_path(path); !checked)
    return std::unexpected(std::move(checked.error()));
  // What was checked by name may have been replaced before the open: the read takes a regular
  // file only, and never blocks on what is not one.
  auto bytes = store::fs::read_file(path, {.max_bytes = kMarkdownSizeLimit});
  if (!bytes) {
    const std::error_code error = bytes.error();
    if (error == std::errc::file_too_large)
      return invalid("the file is larger than 1 MB: " + std::string(filepath::base(kLocal, path)));
    // Both errors mean the path stopped being a regular file after the check, so they get the same
    // message the check gives.
    if (error == std::errc::is_a_directory || error == store::fs::not_regular_file_error())
      return not_regular(path);
    return invalid("cannot read " + std::string(path) + ": " + error.message());
  }
  return gocompat::strings::to_valid_utf8(*bytes);
}

}  // namespace service::files
