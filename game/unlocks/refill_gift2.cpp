/*
 * Shows N at the update after a request, then lowers the flag so that N is not shown again every
 * frame.
 */
#include "game/unlocks/refill_gift2.h"

#include "engine/scene/registry.h"

namespace pf {

void refill_gift2::update() {
  if (!menus10) return;
  if (N) N->set_active(true);
  menus10 = false;
}

PF_REGISTER(refill_gift2, [](TypeBuilder<refill_gift2>& t) {
  t.field("N", &refill_gift2::N).field("menus10", &refill_gift2::menus10).op("open", &refill_gift2::open);
});

}  // namespace pf
