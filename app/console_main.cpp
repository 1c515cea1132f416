#include <cstdio>
#include <fstream>
#include <iostream>

#include "app/commands.h"
#include "engine/console.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/random.h"

namespace pf {

int run_console(Args args) {
  CommonOptions o;
  std::string script, error;
  Options p;
  add_common_options(p, o, kStoreOptions | kSeedOption | kDtOption);
  p.positional("script", script);
  if (!p.parse(args, error)) {
    std::fprintf(stderr, "pinfall console: %s\nusage: pinfall console [--store PATH | --memory] [--seed N] [--dt SECONDS] [SCRIPT]\n",
                 error.c_str());
    return 2;
  }
  set_log_quiet(true);
  auto store = make_store(o);
  Engine engine(*store);
  engine.set_real_dt(float(o.dt));
  random_seed(o.seed);
  Console console(engine);
  int rc;
  if (script.empty()) {
    rc = console.run_all(std::cin, std::cout);
  } else {
    std::ifstream in(script);
    if (!in) {
      std::fprintf(stderr, "pinfall console: cannot read script %s\n", script.c_str());
      return 2;
    }
    rc = console.run_all(in, std::cout);
  }
  // Pending changes wait up to 2 s for a lock another process holds; the warning says what
  // could not be saved, and the exit code says it too.
  if (!store->flush_before_exit() && rc == 0) rc = 1;
  return rc;
}

}  // namespace pf
