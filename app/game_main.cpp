#include <cstdio>

#include "app/commands.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/services.h"

namespace pf {

// Until the window exists the game plays headless: it opens the first scene and runs it.
int run_game(Args args) {
  CommonOptions o;
  std::string error;
  if (!take_common_options(args, o, error) || !args.empty()) {
    std::fprintf(stderr, "pinfall: %s\n", error.empty() ? ("unknown option " + args[0]).c_str() : error.c_str());
    return 2;
  }
  std::printf("pinfall: no window yet; playing %s headless for 10 seconds of game time\n",
              o.scene.empty() ? "level1" : o.scene.c_str());
  set_log_quiet(true);
  auto store = make_store(o);
  Engine engine(*store);
  engine.set_services(desktop_services());
  engine.set_real_dt(float(o.dt));
  random_seed(o.seed);
  std::string err;
  if (!engine.load(o.scene.empty() ? "level1" : o.scene, &err)) {
    std::fprintf(stderr, "pinfall: %s\n", err.c_str());
    return 1;
  }
  for (int i = 0; i < 600 && !engine.quit_requested; ++i) engine.frame();
  store->flush();
  store->checkpoint();
  return 0;
}

}  // namespace pf
