#pragma once
// The descriptions of the backup and migration wire records (module ordelin::dto::data), and of
// the channel over which `run_migration` sends its events. Constants; their operations change
// only the registry given.

#include "dto/description.h"
#include "dto/description_record.h"
#include "dto/registry.h"

namespace dto::data::descriptions {

extern const description::RecordDescriber kProgressDto;
extern const description::RecordDescriber kBackupInfoDto;
extern const description::RecordDescriber kMigrationEventDto;

// The channel of migration events: an EntryReference to the framework's channel entry whose one
// argument is the EntryReference to the migration event record (registered on first use).
description::TypeDescription describe_channel(description::DescriptionRegistry& registry);

}  // namespace dto::data::descriptions
