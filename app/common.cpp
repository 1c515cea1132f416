#include "app/commands.h"

#include <sys/stat.h>

#include "engine/core/numparse.h"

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
        .flag("--memory", o.memory)
        .exclusive("--store", "--memory");
  }
  if (which & kSeedOption) p.seed("--seed", o.seed, &o.seed_given);
  // The engine clamps a frame to 1/3 s; longer is still taken as "as long as a frame may be".
  if (which & kDtOption) p.number("--dt", o.dt, 0, 3600);
  if (which & kSceneOption) p.text("--scene", o.scene, "a scene name or file path");
}

std::unique_ptr<Store> make_store(const CommonOptions& o) {
  if (o.memory) return std::make_unique<Store>();
  return std::make_unique<Store>(sqlite_backend(o.store_path.empty() ? default_store_path() : o.store_path));
}

}  // namespace pf
