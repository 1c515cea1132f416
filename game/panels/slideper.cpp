/*
 * Operations raise or lower two flags, and the frame step turns a raised flag into a single move
 * and lowers it, so repeated presses within one frame count once.
 */
#include "game/panels/slideper.h"

#include "engine/engine.h"
#include "engine/scene/registry.h"

namespace pf {

void slideper::start() { direction = {1000, 0, 0}; }

void slideper::update() {
  Object& strip = object();
  // With zz 2 and a 0.02 second frame the move is 1000 x 2 x 0.02 = 40 units.
  if (menus1) strip.set_position(strip.position() - direction * float(zz) * frame_time());
  menus1 = false;
  if (menus2) strip.set_position(strip.position() + direction * float(zz) * frame_time());
  menus2 = false;
}

PF_REGISTER(slideper, [](TypeBuilder<slideper>& t) {
  t.field("menus1", &slideper::menus1).field("menus2", &slideper::menus2);
  t.field("direction", &slideper::direction).field("zz", &slideper::zz);
  t.op("page1", [](slideper& s) { s.menus1 = true; });
  t.op("stoppage1", [](slideper& s) { s.menus1 = false; });
  t.op("page2", [](slideper& s) { s.menus2 = true; });
  t.op("stoppage2", [](slideper& s) { s.menus2 = false; });
});

}  // namespace pf
