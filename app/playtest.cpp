#include <cstdio>

#include "app/commands.h"

namespace pf {

int run_playtest(Args) {
  std::fprintf(stderr, "pinfall playtest: the playtest bot is not built yet\n");
  return 1;
}

}  // namespace pf
