// The backup commands over many archives and many files, each beside the floor that the system,
// the ZIP library or a common tool sets for the same work in the same run:
//
//   ListBackups            list_backups over a folder of 200 archives: each one listed, queried
//                          and opened for its manifest, as every call does
//   ReadManifestsFloor     the same 200 archives: a listing, one lstat each and libzip's
//                          zip_open and read of "manifest.json", nothing checked
//   RestoreBackup/disk     restore_backup of an archive of 10,000 task files (600 bytes each)
//                          over a data folder holding the same files, on the disk, timed side
//                          by side with its floor: the data folder removed (`rm -rf`), `unzip
//                          -qq` of the same archive into it and `sync -f` of its file system;
//                          counters floor_ms, measure_ms and their ratio
//   RestoreBackup/shm      the same on /dev/shm
//   RestoreLarge/disk      restore_backup of an archive of 60,000 small files, once: that it
//                          succeeds and how long it takes
//
// The disk folder is $ORDELIN_BENCH_DISK_DIR, else /var/tmp (on the disk here; /tmp may be a
// tmpfs elsewhere). Every folder is laid out with the timer stopped.

#include <sys/stat.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include <benchmark/benchmark.h>

#include "commands/backups.h"
#include "commands/state.h"
#include "settings/settings_store.h"
#include "side_by_side.h"
#include "store/fs.h"
#include "store/ids.h"
#include "store/testing/test_clock.h"

namespace {

namespace fs = std::filesystem;

constexpr int kArchives = 200;
constexpr int kTaskFiles = 10000;

// The instant every record of the run is stamped with.
constexpr gocompat::json::GoTime kNow{1714555800, 0, 7200};

void write_plain(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out)
    std::abort();
}

// A settings folder, a data folder and a backups folder under `parent`, with an AppState over
// them; all removed at the end.
class Setup {
 public:
  explicit Setup(const std::string& parent) {
    fs::create_directories(parent);
    root_ = parent + "/ordelin-backups-bench-XXXXXX";
    if (::mkdtemp(root_.data()) == nullptr)
      std::abort();
    location_ = {root_ + "/settings/settings.json", root_ + "/settings", root_ + "/key/token.key"};
    if (!settings::update_backups_dir(location_, backups()))
      std::abort();
    auto state = commands::AppState::create(location_, data(),
                                            std::make_shared<store::testing::TestClock>(kNow),
                                            std::make_shared<store::RandomIds>());
    if (!state)
      std::abort();
    state_ = std::move(*state);
  }
  ~Setup() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  Setup(const Setup&) = delete;
  Setup& operator=(const Setup&) = delete;

  std::string data() const { return root_ + "/data"; }
  std::string backups() const { return root_ + "/backups"; }
  const commands::AppState& state() const { return *state_; }

  void write_tasks(int count) {
    const std::string record(600, 'x');
    for (int i = 0; i < count; ++i)
      write_plain(data() + "/tasks/task-" + std::to_string(i) + ".json", record);
  }

  // A backup of the data folder as it is now: its file name.
  std::string backup() {
    auto made = commands::backups::create_backup(state());
    if (!made)
      std::abort();
    return *made;
  }

 private:
  std::string root_;
  settings::SettingsLocation location_;
  std::unique_ptr<commands::AppState> state_;
};

// 200 archives of a small data folder, under distinct names.
Setup& listing_setup() {
  static Setup* setup = [] {
    auto* s = new Setup(fs::temp_directory_path().string());  // kept to the end of the run
    s->write_tasks(20);
    const std::string made = s->backups() + "/" + s->backup();
    for (int i = 0; i < kArchives; ++i)
      fs::copy_file(made, s->backups() + "/archive-" + std::to_string(i) + ".zip");
    fs::remove(made);
    return s;
  }();
  return *setup;
}

void ListBackups(benchmark::State& state) {
  Setup& setup = listing_setup();
  for (auto _ : state) {
    auto listed = commands::backups::list_backups(setup.state());
    if (!listed || listed->size() != kArchives)
      state.SkipWithError("the list is not the 200 archives");
    benchmark::DoNotOptimize(listed);
  }
  state.SetItemsProcessed(state.iterations() * kArchives);
}
BENCHMARK(ListBackups)->Unit(benchmark::kMillisecond)->UseRealTime();

void ReadManifestsFloor(benchmark::State& state) {
  Setup& setup = listing_setup();
  for (auto _ : state) {
    int read = 0;
    const auto listing = store::fs::read_dir_sorted(setup.backups());
    if (!listing)
      std::abort();
    for (const auto& entry : *listing) {
      const std::string path = setup.backups() + "/" + entry.name;
      struct stat st;
      if (::lstat(path.c_str(), &st) != 0)
        continue;
      int error = 0;
      zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
      if (archive == nullptr)
        continue;
      if (zip_file_t* manifest = zip_fopen(archive, "manifest.json", 0)) {
        char buffer[256];
        while (zip_fread(manifest, buffer, sizeof buffer) > 0) {
        }
        zip_fclose(manifest);
        ++read;
      }
      zip_discard(archive);
    }
    if (read != kArchives)
      state.SkipWithError("not every manifest was read");
  }
  state.SetItemsProcessed(state.iterations() * kArchives);
}
BENCHMARK(ReadManifestsFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

std::string disk_parent() {
  const char* chosen = std::getenv("ORDELIN_BENCH_DISK_DIR");
  return chosen != nullptr ? chosen : "/var/tmp";
}

// A data folder of `files` task files and its backup, on the disk (0) or on /dev/shm (1).
struct RestoreSetup {
  std::unique_ptr<Setup> setup;
  std::string archive;  // file name in the backups folder
  int files = 0;
};

RestoreSetup& restore_setup(std::int64_t where, int files) {
  static std::map<std::pair<std::int64_t, int>, RestoreSetup*> made;
  RestoreSetup*& r = made[{where, files}];
  if (r == nullptr) {
    r = new RestoreSetup;  // kept to the end of the run
    r->setup = std::make_unique<Setup>(where == 0 ? disk_parent() : std::string("/dev/shm"));
    r->setup->write_tasks(files);
    r->archive = r->setup->backup();
    r->files = files;
  }
  return *r;
}

bool run(const std::string& command) {
  return std::system(command.c_str()) == 0;
}

std::string quoted(const std::string& path) {
  return "'" + path + "'";
}

// The data folder as the archive left it, laid out afresh and on the disk before a timed run.
void lay_out_again(const RestoreSetup& r) {
  fs::remove_all(r.setup->data());
  if (!run("unzip -qq -o " + quoted(r.setup->backups() + "/" + r.archive) + " -d " +
           quoted(r.setup->data()) + " -x manifest.json") ||
      !run("sync -f " + quoted(r.setup->data())))
    std::abort();
}

void RestoreBackup(benchmark::State& state) {
  RestoreSetup& r = restore_setup(state.range(0), kTaskFiles);
  const std::string archive = quoted(r.setup->backups() + "/" + r.archive);
  const std::string data = quoted(r.setup->data());
  const std::string last =
      r.setup->data() + "/tasks/task-" + std::to_string(kTaskFiles - 1) + ".json";
  bench::side_by_side(
      state, {.floor =
                  [&] {
                    return run("rm -rf " + data + " && unzip -qq -o " + archive + " -d " + data +
                               " -x manifest.json && sync -f " + data) &&
                           fs::exists(last);
                  },
              .measure =
                  [&] {
                    auto restored = commands::backups::restore_backup(r.setup->state(), r.archive);
                    return restored.has_value() && fs::exists(last);
                  },
              .prepare_floor = [&] { lay_out_again(r); },
              .prepare_measure = [&] { lay_out_again(r); }});
  state.SetLabel(state.range(0) == 0 ? "disk" : "shm");
  state.SetItemsProcessed(state.iterations() * kTaskFiles);
}
BENCHMARK(RestoreBackup)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6);

void RestoreLarge(benchmark::State& state) {
  constexpr int kLargeFiles = 60000;
  RestoreSetup& r = restore_setup(0, kLargeFiles);
  for (auto _ : state) {
    if (auto restored = commands::backups::restore_backup(r.setup->state(), r.archive); !restored)
      state.SkipWithError(restored.error().c_str());
  }
  if (!fs::exists(r.setup->data() + "/tasks/task-" + std::to_string(kLargeFiles - 1) + ".json"))
    state.SkipWithError("the restore left the tasks out");
  state.SetLabel("disk");
  state.SetItemsProcessed(state.iterations() * kLargeFiles);
}
BENCHMARK(RestoreLarge)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
