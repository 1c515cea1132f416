#include "game/play/destroy3.h"

#include "engine/engine.h"
#include "engine/scene/registry.h"

namespace pf {

// Asked in the first frame only: the engine keeps the earliest request, so asking again would
// change nothing.
void destroy3::update() {
  destroy(&object(), 5);
  idle_until_woken();
}

PF_REGISTER(destroy3, nullptr);

}  // namespace pf
