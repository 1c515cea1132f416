#include "app/commands.h"

namespace pf {

void add_common_options(Options& p, CommonOptions& o, unsigned which) {
  if (which & kStoreOptions) p.text("--store", o.store_path).flag("--memory", o.memory).exclusive("--store", "--memory");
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
