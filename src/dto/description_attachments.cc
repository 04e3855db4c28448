/*
 * Defines three constant describers, each tying a module path, a record name and a doc text to a
 * builder function. The builders are handed over here, not called; given a registry, one returns a
 * record definition with its fields in source order. Each field pairs a source name with a rule
 * for the wire (new key, skip condition, type override) and the description of its value.
 */
#include "dto/description_attachments.h"

#include "dto/description_shapes.h"

namespace {

using namespace dto::description;  // NOLINT: the tables below read as the record tables

// Sets the wire key alone. A field that also needs a skip condition or an override spells its rule
// out in full, as created_at and issue_type do.
FieldRule renamed(std::string_view wire) {
  return {.wire_name = wire};
}

TypeDescription build_attachment(DescriptionRegistry& r) {
  return RecordDefinition{NamedFields{
      {"id", describe_field({}, describe_text(r))},
      {"project_id", describe_field(renamed("projectId"), describe_text(r))},
      {"filename", describe_field({}, describe_text(r))},
      {"mime_type", describe_field(renamed("mimeType"), describe_text(r))},
      {"size", describe_field({.type_override = true}, marker(Marker::kNumber))},
      {"sha256", describe_field({}, describe_text(r))},
      {"created_at",
       describe_field({.wire_name = "createdAt", .type_override = true}, describe_text(r))},
  }};
}

TypeDescription build_attachment_reference(DescriptionRegistry& r) {
  return RecordDefinition{NamedFields{
      {"attachment_id", describe_field(renamed("attachmentId"), describe_text(r))},
      {"context_type", describe_field(renamed("contextType"), describe_text(r))},
      {"context_id", describe_field(renamed("contextId"), describe_text(r))},
  }};
}

// Status and issue type have a skip rule for empty text; title, subtitle and url have none, so an
// empty one of these is still described as written.
TypeDescription build_link_preview(DescriptionRegistry& r) {
  return RecordDefinition{NamedFields{
      // One of two constant words: the bare text primitive, not the standard text entry.
      {"kind", describe_field(renamed("type"), primitive(Primitive::kString))},
      {"title", describe_field({}, describe_text(r))},
      {"subtitle", describe_field({}, describe_text(r))},
      {"status", describe_field({.skip_when = kSkipEmptyText}, describe_text(r))},
      {"issue_type",
       describe_field({.wire_name = "issueType", .skip_when = kSkipEmptyText}, describe_text(r))},
      {"url", describe_field({}, describe_text(r))},
  }};
}

}  // namespace

namespace dto::attachments::descriptions {

// A const at namespace scope has internal linkage unless an earlier declaration says extern, so
// other files can link to these only because the header is included above.
const RecordDescriber kAttachmentDto{"ordelin::dto::attachments", "AttachmentDto",
                                     " The wire form of a stored attachment.", build_attachment};
const RecordDescriber kAttachmentReferenceDto{"ordelin::dto::attachments", "AttachmentReferenceDto",
                                              " The wire form of a stored attachment reference.",
                                              build_attachment_reference};

}  // namespace dto::attachments::descriptions

namespace dto::atlassian::descriptions {

const RecordDescriber kLinkPreviewDto{
    "ordelin::dto::atlassian", "LinkPreviewDto",
    " Its JSON keys are `type` and `issueType`; the status and the issue type are left out\n"
    " when empty. This record is the one place where a preview's JSON form is written,\n"
    " since the link-preview client's own record has none.",
    build_link_preview};

}  // namespace dto::atlassian::descriptions
