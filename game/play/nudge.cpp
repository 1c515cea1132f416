#include "game/play/nudge.h"

#include <cmath>

#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/registry.h"

namespace pf {

void nudge::update() {
  if (time_scale() != 1) return;
  Object& self = object();
  Vec3 p = self.position();
  // Held on the carrier, under a finger or in the goal, the ball is meant to be still.
  if (!self.physics_body || is_kinematic(self) || p.y < below || std::hypot(p.x - from.x, p.y - from.y) > reach) {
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
