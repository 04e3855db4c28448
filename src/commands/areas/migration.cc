// The data-migration commands.
#include "commands/migration.h"

#include "commands/answer.h"
#include "commands/arguments.h"
#include "commands/state.h"

namespace commands::areas {
namespace {

namespace body = commands::migration;

// Reads no payload. The body's result is wrapped in CommandResult<bool> before answer turns it
// into the reply.
Answer needs_migration(const Call& call) {
  return answer(CommandResult<bool>(body::needs_migration(call.state)));
}

// The channel is opened before the migration starts, and the local shared pointer keeps it alive
// until the body returns.
Answer run_migration(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(on_event, args.channel("onEvent"));
  return answer(body::run_migration(call.state, *on_event));
}

constexpr CommandEntry kRows[] = {
    {"needs_migration", needs_migration},
    {"run_migration", run_migration},
};

}  // namespace

std::span<const CommandEntry> migration_commands() {
  return kRows;
}

}  // namespace commands::areas
