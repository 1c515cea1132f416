#include "game/play/nudge.h"

#include <cmath>

#include "engine/engine.h"
#include "engine/physics/physics.h"
#include "engine/scene/registry.h"

namespace pf {

namespace {
// hypot(dx, dy) > r, answered from the squares (exact in double) wherever they settle it beyond
// any rounding of hypot; only a distance within a millionth of r asks the library.
bool beyond(float dx, float dy, float r) {
  if (r > 0) {
    double d2 = double(dx) * dx + double(dy) * dy, r2 = double(r) * r;
    if (d2 < r2 * (1 - 1e-6)) return false;
    if (d2 > r2 * (1 + 1e-6)) return true;
  }
  return std::hypot(dx, dy) > r;
}
}  // namespace

void nudge::update() {
  if (time_scale() != 1) return;
  Object& self = object();
  Vec3 p = self.position();
  // Held on the carrier, under a finger or in the goal, the ball is meant to be still.
  if (!self.physics_body || is_kinematic(self) || p.y < below || beyond(p.x - from.x, p.y - from.y, reach)) {
    from = p;
    still = 0;
    return;
  }
  still += frame_time();
  if (still < rest) return;
  float side = p.x > 0 ? -1.0f : 1.0f;
  if (nudges % 2) side = -side;
  Vec2 v = velocity(self);
  set_velocity(self, {v.x + side * hop_x, v.y + hop_y});
  ++nudges;
  still = 0;
  from = p;
}

PF_REGISTER(nudge, [](TypeBuilder<nudge>& t) {
  t.field("rest", &nudge::rest)
      .field("reach", &nudge::reach)
      .field("hop_x", &nudge::hop_x)
      .field("hop_y", &nudge::hop_y)
      .field("below", &nudge::below)
      .field("nudges", &nudge::nudges)
      .field("still", &nudge::still)
      .field("from", &nudge::from);
});

}  // namespace pf
