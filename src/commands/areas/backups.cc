// The backup commands: the user's own backups of the data folder, from the settings' backups
// tab.
#include "commands/backups.h"

#include "commands/answer.h"
#include "commands/arguments.h"
#include "commands/state.h"

namespace commands::areas {
namespace {

namespace body = commands::backups;

// Reads no argument: what is backed up, and where to, follows from the state alone.
Answer create_backup(const Call& call) {
  return answer(body::create_backup(call.state));
}

Answer list_backups(const Call& call) {
  return answer(body::list_backups(call.state));
}

// A backup is named by its filename; there is no separate id. A rename therefore changes the name
// that later delete and restore calls must give.
Answer delete_backup(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(filename, args.text("filename"));
  return answer(body::delete_backup(call.state, filename));
}

// The current name comes first and the new one second. Both are texts, so exchanging them would
// still compile.
Answer rename_backup(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(old_filename, args.text("oldFilename"));
  ORDELIN_ARG(new_filename, args.text("newFilename"));
  return answer(body::rename_backup(call.state, old_filename, new_filename));
}

Answer restore_backup(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(filename, args.text("filename"));
  return answer(body::restore_backup(call.state, filename));
}

// Gets the dialogs but not the state, so choosing a folder does not by itself change the settings.
// Keeping the choice is the separate `save_backups_dir` call, which takes the path as its
// argument.
Answer pick_backups_folder(const Call& call) {
  return answer(body::pick_backups_folder(call.dialogs));
}

Answer save_backups_dir(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(path, args.text("path"));
  return answer(body::save_backups_dir(call.state, path));
}

// The rows leave out the lane and so take the entry's default.
constexpr CommandEntry kRows[] = {
    {"create_backup", create_backup},       {"list_backups", list_backups},
    {"delete_backup", delete_backup},       {"rename_backup", rename_backup},
    {"restore_backup", restore_backup},     {"pick_backups_folder", pick_backups_folder},
    {"save_backups_dir", save_backups_dir},
};

}  // namespace

// The rows live as long as the program, so the caller may keep the span.
std::span<const CommandEntry> backups_commands() {
  return kRows;
}

}  // namespace commands::areas
