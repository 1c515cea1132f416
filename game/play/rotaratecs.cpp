#include "game/play/rotaratecs.h"

#include "engine/engine.h"
#include "engine/scene/registry.h"

namespace pf {

void rotaratecs::start() { set_time_scale(1); }

void rotaratecs::update() { object().rotate_local_z(turn * frame_time()); }

PF_REGISTER(rotaratecs, [](TypeBuilder<rotaratecs>& t) { t.field("turn", &rotaratecs::turn); });

}  // namespace pf
