/*
 * Reads the stored score afresh on each update, so a changed score needs no signal to show here.
 */
#include "game/progress/bankedscore.h"

#include "engine/engine.h"
#include "engine/scene/registry.h"
#include "game/menus/active.h"

namespace pf {

void bankedscore::update() { show_number(text, store().get_float("score")); }

PF_REGISTER(bankedscore, [](TypeBuilder<bankedscore>& t) { t.field("text", &bankedscore::text); });

}  // namespace pf
