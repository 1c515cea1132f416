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
  std::string error;
  if (!take_common_options(args, o, error)) {
    std::fprintf(stderr, "pinfall console: %s\n", error.c_str());
    return 2;
  }
  if (args.size() > 1 || (!args.empty() && args[0].rfind("--", 0) == 0)) {
    std::fprintf(stderr, "usage: pinfall console [--store PATH | --memory] [--seed N] [--dt SECONDS] [SCRIPT]\n");
    return 2;
  }
  set_log_quiet(true);
  auto store = make_store(o);
  Engine engine(*store);
  engine.set_real_dt(float(o.dt));
  random_seed(o.seed);
  Console console(engine);
  int rc;
  if (args.empty()) {
    rc = console.run_all(std::cin, std::cout);
  } else {
    std::ifstream in(args[0]);
    if (!in) {
      std::fprintf(stderr, "pinfall console: cannot read script %s\n", args[0].c_str());
      return 2;
    }
    rc = console.run_all(in, std::cout);
  }
  store->flush();
  store->checkpoint();
  return rc;
}

}  // namespace pf
