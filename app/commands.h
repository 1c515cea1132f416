// The program's commands: the game in a window, the console, screenshots, the playtest bot.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/options.h"
#include "engine/console/console.h"
#include "engine/store/store.h"

namespace pf {

// Options several commands share; each command says which of them it takes.
struct CommonOptions {
  std::string store_path;  // "" with memory = false: the default file
  bool memory = false;
  uint64_t seed = 1;
  bool seed_given = false;
  double dt = 1.0 / 60.0;
  std::string scene;
};
enum CommonOption : unsigned {
  kStoreOptions = 1,  // --store PATH, --memory (not both)
  kSeedOption = 2,    // --seed N
  kDtOption = 4,      // --dt SECONDS
  kSceneOption = 8,   // --scene NAME
};
void add_common_options(Options& p, CommonOptions& o, unsigned which);
// The store the options name: --memory, --store PATH, else progress.db in the user's data folder.
std::unique_ptr<Store> make_store(const CommonOptions& o);
// The user's data folder (store, logs, crashes/), once a store left at the old place has moved
// in; "" when there is none (no HOME, or a move stuck half-way).
const std::string& user_data_folder();
// Names the crash logs of earlier runs that no start has named yet, and from now on leaves one
// in the data folder's crashes/ on a crash (engine/core/crash.h). With `run_log` every log line
// also goes to pinfall.log there (the run before kept as pinfall.log.1), at most kRunLogBytes.
constexpr long kRunLogBytes = 1 << 20;
void start_crash_trail(const CommonOptions& o, bool run_log);

int run_game(Args args);      // pinfall [--scene NAME] ...
int run_console(Args args);   // pinfall console [SCRIPT]
int run_shot(Args args);      // pinfall shot --scene NAME --out FILE.png ...
int run_playtest(Args args);  // pinfall playtest ...

}  // namespace pf
