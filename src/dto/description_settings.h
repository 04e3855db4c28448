#pragma once
// The descriptions of the settings wire records (module ordelin::dto::settings). Every key is
// always written, so no field carries a skip rule. Constants; their operations change only the
// registry given.

#include "dto/description_record.h"

namespace dto::settings::descriptions {

extern const description::RecordDescriber kConfigDto;
extern const description::RecordDescriber kOverviewFiltersDto;
extern const description::RecordDescriber kDueWindowsDto;
extern const description::RecordDescriber kSettingsInfoDto;

}  // namespace dto::settings::descriptions
