/*
 * Passes the shared best score to the text every frame, so a best raised during play shows up.
 */
#include "game/play/bestline.h"

#include "engine/scene/registry.h"
#include "game/play/UIManager.h"
#include "game/menus/active.h"

namespace pf {

void bestline::update() { show_number(text, UIManager::Highscore); }

PF_REGISTER(bestline, [](TypeBuilder<bestline>& t) { t.field("text", &bestline::text); });

}  // namespace pf
