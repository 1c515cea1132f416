#include "game/progress/mainorrestlevel.h"

#include "engine/engine.h"
#include "engine/registry.h"

namespace pf {

void mainorrestlevel::start() { set_time_scale(0); }

void mainorrestlevel::update() {
  if (mainnnlevel) load_scene("main_level");
  if (resetlevel_1000 && !thislevel.empty()) load_scene(thislevel);
}

PF_REGISTER(mainorrestlevel, [](TypeBuilder<mainorrestlevel>& t) {
  t.field("thislevel", &mainorrestlevel::thislevel)
      .field("mainnnlevel", &mainorrestlevel::mainnnlevel)
      .field("resetlevel_1000", &mainorrestlevel::resetlevel_1000)
      .op("mainnnlevel2", &mainorrestlevel::mainnnlevel2)
      .op("resetlevel_1_100000", &mainorrestlevel::resetlevel_1_100000);
});

}  // namespace pf
