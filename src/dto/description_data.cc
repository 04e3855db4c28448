/*
 * Describes the backup and migration wire records as trees of fields and variants, and ties each
 * builder to a constant describer that holds the name and doc text. A builder runs when its
 * describer is asked for a definition with a registry at hand, and not when the constants are set
 * up. The event union points to the progress record through reference, so describing the events
 * also registers that record, and the channel reaches the event union in the same way.
 */
#include "dto/description_data.h"

#include "dto/description_shapes.h"

namespace dto::data::descriptions {

using namespace dto::description;  // NOLINT: the tables below read as the record tables

namespace {

constexpr char kModule[] = "ordelin::dto::data";

// Sets nothing but the wire name, so a field given this rule is always written and has no type
// override.
FieldRule renamed(std::string_view wire) {
  return {.wire_name = wire};
}

TypeDescription build_progress(DescriptionRegistry& r) {
  // The order of the table is the declared order of the fields, and the field tables in the tests
  // compare it. The last two fields pass an empty rule because their wire names equal their source
  // names.
  return RecordDefinition{NamedFields{
      {"step_index", describe_field(renamed("stepIndex"), primitive(Primitive::kI32))},
      {"step_count", describe_field(renamed("stepCount"), primitive(Primitive::kI32))},
      {"version", describe_field({}, primitive(Primitive::kI32))},
      {"description", describe_field({}, describe_text(r))},
  }};
}

TypeDescription build_backup_info(DescriptionRegistry& r) {
  // The override flag only adds an attribute; what makes size a number is the marker passed as its
  // type.
  return RecordDefinition{NamedFields{
      {"filename", describe_field({}, describe_text(r))},
      // The byte count is an unsigned 64-bit integer, described as a plain number.
      {"size", describe_field({.type_override = true}, marker(Marker::kNumber))},
      {"created_at", describe_field(renamed("createdAt"), describe_text(r))},
  }};
}

// One event: renamed to its event name for writing and reading, with no payload or one unnamed
// payload field.
VariantDescription event(std::string_view event_name, std::string_view doc,
                         std::optional<TypeDescription> payload) {
  VariantDescription v;
  // An event without payload gets NoFields, which is printed as "none", while a payload becomes a
  // list of one field without a name.
  if (payload) {
    FieldDescription field;
    field.type = Box<TypeDescription>(std::move(*payload));
    v.fields = UnnamedFields{std::move(field)};
  } else {
    v.fields = NoFields{};
  }
  v.doc = std::string(doc);
  v.attributes.insert_or_assign(kRenameForWriting, std::string(event_name));
  v.attributes.insert_or_assign(kRenameForReading, std::string(event_name));
  return v;
}

TypeDescription build_migration_event(DescriptionRegistry& r) {
  UnionDefinition definition;
  definition.variants.emplace_back("Start", event("migration:start", "", std::nullopt));
  definition.variants.emplace_back(
      "BackedUp", event("migration:backed-up", " The safety backup's path.", describe_text(r)));
  // Going through reference puts a link to the ProgressDto entry here and not a copy of its
  // fields.
  definition.variants.emplace_back("Progress",
                                   event("migration:progress", "", kProgressDto.reference(r)));
  definition.variants.emplace_back(
      "Done", event("migration:done", " The data version reached.", primitive(Primitive::kI32)));
  definition.variants.emplace_back("RolledBack",
                                   event("migration:rolled-back", "", describe_text(r)));
  definition.variants.emplace_back("Error", event("migration:error", "", describe_text(r)));
  definition.variants.emplace_back(
      "Refused",
      event("migration:refused",
            " Nothing was done: the advice, or why the data could not be read.", describe_text(r)));
  // Together the two keys describe an object such as {"name":"migration:done","payload":3}.
  definition.attributes.insert_or_assign(kTag, std::string("name"));
  definition.attributes.insert_or_assign(kContentKey, std::string("payload"));
  return definition;
}

}  // namespace

// The location member must stay out of these initialisers: its default then records this place,
// and a test looks for the closing brace there. The extern declarations in the header give the
// constants external linkage, which a const at namespace scope would not have by itself.
const RecordDescriber kProgressDto{kModule, "ProgressDto",
                                   " One step of a run, reported before it runs.", build_progress};
const RecordDescriber kBackupInfoDto{kModule, "BackupInfoDto",
                                     " One archive in the backups folder.\n"
                                     " Its size is written as a JSON integer\n"
                                     " and described as a plain number,\n"
                                     " which is exact up to 2^53 bytes.",
                                     build_backup_info};
const RecordDescriber kMigrationEventDto{kModule, "MigrationEventDto",
                                         " One migration event as a run's channel carries it:\n"
                                         " an object of the event's name\n"
                                         " and its payload.",
                                         build_migration_event};

// The event record is passed as a callback, so it is registered when describe_channel_of calls it,
// in the registry that the call hands over.
TypeDescription describe_channel(DescriptionRegistry& registry) {
  return describe_channel_of(
      registry, [](DescriptionRegistry& r) { return kMigrationEventDto.reference(r); });
}

}  // namespace dto::data::descriptions
