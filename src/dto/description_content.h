#pragma once
// The descriptions of the content wire records (module ordelin::dto::content): projects, nodes,
// wiki pages, meeting notes, node-type definitions, actors, the two argument records (content
// map, node-creation request) and the backlink unions with their source-project record.
// Constants; their operations change only the registry given.

#include "dto/description.h"
#include "dto/description_record.h"
#include "dto/registry.h"

namespace dto::content::descriptions {

extern const description::RecordDescriber kProjectDto;
extern const description::RecordDescriber kNodeDto;
extern const description::RecordDescriber kWikiPageDto;
extern const description::RecordDescriber kMeetingNoteDto;
extern const description::RecordDescriber kNodeDefinitionDto;
extern const description::RecordDescriber kActorDto;
extern const description::RecordDescriber kContentDto;
extern const description::RecordDescriber kCreateNodeRequestDto;
extern const description::RecordDescriber kBacklinkDto;
extern const description::RecordDescriber kTaskProjectDto;
extern const description::RecordDescriber kSourceProjectDto;

}  // namespace dto::content::descriptions
