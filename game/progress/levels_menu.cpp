/*
 * Prepares the board once, at start, then leaves the work to the button handlers. Whether a level
 * is open is read from the store twice: at start for its cover, and again at each click, so a
 * level opened in between loads from its button even though its cover is still active.
 */
#include "game/progress/levels_menu.h"

#include <string>

#include "engine/engine.h"
#include "engine/core/log.h"
#include "engine/scene/registry.h"
#include "engine/scene/scene.h"
#include "game/progress/keys.h"

namespace pf {

void levels_menu::start() {
  Store& st = store();
  // Must come before the loop below, so that level 1's cover comes off even when the store is
  // empty.
  st.set_string(level_key(1), "on");
  for (int n = 1; n <= kLevels; ++n)
    if (level_open(st, n) && lo[n - 1]) lo[n - 1]->set_active(false);
  for (int n = 1; n <= kLevels; ++n) {
    Object* b = levels[n - 1];
    if (!b || !b->button) continue;
    // Captures only the number, not this component, so the handler does not depend on the
    // component's lifetime. It is appended: handlers already on the button stay, and running
    // start() twice would attach it twice.
    b->button->handlers.push_back([n] { open_level(n); });
  }
}

void levels_menu::open_level(int n) {
  if (!level_open(store(), n)) return;
  const std::string& key = level_key(n);
  // A level that is open but whose scene is not installed (nor on its way): say so once and stay
  // in the hub.
  if (!engine().scene_available(key)) {
    log_line("level board: level " + std::to_string(n) + " is open but its scene '" + key +
             "' is missing; staying in the hub");
    return;
  }
  load_scene(key);
}

namespace {
struct Register {
  Register() {
    TypeInfo& t = Registry::get().add("levels_menu");
    t.make = [] { return std::unique_ptr<Component>(new levels_menu()); };
    // Registered by hand because each array element is a field with its own name, counted from 1:
    // "levels1" reaches index 0, "levels105" index 104.
    for (int i = 0; i < levels_menu::kLevels; ++i)
      t.fields.push_back(FieldInfo::element("levels" + std::to_string(i + 1), Kind::Object, [](Component& c, size_t k) -> void* {
        return &static_cast<levels_menu&>(c).levels[k];
      }, size_t(i)));
    for (int i = 0; i < levels_menu::kLevels; ++i)
      t.fields.push_back(FieldInfo::element("lo" + std::to_string(i + 1), Kind::Object, [](Component& c, size_t k) -> void* {
        return &static_cast<levels_menu&>(c).lo[k];
      }, size_t(i)));
  }
} register_levels_menu;
}  // namespace

}  // namespace pf
