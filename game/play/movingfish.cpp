#include "game/play/movingfish.h"

#include "engine/engine.h"
#include "engine/scene/registry.h"

namespace pf {

void movingfish::update() {
  Object& o = object();
  Vec3 p = o.position();
  p.x = p.x + z * frame_time();
  o.set_position(p);
}

void movingfish::on_trigger(Object& other) {
  // Both tests run, so a ball touching both walls in one step turns twice.
  if (other.tag == "divarerast") {
    object().set_local_scale({19, 19, 0});
    z = -z;
  }
  if (other.tag == "divarechap") {
    z = -z;
    object().set_local_scale({-19, 19, 0});
  }
}

PF_REGISTER(movingfish, [](TypeBuilder<movingfish>& t) { t.field("z", &movingfish::z); });

}  // namespace pf
