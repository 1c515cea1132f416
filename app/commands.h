// The program's commands: the game in a window, the console, screenshots, the playtest bot.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/store.h"

namespace pf {

using Args = std::vector<std::string>;

// Options every command understands.
struct CommonOptions {
  std::string store_path;  // "" with memory = false: the default file
  bool memory = false;
  unsigned long long seed = 1;
  bool seed_given = false;
  double dt = 1.0 / 60.0;
  std::string scene;
};

// Takes --store PATH, --memory, --seed N, --dt S, --scene NAME out of args. Returns false (with
// `error`) on a malformed option.
bool take_common_options(Args& args, CommonOptions& o, std::string& error);
std::unique_ptr<Store> make_store(const CommonOptions& o);

int run_game(Args args);      // pinfall [--scene NAME] ...
int run_console(Args args);   // pinfall console [SCRIPT]
int run_shot(Args args);      // pinfall shot --scene NAME --out FILE.png ...
int run_playtest(Args args);  // pinfall playtest ...

}  // namespace pf
