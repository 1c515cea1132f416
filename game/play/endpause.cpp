#include "game/play/endpause.h"

#include "engine/scene/registry.h"
#include "game/menus/active.h"

namespace pf {

// Only which objects are shown decides it: nothing to do again until that changes.
void endpause::update() {
  if (is_shown(pausebtn) && (is_shown(winner) || is_shown(gameover))) pausebtn->set_active(false);
  idle_until_scene_changes();
}

PF_REGISTER(endpause, [](TypeBuilder<endpause>& t) {
  t.field("pausebtn", &endpause::pausebtn).field("winner", &endpause::winner).field("gameover", &endpause::gameover);
});

}  // namespace pf
