/*
 * Serves a close request by hiding its own object, and lowers the request so that a panel shown
 * again stays open.
 */
#include "game/menus/closepanel.h"

#include "engine/scene/object.h"
#include "engine/scene/registry.h"

namespace pf {

void closepanel::update() {
  if (!closing) return;
  closing = false;
  object().set_active(false);
}

PF_REGISTER(closepanel, [](TypeBuilder<closepanel>& t) {
  t.field("closing", &closepanel::closing).op("close", &closepanel::close);
});

}  // namespace pf
