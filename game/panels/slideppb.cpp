/*
 * Moves the strip while page requests are raised: first the placement between the marks, then the
 * slides, each reading the position the step before it left, so that several raised requests add
 * up within one frame.
 */
#include "game/panels/slideppb.h"

#include <algorithm>

#include "engine/engine.h"

namespace pf {

void slideppb::start() { direction = {1000, 0, 0}; }

void slideppb::update() {
  Object& strip = object();
  if (menus[0] && start_mark && end_mark) {
    // zz x u is an integer product; it wraps like the 32-bit integers it is made of.
    int32_t factor = int32_t(uint32_t(int64_t(zz) * int64_t(u)));
    // The clamp keeps the strip between the marks: 0.02 s with zz 5 and u 4 gives 0.4.
    float t = std::clamp(frame_time() * float(factor), 0.0f, 1.0f);
    Vec3 a = start_mark->position(), b = end_mark->position();
    strip.set_position(a + (b - a) * t);
    if (a == b) menus[0] = false;
  }
  for (int k = 2; k <= 6; ++k) {
    if (!menus[k - 1]) continue;
    Vec3 p = strip.position();
    if (p.x < page_bound(k)) continue;
    strip.set_position(p - direction * frame_time());
  }
}

PF_REGISTER(slideppb, [](TypeBuilder<slideppb>& t) {
  add_page_requests(t);
  t.field("direction", &slideppb::direction).field("zz", &slideppb::zz).field("u", &slideppb::u);
  t.field("start", &slideppb::start_mark).field("end", &slideppb::end_mark);
});

}  // namespace pf
