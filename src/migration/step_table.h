#pragma once
// The numbered migration steps, each taking the data folder from one data version to the next.

#include <array>
#include <cstdint>
#include <string_view>

#include "migration/step.h"

namespace migration {

// One row of the step table. `version` is the data version the data has once `run` succeeded.
struct MigrationStep {
  std::string_view description;
  StepOperation run = nullptr;
  std::int64_t version = 0;
};

// All steps, in ascending version order; the last row's version is LATEST_DATA_VERSION.
// Fixed at build time; safe to read from any thread.
extern const std::array<MigrationStep, 9> MIGRATION_STEPS;

}  // namespace migration
