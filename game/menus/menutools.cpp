#include "game/menus/menutools.h"

#include "engine/engine.h"
#include "engine/scene/registry.h"

namespace pf {

void menutools::update() {
  if (!menus) return;
  store().clear();
  // One erase per press: whatever the player sets afterwards (the music switch, say) stays.
  menus = false;
}

PF_REGISTER(menutools, [](TypeBuilder<menutools>& t) {
  t.field("menus", &menutools::menus).op("menu2", &menutools::menu2);
});

}  // namespace pf
