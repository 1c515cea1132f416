/*
 * Slides the strip left in its parent's space while a request is raised and the target still lies
 * to the left, then lowers the request.
 */
#include "game/panels/slidepp.h"

#include "engine/engine.h"

namespace pf {

// page must be 1 to 6; the index is not checked.
float slidepp::target(int page) {
  static const float x[] = {-5581.0f, -11986.0f, -1365.0f, -2357.0f, -2912.0f, -3475.0f};
  return x[page - 1];
}

void slidepp::start() { direction = {1000, 0, 0}; }

void slidepp::update() {
  Object& strip = object();
  for (int k = 1; k <= 6; ++k) {
    if (!menus[k - 1]) continue;
    float X = target(k);
    Vec3 p = strip.local_position();
    if (p.x < X) continue;
    // Only pages 1 and 2 are scaled by zz: with zz 3 and a 0.02 second frame they move 60 units,
    // the others 20.
    Vec3 step = k <= 2 ? direction * float(zz) * frame_time() : direction * frame_time();
    strip.set_local_position(p - step);
    if (strip.local_position().x <= X) menus[k - 1] = false;
  }
}

PF_REGISTER(slidepp, [](TypeBuilder<slidepp>& t) {
  add_page_requests(t);
  t.field("direction", &slidepp::direction).field("zz", &slidepp::zz);
});

}  // namespace pf
