/*
 * Checks the store only at start, so opening level 2 later does not hide the object.
 */
#include "game/progress/welcomeonce.h"

#include "engine/engine.h"
#include "engine/scene/registry.h"
#include "game/progress/keys.h"

namespace pf {

void welcomeonce::start() {
  if (level_open(store(), 2)) object().set_active(false);
}

PF_REGISTER(welcomeonce, [](TypeBuilder<welcomeonce>&) {});

}  // namespace pf
