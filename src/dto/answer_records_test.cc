// Settings, backup, migration, attachment and link-preview answers.
#include <gtest/gtest.h>

#include "dto/attachment_records.h"
#include "dto/data_records.h"
#include "dto/link_preview_record.h"
#include "dto/settings_records.h"
#include "dto/wire_writer.h"

namespace dto {
namespace {

namespace json = gocompat::json;

// Compares whole JSON text, so key order and the presence of empty fields are part of what is
// checked. An empty config still writes its strings as "" and its numbers as 0.
TEST(SettingsAnswers, EveryKeyAlwaysAndNumbersClampedTo32Bits) {
  EXPECT_EQ(
      (settings::SettingsInfoDto{.config = settings::ConfigDto::from_config({})}.to_json()),
      R"({"config":{"jsonDataDir":"","attachmentsDir":"","backupsDir":"","atlassianEmail":"","atlassianJiraToken":"","atlassianConfluenceToken":"","overviewFilters":{"projectFilter":"","resourceType":"","priorityFilter":""},"reminderPanelProject":"","dueWindows":{"reminderDays":0,"deadlineDays":0},"dataVersion":0,"theme":""},"defaultJsonDir":"","configPath":"","currentDataDir":""})");

  ::settings::Config config;
  config.json_data_dir = "C:\\data \"x\"";
  config.theme = "neon";
  config.data_version = -1;
  // The first number is the largest 32-bit signed value and must pass unchanged. The second,
  // 1099511627776, is far above it and must come out as 2147483647 instead of being cut down to
  // its low 32 bits, which are all zero.
  config.due_windows = {.reminder_days = 2147483647, .deadline_days = 1LL << 40};
  const settings::ConfigDto dto = settings::ConfigDto::from_config(config);
  EXPECT_EQ(dto.due_windows.deadline_days, 2147483647);
  // The same limit on the negative side: -1099511627776 becomes -2147483648.
  EXPECT_EQ(
      settings::DueWindowsDto::from_due_windows({.reminder_days = -(1LL << 40)}).reminder_days,
      INT32_MIN);
  std::string out;
  dto.serialize(out);
  // Only both ends are compared, since the fields between them are left empty and the default
  // config above already covers their form.
  EXPECT_TRUE(out.starts_with(R"({"jsonDataDir":"C:\\data \"x\"",)")) << out;
  EXPECT_TRUE(out.ends_with(
      R"("dueWindows":{"reminderDays":2147483647,"deadlineDays":2147483647},"dataVersion":-1,"theme":"neon"})"))
      << out;
  EXPECT_EQ((settings::OverviewFiltersDto{.project_filter = "all"}.to_json()),
            R"({"projectFilter":"all","resourceType":"","priorityFilter":""})");
}

// The second size is 2^53 + 1, the first whole number a double cannot hold. Written by way of a
// double it would end in 992 instead of 993. The first entry shows that a size of 0 is still
// written.
TEST(BackupAnswers, SizeIsABareIntegerWithAllDigits) {
  const data::BackupInfoDto backups[] = {
      {.filename = "backup-20240101-120000.zip", .size = 0, .created_at = "2024-01-01T12:00:00Z"},
      {.filename = "b.zip", .size = 9007199254740993ULL, .created_at = ""},
  };
  EXPECT_EQ(
      *wire::list_to_json(std::span<const data::BackupInfoDto>(backups)),
      R"([{"filename":"backup-20240101-120000.zip","size":0,"createdAt":"2024-01-01T12:00:00Z"},{"filename":"b.zip","size":9007199254740993,"createdAt":""}])");
}

// The payload's JSON form depends on the event: Start has no payload key at all, Done has a bare
// number, Progress has an object and the others have a string. The Progress description also shows
// that quotes and the line break are escaped while <, > and é are written as they are.
TEST(MigrationEvents, NameThenPayload) {
  using E = data::MigrationEventDto;
  const struct {
    E event;
    const char* json;
  } cases[] = {
      {{E::Start{}}, R"({"name":"migration:start"})"},
      {{E::Done{13}}, R"({"name":"migration:done","payload":13})"},
      {{E::BackedUp{"C:\\d\\_backup\\x.zip"}},
       R"({"name":"migration:backed-up","payload":"C:\\d\\_backup\\x.zip"})"},
      {{E::Progress{
           {.step_index = 1, .step_count = 2, .version = 12, .description = "a \"b\"\n<é>"}}},
       R"({"name":"migration:progress","payload":{"stepIndex":1,"stepCount":2,"version":12,"description":"a \"b\"\n<é>"}})"},
      {{E::RolledBack{"r"}}, R"({"name":"migration:rolled-back","payload":"r"})"},
      {{E::Error{"e"}}, R"({"name":"migration:error","payload":"e"})"},
      {{E::Refused{"no"}}, R"({"name":"migration:refused","payload":"no"})"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.event.to_json(), c.json);
}

// The ID must be decimal digits with an optional plus sign and must fit 32 unsigned bits:
// 4294967295 is accepted and 4294967296 is refused, not wrapped to 0. The prefix is
// case-sensitive, and a trailing space is refused. A malformed string gives the channel message
// alone, while a wrong type or a missing key gives a message that starts with the argument and
// command names.
TEST(MigrationChannel, ArgumentForms) {
  const std::string wrap = "invalid args `onEvent` for command `run_migration`: ";
  const struct {
    const char* payload;
    std::expected<std::uint32_t, std::string> want;
  } cases[] = {
      {R"({"onEvent":"__CHANNEL__:42"})", 42u},
      {R"({"onEvent":"__CHANNEL__:+42"})", 42u},
      {R"({"onEvent":"__CHANNEL__:4294967295"})", 4294967295u},
      {R"({"onEvent":"__CHANNEL__:"})",
       std::unexpected("invalid channel value `__CHANNEL__:`, expected a string in the "
                       "`__CHANNEL__:ID` format")},
      {R"({"onEvent":"__CHANNEL__:+"})",
       std::unexpected("invalid channel value `__CHANNEL__:+`, expected a string in the "
                       "`__CHANNEL__:ID` format")},
      {R"({"onEvent":"__CHANNEL__:-1"})",
       std::unexpected("invalid channel value `__CHANNEL__:-1`, expected a string in the "
                       "`__CHANNEL__:ID` format")},
      {R"({"onEvent":"__CHANNEL__:4294967296"})",
       std::unexpected("invalid channel value `__CHANNEL__:4294967296`, expected a string in the "
                       "`__CHANNEL__:ID` format")},
      {R"({"onEvent":"__channel__:1"})",
       std::unexpected("invalid channel value `__channel__:1`, expected a string in the "
                       "`__CHANNEL__:ID` format")},
      {R"({"onEvent":"__CHANNEL__:1 "})",
       std::unexpected("invalid channel value `__CHANNEL__:1 `, expected a string in the "
                       "`__CHANNEL__:ID` format")},
      {R"({"onEvent":42})",
       std::unexpected(wrap + "invalid type: integer `42`, expected a string")},
      {R"({})", std::unexpected(wrap + "command run_migration missing required key onEvent")},
  };
  for (const auto& c : cases) {
    auto payload = Payload::parse(c.payload);
    // Each payload is valid JSON, even those with a bad channel, so a refusal below comes from
    // reading the argument and not from parsing.
    ASSERT_TRUE(payload.has_value());
    EXPECT_EQ(data::MigrationEventDto::channel_from_arg(
                  {.command = "run_migration", .key = "onEvent", .payload = *payload}),
              c.want)
        << c.payload;
  }
}

TEST(AttachmentAnswers, KeyOrderAndUnwritableTime) {
  // from_attachment accepts this type although it is local to the test, so it depends on the
  // member names and not on one particular record type.
  struct StoredAttachment {
    std::string id, project_id, filename, mime_type;
    std::int64_t size;
    std::string sha256;
    json::GoTime created_at;
  };
  // Second 0 is midnight UTC on 1 January 1970; an offset of -3600 puts the local clock one hour
  // earlier, hence 1969-12-31T23:00:00-01:00 below.
  auto dto = attachments::AttachmentDto::from_attachment(
      StoredAttachment{"a1", "p1", "empty <1>.txt", "text/plain", 0, std::string(64, 'f'),
                       json::GoTime{.seconds = 0, .offset = -3600}});
  std::string out;
  ASSERT_TRUE(dto.serialize(out));
  EXPECT_EQ(
      out,
      R"({"id":"a1","projectId":"p1","filename":"empty <1>.txt","mimeType":"text/plain","size":0,"sha256":")" +
          std::string(64, 'f') + R"(","createdAt":"1969-12-31T23:00:00-01:00"})");
  dto.created_at = json::GoTime{.seconds = -62167219201};  // the last second of the year -1
  // Filled beforehand to show that a failed serialize leaves the buffer as it was. The time is the
  // last key of the object, so the earlier keys must not remain behind when it cannot be written.
  out = "x";
  EXPECT_FALSE(dto.serialize(out));
  EXPECT_EQ(out, "x");

  struct StoredReference {
    std::string attachment_id, context_type, context_id;
  };
  out.clear();
  ASSERT_TRUE(attachments::AttachmentReferenceDto::from_attachment_reference(
                  StoredReference{"a1", "wiki", "w1"})
                  .serialize(out));
  EXPECT_EQ(out, R"({"attachmentId":"a1","contextType":"wiki","contextId":"w1"})");
}

// The three cases add one key at a time: neither status nor issueType, then status, then both. A
// field left empty drops its key altogether instead of writing "", and url stays last in each
// case.
TEST(LinkPreviewAnswer, OptionalKeysOnlyWhenNotEmpty) {
  using atlassian::LinkPreviewDto;
  using atlassian::LinkPreviewKind;
  const struct {
    LinkPreviewDto preview;
    const char* json;
  } cases[] = {
      {{.kind = LinkPreviewKind::Confluence, .title = "Page <&>", .subtitle = "Space", .url = "u"},
       R"({"type":"confluence","title":"Page <&>","subtitle":"Space","url":"u"})"},
      {{.kind = LinkPreviewKind::Jira,
        .title = "K-1: S",
        .subtitle = "K",
        .status = "Open",
        .url = "u"},
       R"({"type":"jira","title":"K-1: S","subtitle":"K","status":"Open","url":"u"})"},
      {{.kind = LinkPreviewKind::Jira,
        .title = "K-1: S",
        .subtitle = "K",
        .status = "Open",
        .issue_type = "Bug",
        .url = "u"},
       R"({"type":"jira","title":"K-1: S","subtitle":"K","status":"Open","issueType":"Bug","url":"u"})"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.preview.to_json(), c.json);
}

}  // namespace
}  // namespace dto
