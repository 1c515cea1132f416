/*
 * The button ops only raise flags, and update() turns them into scene loads. Since start() sets
 * the time scale to 0, this relies on update() still being called while play is frozen.
 */
#include "game/progress/mainorrestlevel.h"

#include "engine/engine.h"
#include "engine/scene/registry.h"
#include "engine/store/store.h"

namespace pf {

void mainorrestlevel::start() { set_time_scale(0); }

void mainorrestlevel::update() {
  // The requests do not exclude each other: if several flags are up, load_scene() is called for
  // each in this order within one update.
  if (mainnnlevel) load_scene("main_level");
  if (resetlevel_1000 && !thislevel.empty()) load_scene(thislevel);
  // The next level opens only once its key reads "on" (the win stores it); else the hub.
  if (next) {
    // "main_level" is a scene and not a level key, so it is ruled out here and reached through the
    // fallback below.
    bool open = !nextlevel.empty() && nextlevel != "main_level" && store().get_string(nextlevel) == "on";
    load_scene(open ? nextlevel : "main_level");
  }
}

PF_REGISTER(mainorrestlevel, [](TypeBuilder<mainorrestlevel>& t) {
  t.field("thislevel", &mainorrestlevel::thislevel)
      .field("nextlevel", &mainorrestlevel::nextlevel)
      .field("mainnnlevel", &mainorrestlevel::mainnnlevel)
      .field("resetlevel_1000", &mainorrestlevel::resetlevel_1000)
      .field("next", &mainorrestlevel::next)
      .op("mainnnlevel2", &mainorrestlevel::mainnnlevel2)
      .op("resetlevel_1_100000", &mainorrestlevel::resetlevel_1_100000)
      .op("nextlevel2", &mainorrestlevel::nextlevel2);
});

}  // namespace pf
