#include "game/menus/chapterreturn.h"

#include <cstdlib>
#include <string>

#include "engine/engine.h"
#include "engine/scene/registry.h"
#include "engine/scene/scene.h"
#include "game/menus/menu_mainlevel.h"

namespace pf {

namespace {

// N of a level scene "levelN", else 0.
int level_number(const std::string& scene) {
  if (scene.size() < 6 || scene.compare(0, 5, "level") != 0) return 0;
  int n = 0;
  for (size_t i = 5; i < scene.size(); ++i) {
    if (scene[i] < '0' || scene[i] > '9' || n > 100000) return 0;
    n = n * 10 + (scene[i] - '0');
  }
  return n;
}

}  // namespace

void chapterreturn::start() {
  int n = level_number(previous_scene());
  if (n < 1 || per_page < 1) return;
  int page = (n - 1) / per_page + 1;
  if (page > pages) return;
  auto* board = static_cast<menu_mainlevel*>(object().scene().first_component("menu_mainlevel"));
  if (!board) return;
  // In place of the opening's back step: the page of the level, in the same first frame.
  board->bazgashtsp();
  if (page == 1) board->level1();
  else if (page == 2) board->level2();
  else board->level3();
}

PF_REGISTER(chapterreturn, [](TypeBuilder<chapterreturn>& t) {
  t.field("per_page", &chapterreturn::per_page).field("pages", &chapterreturn::pages);
});

}  // namespace pf
