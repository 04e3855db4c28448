#pragma once
// Markdown files linked from content by their full path: which paths may be shown, and reading
// one (at most 1 MB) as text. Safe from any thread.

#include <string>
#include <string_view>

#include "service/service_error.h"

namespace service::files {

// The size limit of a linked markdown file, and how many bytes are read to tell a larger one.
inline constexpr std::size_t kMarkdownSizeLimit = 1'048'576;
inline constexpr std::size_t kMarkdownReadLimit = kMarkdownSizeLimit + 1;

// Succeeds when `path` is an absolute path of this machine naming an existing regular file
// (links followed) whose extension, lower-cased, is ".md" or ".markdown". Refusals (each
// ServiceError::Invalid), in this order: "the link is not a full path: {quoted path}",
// "not a markdown file: {file name}", "file not found: {path}", "cannot read {path}: {error}",
// "not a regular file: {path}".
ServiceResult<void> check_markdown_path(std::string_view path);

// The file's text, every byte of a broken UTF-8 sequence as U+FFFD; nothing else changed. After
// the path check the file is opened without blocking (a FIFO or device swapped in meanwhile
// cannot stall the call) and checked again once open. Beyond check_markdown_path's refusals:
// "cannot read {path}: {error}" and "the file is larger than 1 MB: {file name}"; never more than
// kMarkdownReadLimit bytes are read.
ServiceResult<std::string> read_markdown_file(std::string_view path);

}  // namespace service::files
