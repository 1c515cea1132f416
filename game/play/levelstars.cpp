#include "game/play/levelstars.h"

#include "engine/engine.h"
#include "engine/scene/registry.h"
#include "game/menus/active.h"
#include "game/play/UIManager.h"
#include "game/progress/keys.h"

namespace pf {

void levelstars::start() {
  if (newbest) newbest->set_active(false);
  start_banked_ = store().get_float("score");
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
  bool more = won > st.get_int(key);
  if (more) st.set_int(key, won);
  // The stars come from the whole banked score: an attempt that gained nothing set no best of its
  // own, though its level's first stars are kept.
  if (newbest) newbest->set_active(more && UIManager::score > start_banked_);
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
