#pragma once
// The records of backups and data migrations: one archive of the backups folder, one step of a
// run, and the events a run sends over the front end's channel. Every key is always written,
// except the payload of the start event. Plain values.

#include <cstdint>
#include <expected>
#include <string>
#include <variant>

#include "dto/command_argument.h"

namespace dto::data {

// Keys: stepIndex (from 1), stepCount, version, description.
struct ProgressDto {
  std::int32_t step_index = 0;
  std::int32_t step_count = 0;
  std::int32_t version = 0;
  std::string description{};

  void serialize(std::string& out) const;

  friend bool operator==(const ProgressDto&, const ProgressDto&) = default;
};

// Keys: filename, size (a bare integer, all digits), createdAt (the text as the backup code
// renders it).
struct BackupInfoDto {
  std::string filename{};
  std::uint64_t size = 0;
  std::string created_at{};

  void serialize(std::string& out) const;
};

// One event of a migration run: {"name":"migration:start"}, else {"name":..,"payload":..}.
struct MigrationEventDto {
  struct Start {};
  struct BackedUp {
    std::string path;
  };
  struct Progress {
    ProgressDto step;
  };
  struct Done {
    std::int32_t version;
  };
  struct RolledBack {
    std::string message;
  };
  struct Error {
    std::string message;
  };
  struct Refused {
    std::string message;
  };
  std::variant<Start, BackedUp, Progress, Done, RolledBack, Error, Refused> event{};

  // The event's message text: exactly one JSON object. Never fails.
  std::string to_json() const;

  // Reads the `onEvent` argument: a string "__CHANNEL__:" followed by an optional `+` and
  // decimal digits whose value fits 32 unsigned bits; gives that channel number. A missing key,
  // a bytes payload or a value that is not a string fails with the invalid-args text; any other
  // string with "invalid channel value `{}`, expected a string in the `__CHANNEL__:ID` format",
  // unwrapped.
  static std::expected<std::uint32_t, std::string> channel_from_arg(
      const CommandArgument& argument);
};

}  // namespace dto::data
