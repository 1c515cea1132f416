/*
 * Shows either one level page with its panel or the three chapter buttons. The operations only set
 * request flags, and update() serves them in a fixed order at a frame step. Opening a page also
 * tells the input router which tile its ring starts at. start() asks for the chapter buttons, and
 * chapterreturn can lower that request before the first update() and ask for a page instead.
 */
#include "game/menus/menu_mainlevel.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/scene/registry.h"
#include "engine/scene/scene.h"
#include "game/menus/active.h"
#include "game/progress/keys.h"
#include "game/progress/levels_menu.h"

namespace pf {

void menu_mainlevel::start() {
  set_shown(btn2, false);
  set_shown(btn3, false);
  set_time_scale(1);
  menus = false;
  bazgasht = true;
}

// Sets all seven objects on every call, so nothing from the view before stays shown.
void menu_mainlevel::show(bool p1, bool p2, bool p3, bool buttons, bool panel_on) {
  set_shown(levels1, p1);
  set_shown(levels2, p2);
  set_shown(levels3, p3);
  set_shown(btn1, buttons);
  set_shown(btn2, buttons);
  set_shown(btn3, buttons);
  set_shown(panel, panel_on);
}

// A keyboard or gamepad player who opened a page reads it from its first open level (the
// page's first tile when none is open), not from the tile that happens to lie where the
// chapter button was.
void menu_mainlevel::ring_to_page(int page) {
  auto* board = static_cast<levels_menu*>(object().scene().first_component("levels_menu"));
  if (!board) return;
  // Pages count from 1: page 2 covers levels 36 to 70. The min keeps the last page from running
  // past kLevels.
  const int first = (page - 1) * kPerPage + 1, last = std::min(page * kPerPage, levels_menu::kLevels);
  Object* start = nullptr;
  for (int n = first; n <= last && !start; ++n)
    if (board->levels[n - 1] && level_open(store(), n)) start = board->levels[n - 1];
  if (!start) start = board->levels[first - 1];
  if (start) engine().router().ring_starts_at(*start);
}

void menu_mainlevel::update() {
  if (menus) {
    show(true, false, false, false, true);
    ring_to_page(1);
    menus = false;
  }
  if (menus2) {
    show(false, true, false, false, true);
    ring_to_page(2);
    menus2 = false;
  }
  if (menus3) {
    show(false, false, true, false, true);
    ring_to_page(3);
    menus3 = false;
  }
  // Served last, so back wins over a page request raised in the same frame. That is why
  // chapterreturn lowers bazgasht before it raises a page request.
  if (bazgasht) {
    show(false, false, false, true, false);
    bazgasht = false;
  }
}

PF_REGISTER(menu_mainlevel, [](TypeBuilder<menu_mainlevel>& t) {
  t.field("levels1", &menu_mainlevel::levels1)
      .field("levels2", &menu_mainlevel::levels2)
      .field("levels3", &menu_mainlevel::levels3)
      .field("btn1", &menu_mainlevel::btn1)
      .field("btn2", &menu_mainlevel::btn2)
      .field("btn3", &menu_mainlevel::btn3)
      .field("panel", &menu_mainlevel::panel)
      .field("menus", &menu_mainlevel::menus)
      .field("menus2", &menu_mainlevel::menus2)
      .field("menus3", &menu_mainlevel::menus3)
      .field("bazgasht", &menu_mainlevel::bazgasht)
      .op("level1", &menu_mainlevel::level1)
      .op("level1sp", &menu_mainlevel::level1sp)
      .op("level2", &menu_mainlevel::level2)
      .op("level2sp", &menu_mainlevel::level2sp)
      .op("level3", &menu_mainlevel::level3)
      .op("level3sp", &menu_mainlevel::level3sp)
      .op("bazgashts", &menu_mainlevel::bazgashts)
      .op("bazgashtsp", &menu_mainlevel::bazgashtsp);
});

}  // namespace pf
