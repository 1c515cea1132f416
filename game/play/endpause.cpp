#include "game/play/endpause.h"

#include "engine/registry.h"

namespace pf {

namespace {
bool shown(const Object* o) { return o && o->exists() && o->active(); }
}  // namespace

void endpause::update() {
  if (shown(pausebtn) && (shown(winner) || shown(gameover))) pausebtn->set_active(false);
}

PF_REGISTER(endpause, [](TypeBuilder<endpause>& t) {
  t.field("pausebtn", &endpause::pausebtn).field("winner", &endpause::winner).field("gameover", &endpause::gameover);
});

}  // namespace pf
