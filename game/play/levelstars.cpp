#include "game/play/levelstars.h"

#include "engine/engine.h"
#include "engine/scene/registry.h"
#include "game/menus/active.h"
#include "game/progress/keys.h"

namespace pf {

void levelstars::start() {
  if (newbest) newbest->set_active(false);
}

// Between the changes of what is shown there is nothing to count.
void levelstars::update() {
  idle_until_scene_changes();
  if (!is_shown(winner)) {
    counted_ = false;
    return;
  }
  if (counted_ || level < 1 || level > 105) return;
  counted_ = true;
  int won = int(is_shown(star1)) + int(is_shown(star2)) + int(is_shown(star3));
  Store& st = store();
  const std::string& key = stars_key(level);
  bool best = won > st.get_int(key);
  if (best) st.set_int(key, won);
  if (newbest) newbest->set_active(best);
}

PF_REGISTER(levelstars, [](TypeBuilder<levelstars>& t) {
  t.field("level", &levelstars::level)
      .field("winner", &levelstars::winner)
      .field("star1", &levelstars::star1)
      .field("star2", &levelstars::star2)
      .field("star3", &levelstars::star3)
      .field("newbest", &levelstars::newbest);
});

}  // namespace pf
