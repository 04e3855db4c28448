#pragma once
// The descriptions of the task and planning wire records (module ordelin::dto::tasks): each
// record's identity, doc comment, source location and definition builder, field by field in
// the key order of the record's JSON writer. `kStatusDto`'s builder also serves the content
// module's source-project record. Constants; their operations change only the registry given.

#include "dto/description.h"
#include "dto/description_record.h"
#include "dto/registry.h"

namespace dto::tasks::descriptions {

extern const description::RecordDescriber kTaskDto;
extern const description::RecordDescriber kChecklistItemDto;
extern const description::RecordDescriber kStatusDto;
extern const description::RecordDescriber kTaskGroupDto;
extern const description::RecordDescriber kDeadlineDto;
extern const description::RecordDescriber kReminderDto;
extern const description::RecordDescriber kReferenceDto;
extern const description::RecordDescriber kStandupDto;

// The definition of a record of the two text fields `id` and `name`.
description::TypeDescription describe_id_and_name(description::DescriptionRegistry& registry);

}  // namespace dto::tasks::descriptions
