/*
 * Pushes the state of source onto both lists on each update, so a change made to a listed object
 * elsewhere does not last.
 */
#include "game/panels/showwith.h"

#include "engine/registry.h"

namespace pf {

void showwith::update() {
  // A null source or one that no longer exists counts as off: shown objects are hidden and hidden
  // ones appear.
  bool on = source && source->exists() && source->active();
  for (Object* o : shown)
    if (o && o->exists()) o->set_active(on);
  for (Object* o : hidden)
    if (o && o->exists()) o->set_active(!on);
}

PF_REGISTER(showwith, [](TypeBuilder<showwith>& t) {
  t.field("source", &showwith::source).field("shown", &showwith::shown).field("hidden", &showwith::hidden);
});

}  // namespace pf
