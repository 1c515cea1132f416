/*
 * Hides the target or, when none is set, its own object; a destroyed target uses up the request
 * without effect.
 */
#include "game/menus/dismiss.h"

#include "engine/registry.h"

namespace pf {

void dismiss::update() {
  if (!closing) return;
  closing = false;
  Object* t = target ? target : &object();
  if (t->exists()) t->set_active(false);
}

PF_REGISTER(dismiss, [](TypeBuilder<dismiss>& t) {
  t.field("target", &dismiss::target).field("closing", &dismiss::closing).op("close", &dismiss::close);
});

}  // namespace pf
