/*
 * Turns the stored star counts into pictures once, at start; a count stored later shows when the
 * board next starts.
 */
#include "game/progress/boardstars.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/scene/registry.h"
#include "game/progress/keys.h"

namespace pf {

void boardstars::start() {
  const Store& st = store();
  // The bound of 105 keeps a longer tile list from reaching stars_key() with a number it throws
  // on.
  for (size_t i = 0; i < tiles.size() && i < 105; ++i) {
    Object* holder = tiles[i];
    if (!holder) continue;
    // Clamped so that a stray stored value still draws: 7 shows three earned stars, -2 hides the
    // holder.
    int won = std::clamp(int(st.get_int(stars_key(int(i) + 1))), 0, 3);
    holder->set_active(won > 0);
    for (int k = 1; k <= 3; ++k)
      if (Object* s = holder->find_child("s" + std::to_string(k))) s->set_sprite(k <= won ? earned : missed);
  }
}

PF_REGISTER(boardstars, [](TypeBuilder<boardstars>& t) {
  t.field("tiles", &boardstars::tiles).field("earned", &boardstars::earned).field("missed", &boardstars::missed);
});

}  // namespace pf
