/*
 * Turns a stored version and a step table into a run over one data folder. Detection comes first
 * and can end the call with an error or the fresh answer; otherwise the rows above the stored
 * version are collected and then run one by one. Both kinds of failure travel back in
 * StepRunError, which display() turns into text.
 */
#include "migration/step_runner.h"

#include <string>
#include <vector>

#include "migration/data_version.h"

namespace migration::runner {

std::string StepRunError::display() const {
  if (const auto* detect = std::get_if<Detect>(&value))
    return detect->error.display();
  return std::get<Step>(value).message;
}

std::expected<std::int64_t, StepRunError> run_steps(std::span<const MigrationStep> table,
                                                    std::int64_t stored_version,
                                                    const DataPaths& paths,
                                                    const store::IdGenerator& ids,
                                                    const ProgressSender& progress) {
  auto state = detect::detect_data_state(stored_version, paths);
  if (!state)
    return std::unexpected(StepRunError{StepRunError::Detect{std::move(state.error())}});
  if (*state == detect::DataState::Fresh)
    return LATEST_DATA_VERSION;

  // Collected before anything runs because every progress report needs the total. Stored version 9
  // with rows 5 to 13 leaves 10 to 13, so the count is 4. The pointers refer into `table`.
  std::vector<const MigrationStep*> pending;
  for (const MigrationStep& step : table)
    if (step.version > stored_version)
      pending.push_back(&step);
  // A stored version above every row is returned unchanged, never lowered. This return also keeps
  // pending.back() below valid.
  if (pending.empty())
    return stored_version;

  const auto count = static_cast<std::int32_t>(pending.size());
  for (std::int32_t index = 0; index < count; ++index) {
    const MigrationStep& step = *pending[static_cast<std::size_t>(index)];
    if (progress)
      progress(StepProgress{index + 1, count, static_cast<std::int32_t>(step.version),
                            std::string(step.description)});
    if (auto result = step.run(paths, ids); !result)
      return std::unexpected(StepRunError{
          StepRunError::Step{"migration " + std::to_string(step.version) + " (" +
                             std::string(step.description) + "): " + result.error().display()}});
  }
  return pending.back()->version;
}

std::expected<std::int64_t, StepRunError> run_steps(std::int64_t stored_version,
                                                    const DataPaths& paths,
                                                    const store::IdGenerator& ids,
                                                    const ProgressSender& progress) {
  return run_steps(MIGRATION_STEPS, stored_version, paths, ids, progress);
}

}  // namespace migration::runner
