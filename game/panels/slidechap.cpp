/*
 * Each raised request adds zz to the strip's local x once per update and is lowered as soon as x
 * is at or beyond the target.
 */
#include "game/panels/slidechap.h"

#include "engine/engine.h"

namespace pf {

// page must be 1 to 6, as it indexes the table unchecked; the loop in update keeps to that.
float slidechap::target(int page) {
  static const float x[] = {804.6f, -5581.0f, -5581.0f, -1815.0f, -2357.0f, -2950.0f};
  return x[page - 1];
}

void slidechap::start() { direction = {1000, 0, 0}; }

void slidechap::update() {
  Object& strip = object();
  for (int k = 1; k <= 6; ++k) {
    if (!menus[k - 1]) continue;
    Vec3 p = strip.local_position();
    float X = target(k);
    if (p.x == X) continue;  // on the target: the request stays raised
    strip.set_local_position({p.x + zz, p.y, 0});
    // From 0 with zz 10, page 1 (804.6) takes 81 steps and ends at 810: the strip is not pulled
    // back onto the target.
    if (strip.local_position().x >= X) menus[k - 1] = false;
  }
}

PF_REGISTER(slidechap, [](TypeBuilder<slidechap>& t) {
  add_page_requests(t);
  t.field("direction", &slidechap::direction).field("zz", &slidechap::zz);
});

}  // namespace pf
