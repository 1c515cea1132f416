#include "game/progress/levels_controller.h"

#include "engine/engine.h"
#include "engine/scene/registry.h"

namespace pf {

void levels_controller::update() {
  if (!key_down("D")) {
    idle_until_key();  // nothing to do until a key comes
    return;
  }
  // An empty key would only add a stray entry to the store.
  if (!nextlevel.empty()) store().set_string(nextlevel, "on");
  load_scene("main_level");
}

PF_REGISTER(levels_controller,
            [](TypeBuilder<levels_controller>& t) { t.field("nextlevel", &levels_controller::nextlevel); });

}  // namespace pf
