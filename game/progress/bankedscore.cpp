#include "game/progress/bankedscore.h"

#include "engine/engine.h"
#include "engine/scene/registry.h"

namespace pf {

void bankedscore::update() { shown_.show(text, store().get_float("score")); }

PF_REGISTER(bankedscore, [](TypeBuilder<bankedscore>& t) { t.field("text", &bankedscore::text); });

}  // namespace pf
