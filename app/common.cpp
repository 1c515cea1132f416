#include "app/commands.h"

#include <sys/stat.h>

#include <cstdio>

#include "engine/core/crash.h"
#include "engine/core/log.h"
#include "engine/core/numparse.h"
#include "engine/core/paths.h"

namespace pf {

namespace {

// A progress file is a plain file or none yet: a device, a pipe or a folder would make SQLite
// open what is no progress (and its journal beside a device).
bool read_store_path(const std::string& v, std::string& out, std::string& why) {
  if (!read_text(v, "a file path", out, why)) return false;
  struct stat sb;
  if (stat(v.c_str(), &sb) != 0 || S_ISREG(sb.st_mode)) return true;
  const char* kind = S_ISDIR(sb.st_mode)   ? "a folder"
                     : S_ISCHR(sb.st_mode) ? "a character device"
                     : S_ISBLK(sb.st_mode) ? "a block device"
                     : S_ISFIFO(sb.st_mode) ? "a pipe"
                     : S_ISSOCK(sb.st_mode) ? "a socket"
                                            : "not a regular file";
  why = std::string("a regular file, not ") + quote_input(v) + " (" + kind + ")";
  out.clear();
  return false;
}

}  // namespace

void add_common_options(Options& p, CommonOptions& o, unsigned which) {
  if (which & kStoreOptions) {
    p.value("--store", "a file path", [&o](const std::string& v, std::string& why) { return read_store_path(v, o.store_path, why); })
        .about("the progress store to use instead of the usual one")
        .flag("--memory", o.memory)
        .about("keep no progress at all")
        .exclusive("--store", "--memory");
  }
  if (which & kSeedOption) p.seed("--seed", o.seed, &o.seed_given).about("the seed of the game's random numbers");
  // The engine clamps a frame to 1/3 s; longer is still taken as "as long as a frame may be".
  if (which & kDtOption) p.number("--dt", o.dt, 0, 3600).about("the seconds each frame takes");
  if (which & kSceneOption) p.text("--scene", o.scene, "a scene name or file path").about("the scene to open");
}

const std::string& user_data_folder() {
  // Once a run, before anything of the run is written there: a store at the old place moves in.
  static const std::string dir = [] {
    DataMove m = move_old_data(old_user_data_dir(), user_data_dir());
    if (!m.message.empty()) log_line(m.message);
    return m.use;
  }();
  return dir;
}

std::unique_ptr<Store> make_store(const CommonOptions& o) {
  if (o.memory) return std::make_unique<Store>();
  if (!o.store_path.empty()) return std::make_unique<Store>(sqlite_backend(o.store_path));
#ifdef __EMSCRIPTEN__
  return std::make_unique<Store>(sqlite_backend(default_store_path()));  // the page's IndexedDB folder
#else
  const std::string& dir = user_data_folder();
  if (dir.empty()) {
    log_line("warning: no folder for the progress store (HOME is not set): this run keeps no progress");
    return std::make_unique<Store>();
  }
  return std::make_unique<Store>(sqlite_backend(dir + "/progress.db"));
#endif
}

void start_crash_trail(const CommonOptions& o, bool run_log) {
#ifdef __EMSCRIPTEN__
  return;  // a page has no data folder of files, and the browser shows its own crashes
#endif
  // Only a run on the usual store moves an old one in; the others leave the folders as they are.
  const std::string dir = o.memory || !o.store_path.empty() ? user_data_dir() : user_data_folder();
  if (dir.empty()) return;
  const std::string crashes = dir + "/crashes";
  for (const std::string& f : unnamed_crash_logs(crashes))
    std::fprintf(stderr,
                 "pinfall: an earlier run crashed; its crash log is %s\n"
                 "pinfall: please report it at %s, attaching that file and what 'pinfall --version' prints\n",
                 f.c_str(), PINFALL_BUG_URL);
  install_crash_trail(crashes, PINFALL_VERSION);
  std::string error;
  if (run_log && !set_log_file(dir + "/pinfall.log", kRunLogBytes, &error)) log_line("warning: no log file: " + error);
}

}  // namespace pf
