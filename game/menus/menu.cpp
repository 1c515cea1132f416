/*
 * Serves pause and resume requests by switching two buttons, a panel and the time scale together.
 * The operations raise a flag and wake the component, which rests again after each update().
 * start() raises playz itself, so the first update() puts the scene in its running state.
 */
#include "game/menus/menu.h"

#include "engine/engine.h"
#include "engine/scene/registry.h"
#include "game/menus/active.h"

namespace pf {

void menu::start() {
  set_time_scale(1);
  menus = false;
  playz = true;
}

void menu::update() {
  if (menus) {
    set_shown(Playbtn, true);
    set_shown(pausebtn, false);
    set_shown(panel, true);
    set_time_scale(0);
    menus = false;
  }
  // Runs after the pause step, so with both requests raised the game ends up running.
  if (playz) {
    set_shown(Playbtn, false);
    set_shown(pausebtn, true);
    set_shown(panel, false);
    set_time_scale(1);
    playz = false;
  }
  // Nothing more until a button (or the console) asks again.
  idle_until_woken();
}

PF_REGISTER(menu, [](TypeBuilder<menu>& t) {
  t.field("pausebtn", &menu::pausebtn)
      .field("Playbtn", &menu::Playbtn)
      .field("panel", &menu::panel)
      .field("menus", &menu::menus)
      .field("playz", &menu::playz)
      .op("pause", &menu::pause)
      .op("pause2", &menu::pause2)
      .op("play", &menu::play)
      .op("play2", &menu::play2);
});

}  // namespace pf
