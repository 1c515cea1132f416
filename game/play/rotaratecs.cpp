#include "game/play/rotaratecs.h"

#include "engine/engine.h"
#include "engine/scene/registry.h"

namespace pf {

void Rotator::start() { set_time_scale(1); }

void Rotator::update() { object().rotate_local_z(turn * frame_time()); }

PF_REGISTER_AS(Rotator, "rotaratecs", [](TypeBuilder<Rotator>& t) { t.field("turn", &Rotator::turn); });

}  // namespace pf
