#pragma once
// The byte form of the two attachment files in the data files' dialect: the meta file (one
// attachment) and refs.json (a project's reference map), written compact and then indented two
// spaces with no final line feed, and read by the dialect's two-run reading (every occurrence of
// every key checked first, then the value built; keys matched exactly, else case-insensitively;
// unknown keys ignored; missing or null values zero). Pure; thread-safe.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "attachments/attachment.h"
#include "json/error.h"

namespace attachments::codec {

// The meta file's text: the seven keys id, projectId, filename, mimeType, size, sha256,
// createdAt, in that order. Fails only on a createdAt the time writer refuses (a year outside 0
// to 9999). The calling thread's writer flag is restored on every way out.
std::expected<std::string, gocompat::json::JsonError> encode_attachment(const Attachment& record);

// The record of a meta file's bytes (null reads as a record of zero values), or the dialect's
// first error.
std::expected<Attachment, gocompat::json::JsonError> parse_attachment(std::string_view bytes);

// The text of refs.json: keys in byte order, each an array of {attachmentId, contextType,
// contextId} objects in list order; an empty map is "{}", an empty list "[]". Never fails today;
// the error is the writer's contract.
std::expected<std::string, gocompat::json::JsonError> serialize_refs(const ReferenceMap& map);

// The map of refs.json's bytes, nothing for a file holding null, or the dialect's first error.
// A repeated key keeps its last value.
std::expected<std::optional<ReferenceMap>, gocompat::json::JsonError> parse_refs(
    std::string_view bytes);

}  // namespace attachments::codec
