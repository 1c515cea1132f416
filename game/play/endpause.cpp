#include "game/play/endpause.h"

#include "engine/registry.h"
#include "game/menus/active.h"

namespace pf {

void endpause::update() {
  if (is_shown(pausebtn) && (is_shown(winner) || is_shown(gameover))) pausebtn->set_active(false);
}

PF_REGISTER(endpause, [](TypeBuilder<endpause>& t) {
  t.field("pausebtn", &endpause::pausebtn).field("winner", &endpause::winner).field("gameover", &endpause::gameover);
});

}  // namespace pf
