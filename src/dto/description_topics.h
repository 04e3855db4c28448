#pragma once
// The descriptions of the topic wire records (module ordelin::dto::topics). Constants; their
// operations change only the registry given.

#include "dto/description_record.h"

namespace dto::topics::descriptions {

extern const description::RecordDescriber kTopicDto;
extern const description::RecordDescriber kTopicLinkDto;
extern const description::RecordDescriber kThreadDto;
extern const description::RecordDescriber kMessageDto;

}  // namespace dto::topics::descriptions
