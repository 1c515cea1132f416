/*
 * Multiplies a kept one-frame turn onto the local rotation, remaking it only when the frame's
 * degrees change.
 */
#include "game/play/rotaratecs.h"

#include "engine/engine.h"
#include "engine/scene/registry.h"

namespace pf {

void Rotator::start() { set_time_scale(1); }

void Rotator::update() {
  float degrees = turn * frame_time();
  // A `turn` of 90 at 1/60 s gives 1.5 degrees.
  if (!same_bits(degrees, step_degrees_)) {
    step_ = Quat::axis_angle({0, 0, 1}, degrees);
    step_degrees_ = degrees;
  }
  Object& o = object();
  o.set_local_rotation(o.local_rotation() * step_);
}

PF_REGISTER_AS(Rotator, "rotaratecs", [](TypeBuilder<Rotator>& t) { t.field("turn", &Rotator::turn); });

}  // namespace pf
