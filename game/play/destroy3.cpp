#include "game/play/destroy3.h"

#include "engine/engine.h"
#include "engine/registry.h"

namespace pf {

// Asked every frame; the engine keeps the earliest request, so the first frame's one counts.
void destroy3::update() { destroy(&object(), 5); }

PF_REGISTER(destroy3, nullptr);

}  // namespace pf
