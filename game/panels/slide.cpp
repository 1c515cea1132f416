/*
 * Each update walks the requests for pages 1 to 6 and moves the strip one frame's step left for
 * each raised one whose bound is not yet passed. The requests are not lowered here; the position
 * test alone ends the movement.
 */
#include "game/panels/slide.h"

#include "engine/engine.h"

namespace pf {

void slide::start() { direction = {1000, 0, 0}; }

// Takes k from 1 and gives null outside 1 to 7; an indicator left unset is null as well, so
// callers test the result.
Object* slide::indicator(int k) const {
  Object* const all[] = {menusss1, menusss2, menusss3, menusss4, menusss5, menusss6, menusss7};
  return (k >= 1 && k <= 7) ? all[k - 1] : nullptr;
}

void slide::update() {
  Object& strip = object();
  for (int k = 1; k <= 6; ++k) {
    if (!menus[k - 1]) continue;
    Vec3 p = strip.position();
    // The bound of page 2 is -552. With steps of 20 a strip at -540 still moves, to -560, and then
    // rests there, slightly past the bound.
    if (p.x < page_bound(k)) continue;  // past this page: the request stays raised
    strip.set_position(p - direction * frame_time());
    // For page 2 this turns indicators 1 and 2 off and 3 on; those further along are left as they
    // are.
    for (int i = 1; i <= k; ++i)
      if (Object* o = indicator(i)) o->set_active(false);
    if (Object* o = indicator(k + 1)) o->set_active(true);
  }
}

PF_REGISTER(slide, [](TypeBuilder<slide>& t) {
  add_page_requests(t);
  t.field("direction", &slide::direction).field("zz", &slide::zz);
  t.field("menusss1", &slide::menusss1).field("menusss2", &slide::menusss2).field("menusss3", &slide::menusss3);
  t.field("menusss4", &slide::menusss4).field("menusss5", &slide::menusss5).field("menusss6", &slide::menusss6);
  t.field("menusss7", &slide::menusss7);
});

}  // namespace pf
