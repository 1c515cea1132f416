/*
 * Turns button requests into the hub's two views. The operations only set flags; update() makes
 * the switch at a frame step and lowers the flag, so a request is served once and later changes to
 * the objects stand.
 */
#include "game/menus/main_menu_asli.h"

#include "engine/engine.h"
#include "engine/scene/registry.h"
#include "game/menus/active.h"

namespace pf {

void main_menu_asli::start() {
  set_time_scale(1);
  ch_1 = false;
  main_ch = true;
}

void main_menu_asli::update() {
  if (ch_1) {
    set_shown(chapter1, true);
    set_shown(chapter2, false);
    set_shown(panel, true);
    set_time_scale(1);
    ch_1 = false;
  }
  // Not an else: with both requests raised in one step this one runs last, so chapter2 ends shown
  // and chapter1 and panel hidden.
  if (ch_2) {
    set_shown(chapter1, false);
    set_shown(chapter2, true);
    set_shown(panel, false);
    set_time_scale(1);
    ch_2 = false;
  }
}

PF_REGISTER(main_menu_asli, [](TypeBuilder<main_menu_asli>& t) {
  t.field("chapter1", &main_menu_asli::chapter1)
      .field("chapter2", &main_menu_asli::chapter2)
      .field("panel", &main_menu_asli::panel)
      .field("main_chapter", &main_menu_asli::main_chapter)
      .field("ch_1", &main_menu_asli::ch_1)
      .field("ch_2", &main_menu_asli::ch_2)
      .field("ch_3", &main_menu_asli::ch_3)
      .field("main_ch", &main_menu_asli::main_ch)
      .op("chapter1s", &main_menu_asli::chapter1s)
      .op("chapter2s", &main_menu_asli::chapter2s)
      .op("chapter3s", &main_menu_asli::chapter3s)
      .op("main_shapters", &main_menu_asli::main_shapters);
});

}  // namespace pf
