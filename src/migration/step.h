#pragma once
// The one form of every migration step: it is given the data paths and the id generator (used
// only by the steps that create records) and changes the data folder's record files directly,
// never through the record store. The first error ends the step; what it changed before stays
// changed until the caller restores its safety backup.

#include <expected>

#include "migration/data_paths.h"
#include "migration/migration_error.h"
#include "store/ids.h"

namespace migration {

using StepResult = std::expected<void, MigrationError>;
using StepOperation = StepResult (*)(const DataPaths&, const store::IdGenerator&);

}  // namespace migration
