/*
 * Writes the engine's time scale at each update from one static flag, so a scale set elsewhere
 * lasts only until then.
 */
#include "game/menus/scaletime.h"

#include "engine/engine.h"
#include "engine/scene/registry.h"

namespace pf {

bool scaletime::menus = false;

void scaletime::start() { menus = false; }

void scaletime::update() { set_time_scale(menus ? 0.0f : 1.0f); }

PF_REGISTER(scaletime, [](TypeBuilder<scaletime>& t) {
  t.op("menuss", &scaletime::menuss).op("Stopmenus", &scaletime::Stopmenus).global("menus", &scaletime::menus);
});

}  // namespace pf
