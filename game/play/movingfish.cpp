#include "game/play/movingfish.h"

#include "engine/engine.h"
#include "engine/scene/registry.h"
#include "game/tags.h"

namespace pf {

void SwimmingCarrier::update() {
  Object& o = object();
  Vec3 p = o.position();
  p.x = p.x + z * frame_time();
  o.set_position(p);
}

void SwimmingCarrier::on_trigger(Object& other) {
  // Both tests run, so a ball touching both walls in one step turns twice.
  if (other.tag == tag::kRightWall) {
    object().set_local_scale({19, 19, 0});
    z = -z;
  }
  if (other.tag == tag::kLeftWall) {
    z = -z;
    object().set_local_scale({-19, 19, 0});
  }
}

PF_REGISTER_AS(SwimmingCarrier, "movingfish", [](TypeBuilder<SwimmingCarrier>& t) { t.field("z", &SwimmingCarrier::z); });

}  // namespace pf
