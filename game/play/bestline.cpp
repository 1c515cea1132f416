#include "game/play/bestline.h"

#include "engine/scene/registry.h"
#include "game/play/UIManager.h"

namespace pf {

void bestline::update() { shown_.show(text, UIManager::Highscore); }

PF_REGISTER(bestline, [](TypeBuilder<bestline>& t) { t.field("text", &bestline::text); });

}  // namespace pf
