/*
 * Writes zero again at each update, replacing whatever scale was set before it.
 */
#include "game/menus/timescalestop.h"

#include "engine/engine.h"
#include "engine/scene/registry.h"

namespace pf {

void timescalestop::update() { set_time_scale(0); }

PF_REGISTER(timescalestop, nullptr);

}  // namespace pf
