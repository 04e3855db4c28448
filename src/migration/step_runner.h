#pragma once
// Runs the migration steps that the stored data version has not seen yet, in order, reporting
// each before it runs and stopping at the first failure. Backups and the settings are the
// caller's business: it makes the safety backup first, records the version reached, and
// restores the backup when a step fails.

#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <variant>

#include "migration/data_paths.h"
#include "migration/detect.h"
#include "migration/step_table.h"
#include "store/ids.h"

namespace migration::runner {

// Sent once before each step runs. Numbers are those the front end shows (32-bit).
struct StepProgress {
  std::int32_t step_index = 0;  // from 1
  std::int32_t step_count = 0;
  std::int32_t version = 0;
  std::string description;

  friend bool operator==(const StepProgress&, const StepProgress&) = default;
};

using ProgressSender = std::function<void(const StepProgress&)>;

struct StepRunError {
  struct Detect {
    detect::DetectError error;
  };
  // "migration {version} ({description}): {step error text}".
  struct Step {
    std::string message;
  };
  std::variant<Detect, Step> value;

  // The detection error's text, or the step's message.
  std::string display() const;
};

// The data version reached: LATEST_DATA_VERSION for a Fresh folder, the stored version when no
// row of `table` is newer, else the version of the last row run. Detection fails before any step
// runs. REQUIRES: `table` in ascending version order, every `run` non-null.
std::expected<std::int64_t, StepRunError> run_steps(std::span<const MigrationStep> table,
                                                    std::int64_t stored_version,
                                                    const DataPaths& paths,
                                                    const store::IdGenerator& ids,
                                                    const ProgressSender& progress);

// The same over MIGRATION_STEPS.
std::expected<std::int64_t, StepRunError> run_steps(std::int64_t stored_version,
                                                    const DataPaths& paths,
                                                    const store::IdGenerator& ids,
                                                    const ProgressSender& progress);

}  // namespace migration::runner
