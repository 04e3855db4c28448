#pragma once
// The descriptions of the attachment wire records (module ordelin::dto::attachments) and of the
// link-preview record (module ordelin::dto::atlassian). Constants; their operations change only
// the registry given.

#include "dto/description_record.h"

namespace dto::attachments::descriptions {

extern const description::RecordDescriber kAttachmentDto;
extern const description::RecordDescriber kAttachmentReferenceDto;

}  // namespace dto::attachments::descriptions

namespace dto::atlassian::descriptions {

extern const description::RecordDescriber kLinkPreviewDto;

}  // namespace dto::atlassian::descriptions
