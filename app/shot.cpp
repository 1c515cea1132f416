#include <cstdio>

#include "app/commands.h"

namespace pf {

int run_shot(Args) {
  std::fprintf(stderr, "pinfall shot: screenshots are not built yet\n");
  return 1;
}

}  // namespace pf
