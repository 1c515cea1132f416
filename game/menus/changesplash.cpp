#include "game/menus/changesplash.h"

#include "engine/engine.h"
#include "engine/scene/registry.h"

namespace pf {

void changesplash::update() {
  if (time_scale() != 1) return;
  if (touch_count() > 0) {
    load_scene("main_level");
    return;
  }
  main2();
}

// One run of the wait; a run starts in every frame without a touch and the earliest finishes
// first, so the hub comes `l` seconds after the first of them.
void changesplash::main2() {
  after(l, [] { load_scene("main_level"); });
}

PF_REGISTER(changesplash, [](TypeBuilder<changesplash>& t) { t.field("l", &changesplash::l); });

}  // namespace pf
